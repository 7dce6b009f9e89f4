// The coverage-guided fuzz target of the source reader: every input must hold to what its
// oracle checks (fuzz/oracle.h), or the run stops with the check that fired. The run's staged
// files are numbered by counting rather than at random, so that one seed executes the same
// inputs on every machine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "adapter/sourcecsv/fuzz/oracle.h"
#include "testkit/fake_disk.h"
#include "testkit/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rvane;
  static const testkit::FuzzDir kScratch("csv_fuzz");
  static const std::string kDir = kScratch.Path("");
  static testkit::FakeDisk counting = [] {
    testkit::FakeDisk made;
    made.Count();
    return made;
  }();
  return testkit::Enforce("csv_fuzz", sourcecsv::fuzz::Judge(
                                          std::string_view(reinterpret_cast<const char*>(data), size), kDir, counting));
}
