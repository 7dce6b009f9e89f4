/*
 * Pins the exact wording of the verify command's output, from the text helpers up to whole
 * reports. The helper tests run tables of cases through one function or a pair, each case holding
 * the inputs and the full expected string. The Say tests fill a Report by hand, print it into
 * string sinks and compare the entire log, so no manifest, record or catalog is read. A change of
 * wording therefore shows up both in a helper's table and in the reports that use it.
 */
#include "command/verify/command.h"

#include <gtest/gtest.h>

namespace rvane::command::verify {
namespace {

// The cases cover a missing detail, characters of one and of two bytes, characters with no single
// upper-case form, and a first byte that is not valid UTF-8, which has to come through unchanged.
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
  // The detail is streamed into the failure message, since one loop runs all cases and the line
  // number alone would not tell which one failed.
  for (const Case& c : cases) EXPECT_EQ(FollowedBy(c.kind, c.detail), c.want) << c.detail;
}

// Both functions are checked on the same input, because HeadOf takes its place text from PlaceOf.
// The entity shows only when several is true, and the last case has a field that row 0 suppresses.
TEST(Verify, PlaceAndHead) {
  struct Case {
    bool several;
    std::string_view mutator, entity;
    std::int64_t row;
    std::string_view field, place, head;
  } cases[] = {
      {false, "L2.string.empty", "orders", 4, "email", "row 4, email: ", "L2.string.empty at row 4, email: "},
      {false, "L2.string.empty", "", 4, "email", "row 4, email: ", "L2.string.empty at row 4, email: "},
      {true, "L2.string.empty", "orders", 4, "email", "row 4 of orders, email: ",
       "L2.string.empty at row 4 of orders, email: "},
      {true, "L1.row.extra_column", "orders", 4, "", "row 4 of orders: ", "L1.row.extra_column at row 4 of orders: "},
      {true, "", "orders", 0, "", "", ""},
      {false, "L0.bytes.bom", "", 0, "email", "", "L0.bytes.bom: "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceOf(c.several, c.entity, c.row, c.field), c.place) << c.place;
    EXPECT_EQ(HeadOf(c.several, c.mutator, c.entity, c.row, c.field), c.head) << c.head;
  }
}

// The values are given in the order sent, held, held NULL. An empty string is a known value and
// prints as "", while nullopt leaves its side out.
TEST(Verify, WithValuesQuotesWhatIsKnownShortened) {
  struct Case {
    std::string_view text;
    rvane::verify::Values values;
    std::string want;
  } cases[] = {
      {"k", {}, "k"},
      {"k", {"ab", std::nullopt}, "k. Sent \"ab\""},
      {"k", {"", std::nullopt}, "k. Sent \"\""},
      {"k", {std::nullopt, "a\tb"}, "k. Held \"a\\tb\""},
      {"k", {"D'Angelo", "DAngelo"}, "k. Sent \"D'Angelo\", held \"DAngelo\""},
      {"k", {std::string(300, 'a'), "\"x\""},
       "k. Sent \"" + std::string(200, 'a') + "... (shortened)\", held \"\\\"x\\\"\""},
      {"", {"ab", "a"}, "Sent \"ab\", held \"a\""},
      {"k", {"", std::nullopt, true}, "k. Sent \"\", held NULL"},
      {"k", {std::nullopt, std::nullopt, true}, "k. Held NULL"},
      // Values that would read alike are quoted from where they part.
      {"k", {"Dvo\u0159\u00e1k", "Dvor\u030ca\u0301k"},
       "k. Sent ...\"\\u0159\\u00e1k\" (6 characters), held ...\"r\\u030ca\\u0301k\" (8 characters), alike in "
       "the first 3 characters"},
      {"k", {"\u00e9", "e\u0301"}, "k. Sent \"\\u00e9\" (1 character), held \"e\\u0301\" (2 characters)"},
      {"k", {std::string(250, 'a') + "xyz", std::string(250, 'a') + "xyw"},
       "k. Sent ...\"z\" (253 characters), held ...\"w\" (253 characters), alike in the first 252 characters"},
      {"k", {std::string(250, 'a') + "\u00f3", std::string(250, 'a')},
       "k. Sent ...\"\\u00f3\" (251 characters), held ...\"\" (250 characters), alike in the first 250 "
       "characters"},
      {"k", {std::string(201, 'a') + std::string(300, 'b'), std::string(201, 'a') + std::string(300, 'c')},
       "k. Sent ...\"" + std::string(200, 'b') + "... (shortened)\" (501 characters), held ...\"" +
           std::string(200, 'c') + "... (shortened)\" (501 characters), alike in the first 201 characters"},
      // Values that differ where both are shown keep their whole quotes, whatever they hold.
      {"k", {"W\u00f3jcik", "Wojcik"}, "k. Sent \"W\u00f3jcik\", held \"Wojcik\""},
      {"k", {"Ru\ufb01no", "Rufino"}, "k. Sent ...\"\\ufb01no\" (5 characters), held ...\"fino\" (6 characters), alike "
       "in the first 2 characters"},
      {"k", {"W\u00f3jcik", "w\u00f3jcik"}, "k. Sent \"W\u00f3jcik\", held \"w\u00f3jcik\""},
  };
  // Counts in the expected text are characters, not bytes: "Dvořák" has 6 when composed and 8 when
  // its two accents are separate, and both forms share the first 3, "Dvo". In the pair ending in
  // xyz and xyw the shared part is 250 + 2 = 252.
  for (const Case& c : cases) EXPECT_EQ(WithValues(c.text, c.values), c.want) << c.want;
}

// The three calls cover the plural at 0, the singular at 1, and soft and unsettled counts above 0
// that still pass.
TEST(Verify, ClosingCount) {
  EXPECT_EQ(ClosingCount(0, 0, 0), "0 hard findings, 0 soft findings and 0 unsettled entries, so this run passes");
  EXPECT_EQ(ClosingCount(1, 1, 1), "1 hard finding, 1 soft finding and 1 unsettled entry, so this run fails");
  EXPECT_EQ(ClosingCount(0, 2, 3), "0 hard findings, 2 soft findings and 3 unsettled entries, so this run passes");
}

// One report takes in a hard finding, soft findings, an unsettled entry and limits, to fix the
// order of the lines as well as their text.
TEST(Verify, SayPrintsTheReportOnTheLogChannel) {
  rvane::verify::Report report;
  // Say prints this number as given and does not derive it from the findings, of which there are
  // four.
  report.Compared = 3;
  // Two entities make every line with a row name its table.
  report.Entities = {"orders", "customers"};
  // The first finding has row 0 and no identifier, so its line starts with the kind. The others
  // vary what follows the kind: detail and both values, the sent value alone, and both values
  // without a detail.
  report.Findings = {
      {rvane::verify::kIncomplete, "orders", 0, "", "", catalog::Confidence::kHard, "the dataset had 3 records of orders", {}},
      {rvane::verify::kAcceptedWrongly, "orders", 2, "email", "L2.string.empty", catalog::Confidence::kSoft, "the value was taken", {"", "n/a"}},
      {rvane::verify::kSilent, "customers", 1, "name", "L3.sentinel.placeholder_value", catalog::Confidence::kSoft, "", {"N/A", std::nullopt}},
      {rvane::verify::kChanged, "customers", 3, "name", "REV.name.apostrophe", catalog::Confidence::kSoft, "", {"O'Brien", "OBrien"}},
  };
  // Sent and held are equal here, and both are still quoted whole, with no clause about being
  // alike.
  report.Unsettled = {
      {"customers", 2, "name", "L3.sentinel.placeholder_value", "the manifest expected a mark", {"N/A", "N/A"}}};
  report.Limits = {"one", "two"};
  // Shared by both verbosity levels, which proves that quiet drops the notes and details but
  // leaves every labelled line untouched.
  const std::string labelled =
      "error: the dataset arrived incomplete. The dataset had 3 records of orders\n"
      "warning: L2.string.empty at row 2 of orders, email: accepted although it should have been rejected. The "
      "value was taken. Sent \"\", held \"n/a\"\n"
      "warning: L3.sentinel.placeholder_value at row 1 of customers, name: expected a mark, got silence. Sent "
      "\"N/A\"\n"
      "warning: REV.name.apostrophe at row 3 of customers, name: accepted, but what is held is not what was sent. "
      "Sent \"O'Brien\", held \"OBrien\"\n"
      "warning: L3.sentinel.placeholder_value at row 2 of customers, name: the manifest expected a mark. Sent "
      "\"N/A\", held \"N/A\"\n";
  // The normal level adds the opening count, the note on the 3 soft findings, the limits and the
  // closing count. The unsettled entry is not among those 3.
  struct Case {
    cli::Verbosity level;
    std::string want;
  } cases[] = {
      {cli::Verbosity::kLevelNormal,
       "compared 3 entries against what the application did\n" + labelled +
           "3 disagreements rest on rules belonging to your application rather than to the data, so "
           "they are reported and do not fail the run\n"
           "       not settled here: one\n"
           "       not settled here: two\n"
           "1 hard finding, 3 soft findings and 1 unsettled entry, so this run fails\n"},
      {cli::Verbosity::kLevelQuiet, labelled},
  };
  for (const Case& c : cases) {
    // New sinks for each case, so that text from the first level cannot leak into the second.
    json::StringSink data, log;
    cli::Streams out(data, &log, false);
    out.level = c.level;
    Say(out, report);
    EXPECT_EQ(log.Text(), c.want);
    // The report belongs to the log channel alone; nothing of it may reach the data sink.
    EXPECT_EQ(data.Text(), "");
  }
}

// The kind accepted wrongly was soft in the test before and is hard here: the label follows the
// confidence of the finding, not its kind.
TEST(Verify, SayCountsTheHardFindingsThatFailTheRun) {
  rvane::verify::Report report;
  report.Compared = 2;
  report.Entities = {"orders"};
  // No values are set, so the lines end after the kind or the detail.
  report.Findings = {
      {rvane::verify::kAcceptedWrongly, "orders", 1, "email", "L2.string.empty", catalog::Confidence::kHard, "the value was taken", {}},
      {rvane::verify::kRejectedWrongly, "orders", 2, "surname", "REV.name.apostrophe", catalog::Confidence::kHard, "", {}},
  };
  json::StringSink data, log;
  cli::Streams out(data, &log, false);
  Say(out, report);
  // With one entity the places name no table. Without soft findings the note about the
  // application's rules is absent, and with findings present so is the note that all went as
  // promised.
  EXPECT_EQ(log.Text(),
            "compared 2 entries against what the application did\n"
            "error: L2.string.empty at row 1, email: accepted although it should have been rejected. The value was "
            "taken\n"
            "error: REV.name.apostrophe at row 2, surname: rejected although it should have been accepted\n"
            "2 hard findings, 0 soft findings and 0 unsettled entries, so this run fails\n");
}

// A report with no findings gets the note of agreement, and a Compared of 1 takes the singular
// "entry".
TEST(Verify, SayWithoutFindings) {
  rvane::verify::Report report;
  report.Compared = 1;
  report.Entities = {"orders"};
  json::StringSink data, log;
  cli::Streams out(data, &log, false);
  Say(out, report);
  EXPECT_EQ(log.Text(),
            "compared 1 entry against what the application did\n"
            "the application did what the manifest said it should, for every entry compared\n"
            "0 hard findings, 0 soft findings and 0 unsettled entries, so this run passes\n");
}

}  // namespace
}  // namespace rvane::command::verify
