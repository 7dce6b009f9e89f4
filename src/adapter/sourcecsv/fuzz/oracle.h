#pragma once
// The oracle of the source reader's fuzz target, which drives the reader the way a corrupt run
// drives it: the survey, the schema inferred from the samples, the dry-run plan and the damaged
// copy, and then the copy read back by the same reader. The first two bytes of an input set the
// run up and the rest is the file:
//   byte 0, from '0': the delimiter, one of , ; tab | and the two-byte section sign;
//   byte 1, from '0': no damage, damage to values only (the layers that keep the file's shape),
//                     or every layer.
// Beyond not crashing, every input must hold to what the reader promises, one named check each:
//   - a refused file is refused as DATA, with a reason (kRefusal); a file that is not UTF-8 is
//     refused (kUtf8);
//   - the survey and a second reading agree on the header and the records (kReadingsAgree);
//   - the dry run and the real run agree (kRunsAgree), and the real run fails only as CONFIG
//     (kRunFails);
//   - a file the reader takes is copied whole: read back, the copy of a run without damage gives
//     the source's header and records, and one with damage to values alone as many records
//     (kCopyWhole).
// The whole run, with its outputs on the disk it is given, is made only for files of up to
// kWholeRunBytes: its cost grows with the columns and the defects, not with what the reader
// meets, and the reader's limits (a record of a mebibyte, thousands of columns) are reached by
// the larger inputs, which the reader's checks alone then take in a fraction of the time.
// Test code: the fuzz target and the tests of the oracles link it.

#include <cstddef>
#include <string>
#include <string_view>

#include "adapter/store/disk.h"
#include "testkit/fuzz.h"

namespace rvane::sourcecsv::fuzz {

inline constexpr std::size_t kWholeRunBytes = 64 * 1024;

inline constexpr std::string_view kRefusal = "a refusal as DATA, with a reason";
inline constexpr std::string_view kUtf8 = "a file that is not UTF-8 is refused";
inline constexpr std::string_view kReadingsAgree = "the survey and the reading pass agree";
inline constexpr std::string_view kRunsAgree = "the dry run and the real run agree";
inline constexpr std::string_view kRunFails = "the real run fails only as CONFIG";
inline constexpr std::string_view kCopyWhole = "the copy holds every record";

// Where the input's file is read from (it is handed to the run by a reader of bytes in memory,
// never written) and where the run writes its copy and manifest on the disk it is given.
inline constexpr std::string_view kSourcePath = "/fuzz/source.csv";
inline constexpr std::string_view kOutDir = "/fuzz/out";

// Judges an input: its file read as kSourcePath from memory, the run's outputs staged and
// placed in kOutDir through disk (made there if it is missing) and the copy read back through it.
testkit::Verdict Judge(std::string_view input, store::Disk& disk);

}  // namespace rvane::sourcecsv::fuzz
