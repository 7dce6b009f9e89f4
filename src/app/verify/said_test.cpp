/*
 * Table tests pin how row numbers become readable text. GapsSorted turns the answered row numbers
 * into spans of unanswered ones, and Said words such a list of spans, up to a limit, with the
 * words it is handed. The tables drive both functions with exact expected results, and the name in
 * each row is printed when its case fails.
 */
#include "app/verify/said.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace rvane::verify {
namespace {

using ::testing::ElementsAreArray;

// Both ends of a span belong to it, so 3-12 holds 12 - 3 + 1 = 10 rows, and equal ends collapse to
// a single number.
TEST(Span, StringAndRows) {
  EXPECT_EQ((Span{7, 7}).String(), "7");
  EXPECT_EQ((Span{7, 7}).Rows(), 1);
  EXPECT_EQ((Span{3, 12}).String(), "3-12");
  EXPECT_EQ((Span{3, 12}).Rows(), 10);
}

TEST(Said, Table) {
  const std::vector<Span> seven = {{2, 2}, {4, 4}, {6, 6}, {8, 8}, {10, 10}, {12, 12}, {14, 14}};
  // With five spans shown, 20-24 and 30-32 are left over: two spans but 5 + 3 = 8 rows, hence "8
  // more". The single-row spans in seven cannot tell the two ways of counting apart.
  const std::vector<Span> wide = {{1, 2}, {5, 5}, {9, 10}, {12, 12}, {15, 15}, {20, 24}, {30, 32}};
  const Words polish{"wiersz", "wiersze", "i", "więcej"};
  struct Case {
    const char* what;
    std::vector<Span> spans;
    std::int64_t most;
    Words words;
    std::string want;
  } cases[] = {
      {"nothing", {}, 5, kEnglish, ""},
      {"one row", {{7, 7}}, 5, kEnglish, "row 7"},
      {"one run", {{3, 7}}, 5, kEnglish, "rows 3-7"},
      {"two names", {{3, 3}, {5, 7}}, 5, kEnglish, "rows 3 and 5-7"},
      {"three names", {{3, 3}, {5, 7}, {9, 10}}, 5, kEnglish, "rows 3, 5-7 and 9-10"},
      {"exactly five", {seven.begin(), seven.begin() + 5}, 5, kEnglish, "rows 2, 4, 6, 8 and 10"},
      {"more spans than shown count their rows", seven, 5, kEnglish, "rows 2, 4, 6, 8, 10 and 2 more"},
      {"the rest counted in rows, not spans", wide, 5, kEnglish, "rows 1-2, 5, 9-10, 12, 15 and 8 more"},
      {"one shown and more", {{7, 7}, {9, 9}}, 1, kEnglish, "rows 7 and 1 more"},
      {"most zero says nothing", seven, 0, kEnglish, ""},
      {"negative most counts as zero", seven, -3, kEnglish, ""},
      {"most above the count", {{1, 1}, {4, 4}}, 100, kEnglish, "rows 1 and 4"},
      {"other words", {{1, 1}, {3, 3}, {5, 6}}, 2, polish, "wiersze 1, 3 i 2 więcej"},
      {"other words, one row", {{4, 4}}, 5, polish, "wiersz 4"},
  };
  for (const Case& c : cases) EXPECT_EQ(Said(c.spans, c.most, c.words), c.want) << c.what;
}

// The answered numbers are given in ascending order, repeats allowed. With a total of 10 and
// answers 1, 2, 4 and 8, the gaps are 3, 5-7 and 9-10.
TEST(Gaps, Table) {
  // At this total, stepping one past the last row would overflow a signed 64-bit integer, which is
  // undefined behaviour.
  constexpr std::int64_t kHuge = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* what;
    std::int64_t total;
    std::vector<std::int64_t> answered;
    std::vector<Span> want;
  } cases[] = {
      {"every row answered", 3, {1, 2, 3}, {}},
      {"nothing answered", 4, {}, {{1, 4}}},
      {"no rows", 0, {}, {}},
      {"runs between answers", 10, {1, 2, 4, 8}, {{3, 3}, {5, 7}, {9, 10}}},
      {"repeats count once", 10, {1, 1, 2, 4, 4, 8, 8}, {{3, 3}, {5, 7}, {9, 10}}},
      {"numbers outside 1..total are passed over", 5, {-2, 0, 3, 9}, {{1, 2}, {4, 5}}},
      {"first and last missing", 5, {2, 3, 4}, {{1, 1}, {5, 5}}},
      {"the largest total, last row answered", kHuge, {kHuge}, {{1, kHuge - 1}}},
      {"the largest total, nothing answered", kHuge, {}, {{1, kHuge}}},
  };
  for (const Case& c : cases) EXPECT_THAT(GapsSorted(c.total, c.answered), ElementsAreArray(c.want)) << c.what;
}

}  // namespace
}  // namespace rvane::verify
