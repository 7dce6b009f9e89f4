#pragma once
// The oracle of the manifest reader's fuzz target: any bytes as the manifest verify is given,
// read past the JSON layer through the manifest's own checks, then used as verify uses it.
// Beyond not crashing, every input must hold to what the reader promises, one named check each:
//   - a refused manifest is refused as CONFIG (its content) or DATA (its size), with one reason
//     by both readings (kRefusal);
//   - the streamed reading verify makes and the whole reading agree (kReadingsAgree);
//   - a manifest read is one the writer writes again, and that writing reads back the same
//     (kWrittenAgain);
//   - a record answering every row of the dataset (or, of a large one, every row its applied
//     entries name) places on it (kPlaces), and when it answers every row as the manifest asks,
//     verify finds nothing hard: a manifest the reader takes cannot fail a correct application
//     (kCorrectApplicationPasses).
// The comparison is given, so that a test can plant a fault in it and see the check fire.
// Test code: the fuzz target and the tests of the oracles link it.

#include <functional>
#include <string>
#include <string_view>

#include "app/verify/promised.h"
#include "app/verify/report.h"
#include "domain/response/record.h"
#include "fault/result.h"
#include "testkit/fuzz.h"

namespace rvane::manifestjson::fuzz {

inline constexpr std::string_view kRefusal = "a refusal as CONFIG or DATA, the same by both readings";
inline constexpr std::string_view kReadingsAgree = "the streamed and the whole reading agree";
inline constexpr std::string_view kWrittenAgain = "a manifest read is written again and reads back the same";
inline constexpr std::string_view kPlaces = "an answer on every row places";
inline constexpr std::string_view kCorrectApplicationPasses = "an application doing as the manifest says passes";

using Comparison = std::function<fault::Result<verify::Report>(const verify::Promised&, const response::Record&)>;

// verify's own comparison.
Comparison TheComparison();

// Judges bytes as a manifest, handed to the readers as a file of a reader in memory (and written
// again there), so that no file is written.
testkit::Verdict Judge(std::string_view bytes, const Comparison& compare);

}  // namespace rvane::manifestjson::fuzz
