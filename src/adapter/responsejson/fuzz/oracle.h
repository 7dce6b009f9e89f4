#pragma once
// The oracle of the response-record reader's fuzz target: any bytes as the record verify is
// given, read past the JSON layer through the record's rules and the lenient retry, then placed
// on the dataset of a manifest of two tables and compared with it. Beyond not crashing, every
// input must hold to what the reader and the comparison promise, one named check each:
//   - a refused record is refused as CONFIG (its content) or DATA (its size), with a reason
//     (kRefusal);
//   - a record read has no problems (kNoProblems);
//   - placing refuses it as CONFIG (kPlacing) or gives a report in its stated order: findings by
//     table and row (kFindingsInOrder), the unanswered rows in ascending runs within their table,
//     as many as never reacted (kUnansweredRuns), and no more entries compared than applied
//     (kComparedApplied);
//   - read as it arrives, its rows placed one by one, the record gives what the whole reading
//     and the comparison of the whole record give: the same refusal, word for word, or the same
//     report (kStreamedWhole).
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

namespace rvane::responsejson::fuzz {

inline constexpr std::string_view kRefusal = "a refusal as CONFIG or DATA, with a reason";
inline constexpr std::string_view kNoProblems = "a record read has no problems";
inline constexpr std::string_view kPlacing = "placing refuses only as CONFIG";
inline constexpr std::string_view kFindingsInOrder = "the findings in their stated order";
inline constexpr std::string_view kUnansweredRuns = "the unanswered rows in ascending runs, as many as never reacted";
inline constexpr std::string_view kComparedApplied = "no more entries compared than applied";
inline constexpr std::string_view kStreamedWhole = "read as it arrives, the record gives what reading it whole gives";

using Comparison = std::function<fault::Result<verify::Report>(const verify::Promised&, const response::Record&)>;

// verify's own comparison of a whole record.
Comparison TheComparison();

// Judges bytes as a response record, handed to the reader as a file of a reader in memory, so
// that no file is written.
testkit::Verdict Judge(std::string_view bytes, const Comparison& compare);

}  // namespace rvane::responsejson::fuzz
