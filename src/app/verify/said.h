#pragma once
// Rows said in a sentence: the missing numbers of a table as runs, and those runs named the
// way a message names them ("rows 1-2, 5, 9-10, 12, 15 and 8 more").

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/verify/report.h"

namespace rvane::verify {

// The words Said uses.
struct Words {
  std::string_view Row, Rows, And, More;
};
inline constexpr Words kEnglish{"row", "rows", "and", "more"};

// The most spans a sentence names.
inline constexpr std::int64_t kShownInSentence = 5;

// The first most spans by name, the rows of the rest counted as "N more"; the empty text when
// most is 0 or below or there is no span.
std::string Said(const std::vector<Span>& spans, std::int64_t most, const Words& words);

// The numbers of 1..total missing from answered, which is ascending, as maximal ascending
// runs. Numbers below 1 or above total are passed over; repeats count once.
std::vector<Span> GapsSorted(std::int64_t total, std::span<const std::int64_t> answered);

}  // namespace rvane::verify
