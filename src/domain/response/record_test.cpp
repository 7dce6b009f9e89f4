/*
 * Checks which problems Record::Problems reports for records built in memory, and in what order.
 * Small builders make usable rows and records, the cases then spoil chosen parts of them, and the
 * expected texts are written out in full, with the repeated parts held in constants. The
 * comparison is exact in wording, count and order, so rewording a problem or changing how rows are
 * grouped means changing the expectations here as well.
 */
#include "domain/response/record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rvane::response {
namespace {

using ::testing::ElementsAreArray;

// The texts are literals, which outlive every row made of them.
Row row(std::string_view entity, std::int64_t number, std::string_view verdict = "accepted") {
  Row r;
  r.Entity = entity;
  r.Number = number;
  // Set even for a number of 0 or below, so that such a row counts as carrying a bad number and
  // not as giving none.
  r.HasNumber = true;
  r.Verdict = verdict;
  return r;
}

// The row as a record gives it without a "row" member.
Row numberless(Row r) {
  r.HasNumber = false;
  // Number goes back to 0, which is what a row without a number holds, so HasNumber alone tells
  // this row from one numbered 0.
  r.Number = 0;
  return r;
}

// A record whose list is present even when rows is empty. HasRowsTotal stays false, which the
// empty-list case shows is no problem in itself, and Kept stays null because the texts are
// literals.
Record with(std::vector<Row> rows) {
  Record r;
  r.SpecVersion = "0.2";
  r.Rows = std::move(rows);
  r.HasRows = true;
  return r;
}

const std::string kVersionProblem =
    "the record does not say which version of the format it is written to, so nothing can tell "
    "it from a later one";
// Parts from kVersionProblem after "the record ", where 'c' sorts before 'd', so this one comes
// first when a record has both.
const std::string kRowsProblem =
    "the record carries no list of rows, and the format asks for one. A run where the application "
    "reacted to nothing is written as an empty list, so that leaving the list out is never read as "
    "every row going missing";
// A std::string rather than a bare literal, so that a literal can be joined in front of it with +.
const std::string kHeaderClause = ", and rows count from one because the header is not a record";
const std::string kVerdicts = ", and the two a row can have are \"accepted\" and \"rejected\"";

// Each want is listed in ascending byte order, not in row order. For the numbers -3, 0, 0, 0 the
// text opening "3 rows" precedes "a row is numbered -3", since the digit '3' is a smaller byte
// than 'a'.
TEST(RecordProblems, Table) {
  struct Case {
    const char* what;
    Record record;
    std::vector<std::string> want;
  } cases[] = {
      {"an empty list is usable", with({}), {}},
      {"rows of different entities may share numbers",
       with({row("orders", 1), row("customers", 1), row("", 1), row("orders", 2, "rejected")}),
       {}},
      {"missing list", [] {
         // Rows is as empty here as in the first case; HasRows staying false is what makes the
         // list missing.
         Record r;
         r.SpecVersion = "0.2";
         return r;
       }(),
       {kRowsProblem}},
      {"blank version and no list", [] {
         Record r;
         r.SpecVersion = " \t\xe3\x80\x80";  // ideographic space is white space too
         return r;
       }(),
       {kRowsProblem, kVersionProblem}},
      {"answered twice, with entity",
       with({row("orders", 4), row("orders", 5), row("orders", 4, "rejected")}),
       {"row 4 of orders is answered twice, and the two answers cannot both be what happened"}},
      {"answered twice, without entity",
       with({row("", 4), row("", 4)}),
       {"row 4 is answered twice, and the two answers cannot both be what happened. Rows of "
        "different entities each name their entity"}},
      {"five rows twice: three named, the rest counted",
       with({row("orders", 1), row("orders", 2), row("orders", 3), row("orders", 4),
             row("orders", 5), row("orders", 1), row("orders", 2), row("orders", 3),
             row("orders", 4), row("orders", 5)}),
       {"rows 1, 2, 3 and 2 more of orders are each answered twice, and two answers about one "
        "row cannot both be what happened"}},
      {"repeats are named in file order, not number order",
       with({row("orders", 9), row("orders", 3), row("orders", 9), row("orders", 3)}),
       {"rows 9 and 3 of orders are each answered twice, and two answers about one row cannot "
        "both be what happened"}},
      {"entities interleaved: each keeps its own numbers",
       with({row("a", 1), row("b", 1), row("a", 2), row("b", 2), row("b", 1)}),
       {"row 1 of b is answered twice, and the two answers cannot both be what happened"}},
      {"zero numbers count together",
       with({row("", 0), row("orders", 0)}),
       {"2 rows are numbered 0" + kHeaderClause}},
      {"a row that gives no number is not one numbered 0",
       with({numberless(row("", 0)), row("orders", 0), numberless(row("orders", 0))}),
       {"2 rows do not say which row they are, and each names its number under \"row\", the first record after "
        "the header being 1",
        "a row is numbered 0" + kHeaderClause}},
      {"each number below one is counted apart",
       with({row("", -3), row("", 0), row("", 0), row("", 0)}),
       {"3 rows are numbered 0" + kHeaderClause, "a row is numbered -3" + kHeaderClause}},
      {"verdict case matters",
       with({row("", 7, "Accepted")}),
       {"row 7 has the verdict \"Accepted\"" + kVerdicts}},
      {"verdict spaces matter, several rows",
       with({row("orders", 2, "rejected "), row("orders", 5, "rejected ")}),
       {"rows 2 and 5 of orders have the verdict \"rejected \"" + kVerdicts}},
      {"verdict of a row without number names the number in the text",
       with({row("orders", 0, "")}),
       {"a row is numbered 0" + kHeaderClause,
        "a row numbered 0 of orders has the verdict \"\"" + kVerdicts}},
      {"a repeated row with an odd verdict gets both reasons",
       with({row("", 4), row("", 4, "maybe")}),
       {"row 4 has the verdict \"maybe\"" + kVerdicts,
        "row 4 is answered twice, and the two answers cannot both be what happened. Rows of "
        "different entities each name their entity"}},
      {"a verdict with a line feed is quoted with its escape",
       with({row("", 1, "no\n")}),
       {"row 1 has the verdict \"no\\n\"" + kVerdicts}},
  };
  // The case's name is printed on a mismatch, and EXPECT_THAT lets the remaining cases run after
  // one has failed.
  for (const Case& c : cases) EXPECT_THAT(c.record.Problems(), ElementsAreArray(c.want)) << c.what;
}

TEST(RecordProblems, AreSortedByteWise) {
  // Row 3 of orders has both an odd verdict and a repeat, which gives two problems with the same
  // opening.
  Record r = with({row("", 0), row("orders", 3, "x"), row("orders", 3)});
  r.SpecVersion = "";
  const std::vector<std::string> got = r.Problems();
  // Ends the test on a wrong count, so that the indexing below cannot read past the end.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  EXPECT_EQ(got[0], "a row is numbered 0" + kHeaderClause);
  // Its text parts from the repeat's after "row 3 of orders ", where "has" sorts before "is".
  EXPECT_EQ(got[1], "row 3 of orders has the verdict \"x\"" + kVerdicts);
}

}  // namespace
}  // namespace rvane::response
