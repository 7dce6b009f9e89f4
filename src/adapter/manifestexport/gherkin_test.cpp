#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "adapter/manifestexport/export.h"
#include "adapter/manifestexport/fixture.h"

namespace rvane::manifestexport {
namespace {

using enum catalog::Expectation;
using enum catalog::Confidence;

const std::string kOpening =
    "# Expectation manifest, Gherkin form. One row per defect that was applied.\n"
    "# Damage that was ordered and not applied is not here, because there is nothing\n"
    "# in the dataset for a test to send. The canonical manifest beside this file\n"
    "# carries those entries with the reason for each.\n"
    "# A cell cannot hold blanks at its start or end (a Gherkin parser trims them) nor\n"
    "# a carriage return (written as \\r, read back as a backslash and an r); the\n"
    "# canonical manifest holds such names exactly.\n"
    "Feature: Expectation manifest\n"
    "\n"
    "  Scenario Outline: The application reacts to a damaged value as the manifest expects\n"
    "    Given row <row> of <entity> was damaged in field <field> by <mutator>\n"
    "    Then the application's reaction is <expectation>\n"
    "\n"
    "    Examples:\n";

std::string gherkinOf(const std::vector<manifest::Defect>& defects, std::int64_t rows = 50,
                      const std::vector<std::string>& entities = {"customer"}) {
  json::StringSink sink;
  auto out = NewGherkin(sink, fixture::Described(), rows, entities);
  for (const manifest::Defect& d : defects) EXPECT_TRUE(out->Add(d).ok());
  EXPECT_TRUE(out->Finish().ok());
  return sink.Text();
}

// Refused entries and those expecting a warning stay out of the table; the closing lines count
// both. A field longer than its column widens only its own line.
TEST(GherkinExport, HoldsTheAppliedDamageATestCanAssertOn) {
  EXPECT_EQ(gherkinOf({fixture::Applied(3, "email"), fixture::Refused(7, "name"),
                       fixture::Applied(12, "phone", "L2.string.exceeds_maxlength", kWarning),
                       fixture::Applied(41, "billing_city", "L2.string.exceeds_maxlength", kAcceptance)}),
            kOpening +
                "      | row | entity   | field | mutator                     | expectation |\n"
                "      | 3   | customer | email | L2.string.empty             | rejection   |\n"
                "      | 41  | customer | billing_city | L2.string.exceeds_maxlength | acceptance  |\n"
                "# 2 applied, 1 ordered and not applied.\n"
                "# 1 more were applied and are not here, because they expect the application to take the value "
                "and say something about it, which is knowledge about one application rather than about the data. "
                "The canonical manifest carries them.\n");
}

// Rows of two tables with the same number and field stay apart by their entity; the column
// takes the longest table name, at least the header's six characters.
TEST(GherkinExport, NamesTheTableOfEachRow) {
  manifest::Defect buyer = fixture::Applied(2, "name");
  buyer.Location.Entity = "buyer";
  manifest::Defect seller = fixture::Applied(2, "name", "L2.string.empty", kAcceptance);
  seller.Location.Entity = "seller";
  EXPECT_EQ(gherkinOf({buyer, seller}, 9, {"buyer", "seller"}),
            kOpening +
                "      | row | entity | field | mutator                     | expectation |\n"
                "      | 2   | buyer  | name  | L2.string.empty             | rejection   |\n"
                "      | 2   | seller | name  | L2.string.empty             | acceptance  |\n"
                "# 2 applied, 0 ordered and not applied.\n");
  manifest::Defect escaped = fixture::Applied(1, "f");
  escaped.Location.Entity = "a|b";
  EXPECT_NE(gherkinOf({escaped}, 9, {"a|b"}).find("      | 1   | a\\|b   | f     |"), std::string::npos);
}

TEST(GherkinExport, WithoutAppliedDamageSaysSo) {
  EXPECT_EQ(gherkinOf({fixture::Refused(1, "a"), fixture::Refused(2, "b"), fixture::Refused(3, "c")}, 123456),
            kOpening +
                "      | row    | entity   | field | mutator                     | expectation |\n"
                "# No damage was applied in this run, so this table has no rows.\n"
                "# 0 applied, 3 ordered and not applied.\n");
  // Warnings alone leave the table as empty, and are counted apart from the refusals.
  EXPECT_EQ(gherkinOf({fixture::Applied(1, "a", "L2.string.empty", kWarning)}),
            kOpening +
                "      | row | entity   | field | mutator                     | expectation |\n"
                "# No damage was applied in this run, so this table has no rows.\n"
                "# 0 applied, 0 ordered and not applied.\n"
                "# 1 more were applied and are not here, because they expect the application to take the value "
                "and say something about it, which is knowledge about one application rather than about the data. "
                "The canonical manifest carries them.\n");
}

// The cell escapes a Gherkin parser reads back: "\|", "\\" and "\n"; a carriage return stays
// visible as "\r". Nothing else in a cell is special to a table row.
TEST(GherkinExport, EscapesWhatATableCellCannotHold) {
  struct Case {
    std::string field;
    std::string cell;
  } cases[] = {
      {"a|b", "a\\|b "},
      {"back\\slash\\", "back\\\\slash\\\\"},
      {"\\|", "\\\\\\| "},
      {"two\nlines", "two\\nlines"},
      {"cr\rlf", "cr\\rlf"},
      {"# not a comment \"quoted\" <field> & 'x'", "# not a comment \"quoted\" <field> & 'x'"},
      {"ééé", "ééé  "},  // padded by characters, not bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string text = gherkinOf({fixture::Applied(5, c.field)});
    EXPECT_NE(text.find("      | 5   | customer | " + c.cell + " | L2.string.empty             | rejection   |\n"),
              std::string::npos)
        << text;
  }
}

}  // namespace
}  // namespace rvane::manifestexport
