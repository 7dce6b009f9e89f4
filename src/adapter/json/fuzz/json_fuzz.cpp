// The coverage-guided fuzz target of the JSON reader and writer: every input must satisfy the
// same checks as the seeded mutation test (fuzz/check.h), or the run stops with the check that
// fired.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "adapter/json/fuzz/check.h"
#include "testkit/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rvane;
  static const json::fuzz::Parser kParse = json::fuzz::TheParser();
  return testkit::Enforce("json_fuzz",
                          json::fuzz::Check(std::string_view(reinterpret_cast<const char*>(data), size), kParse));
}
