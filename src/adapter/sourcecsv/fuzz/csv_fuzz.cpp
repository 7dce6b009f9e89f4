// The coverage-guided fuzz target of the source reader: every input must hold to what its
// oracle checks (fuzz/oracle.h), or the run stops with the check that fired. The run reads its
// source from memory and writes its outputs to a disk in memory, so that the target writes no
// file; that disk numbers staged files by counting rather than at random, so that one seed
// executes the same inputs on every machine.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "adapter/sourcecsv/fuzz/oracle.h"
#include "testkit/memory_disk.h"
#include "testkit/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rvane;
  // One disk for the whole run, as one output directory was: from the second input on, each
  // run replaces the copy and manifest the one before it placed.
  static testkit::MemoryDisk disk;
  return testkit::Enforce("csv_fuzz",
                          sourcecsv::fuzz::Judge(std::string_view(reinterpret_cast<const char*>(data), size), disk));
}
