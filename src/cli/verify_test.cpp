/*
 * Checks the text that followedBy, placeOf and say produce. The first two run through tables of
 * cases, each with its inputs and the wanted string. For say a verify::Report is filled in by
 * hand, with no document read and no comparison run, and the log text is compared whole, so a
 * change of one word or of the order of lines shows.
 */
#include "cli/verify.h"

#include <gtest/gtest.h>

namespace rvane::cli {
namespace {

// An odd byte has to come through unchanged as well: \xff does not decode, so the detail is
// appended as it stands.
TEST(Verify, FollowedByRaisesTheFirstCharacterOnly) {
  struct Case {
    std::string_view kind, detail, want;
  } cases[] = {
      {"the dataset arrived incomplete", "", "the dataset arrived incomplete"},
      {"the dataset arrived incomplete", "the dataset had 5 records",
       "the dataset arrived incomplete. The dataset had 5 records"},
      {"k", "éclair au café", "k. Éclair au café"},
      {"k", "ǆemal", "k. Ǆemal"},  // the upper-case mapping of one character, not its title case
      {"k", "ßtraße", "k. ßtraße"},  // no single upper-case character: kept
      {"k", "7 rows", "k. 7 rows"},
      {"k", "\xff odd byte", "k. \xff odd byte"},
      {"k", "x", "k. X"},
  };
  for (const Case& c : cases) EXPECT_EQ(followedBy(c.kind, c.detail), c.want) << c.detail;
}

// The first case names an entity that must not appear, as several is false; the last two have row
// 0, which gives an empty string whatever the entity and field are.
TEST(Verify, PlaceOf) {
  struct Case {
    bool several;
    std::string_view entity;
    std::int64_t row;
    std::string_view field, want;
  } cases[] = {
      {false, "orders", 4, "email", "row 4, email: "},
      {false, "", 4, "email", "row 4, email: "},
      {true, "orders", 4, "email", "row 4 of orders, email: "},
      {true, "orders", 0, "", ""},
      {false, "", 0, "email", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(placeOf(c.several, c.entity, c.row, c.field), c.want) << c.want;
}

TEST(Verify, SayPrintsTheReportOnTheLogChannel) {
  // The count of entries is set by hand and not taken from the lists. Two entities make say name
  // the table beside a row, and the first finding, with row 0 and no mutator, starts straight with
  // its kind.
  verify::Report report;
  report.Compared = 3;
  report.Entities = {"orders", "customers"};
  report.Findings = {
      {verify::kIncomplete, "orders", 0, "", "", "hard", "the dataset had 3 records of orders"},
      {verify::kAcceptedWrongly, "orders", 2, "email", "L2.string.empty", "soft", "the value was taken"},
      {verify::kSilent, "customers", 1, "name", "L3.sentinel.placeholder_value", "soft", ""},
  };
  report.Unsettled = {{"customers", 2, "name", "L3.sentinel.placeholder_value", "the manifest expected a mark"}};
  report.Limits = {"one", "two"};
  // Both levels share these lines, since report and warn write at any verbosity; the quiet case
  // expects nothing more.
  const std::string warnings =
      "error: the dataset arrived incomplete. The dataset had 3 records of orders\n"
      "warning: row 2 of orders, email: accepted although it should have been rejected. The value was taken\n"
      "warning: row 1 of customers, name: expected a mark, got silence\n"
      "warning: row 2 of customers, name: the manifest expected a mark\n";
  struct Case {
    verbosity level;
    std::string want;
  } cases[] = {
      {verbosity::levelNormal,
       "compared 3 entries against what the application did\n" + warnings +
           "2 disagreements rest on rules belonging to your application rather than to the data, so "
           "they are reported and do not fail the run\n"
           "       not settled here: one\n"
           "       not settled here: two\n"
           "1 hard expectation was not met, so this run fails\n"},
      {verbosity::levelQuiet, warnings},
  };
  for (const Case& c : cases) {
    // Each case gets its own sinks, because a StringSink gathers text and the second level would
    // otherwise be compared with the output of both.
    json::StringSink data, log;
    streams out(data, &log, false);
    out.level = c.level;
    say(out, report);
    EXPECT_EQ(log.Text(), c.want);
    EXPECT_EQ(data.Text(), "");
  }
}

TEST(Verify, SayCountsTheHardFindingsThatFailTheRun) {
  // There is one entity, so the rows are expected without the table's name. The second finding has
  // no detail, which leaves its kind without a second sentence.
  verify::Report report;
  report.Compared = 2;
  report.Entities = {"orders"};
  report.Findings = {
      {verify::kAcceptedWrongly, "orders", 1, "email", "L2.string.empty", "hard", "the value was taken"},
      {verify::kRejectedWrongly, "orders", 2, "surname", "REV.name.apostrophe", "hard", ""},
  };
  json::StringSink data, log;
  streams out(data, &log, false);
  say(out, report);
  EXPECT_EQ(log.Text(),
            "compared 2 entries against what the application did\n"
            "error: row 1, email: accepted although it should have been rejected. The value was taken\n"
            "error: row 2, surname: rejected although it should have been accepted\n"
            "2 hard expectations were not met, so this run fails\n");
}

TEST(Verify, SayWithoutFindings) {
  verify::Report report;
  // A count of one asks for "entry" in the singular.
  report.Compared = 1;
  report.Entities = {"orders"};
  json::StringSink data, log;
  streams out(data, &log, false);
  say(out, report);
  EXPECT_EQ(log.Text(),
            "compared 1 entry against what the application did\n"
            "the application did what the manifest said it should, for every entry compared\n");
}

}  // namespace
}  // namespace rvane::cli
