// The coverage-guided fuzz target of the response-record reader: every input must hold to what
// its oracle checks (fuzz/oracle.h), or the run stops with the check that fired.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "adapter/responsejson/fuzz/oracle.h"
#include "testkit/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rvane;
  static const responsejson::fuzz::Comparison kCompare = responsejson::fuzz::TheComparison();
  return testkit::Enforce("response_fuzz", responsejson::fuzz::Judge(
                                               std::string_view(reinterpret_cast<const char*>(data), size), kCompare));
}
