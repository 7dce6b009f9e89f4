// The coverage-guided fuzz target of the JSON reader and writer: every input must satisfy the
// same checks as the seeded mutation test, or the run stops with what went wrong.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "adapter/json/fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = rvane::json::fuzz::Check(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "json_fuzz: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
