// The coverage-guided fuzz target of the manifest reader: every input must hold to what its
// oracle checks (fuzz/oracle.h), or the run stops with the check that fired.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "adapter/manifestjson/fuzz/oracle.h"
#include "testkit/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rvane;
  static const manifestjson::fuzz::Comparison kCompare = manifestjson::fuzz::TheComparison();
  return testkit::Enforce("manifest_fuzz", manifestjson::fuzz::Judge(
                                               std::string_view(reinterpret_cast<const char*>(data), size), kCompare));
}
