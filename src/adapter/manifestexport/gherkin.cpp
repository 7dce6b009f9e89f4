// The Gherkin form: a feature file whose one scenario outline has an example row per applied
// defect a test can assert on without knowing the application, so a test suite can run every
// row as a scenario. Damage expecting a warning is left out and counted at the end.
//
// A table cell of Gherkin cannot carry everything a field name can: a parser trims the blanks
// at either end of a cell, and has no escape for a carriage return, which is written as "\r"
// and read back as a backslash and an r. The file says so in its opening comment; the
// canonical manifest holds such names exactly.

#include <string>

#include "adapter/manifestexport/export.h"
#include "adapter/manifestexport/table.h"

namespace rvane::manifestexport {

namespace {

// The comment lines, then the smallest frame a Gherkin parser takes an Examples table in: a
// feature and a scenario outline whose steps name every column, so each row expands into a
// scenario. The table stands inside it, indented as feature files are.
constexpr std::string_view kOpening =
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

// The closing comment: the counts, and why damage expecting a warning is not in the table.
void closing(std::string& line, const Tally& tally) {
  if (tally.Written == 0) line.append("# No damage was applied in this run, so this table has no rows.\n");
  line.append("# ");
  shared::AppendDecimal(line, tally.Written);
  line.append(" applied, ");
  shared::AppendDecimal(line, tally.Skipped);
  line.append(" ordered and not applied.\n");
  if (tally.LeftOut > 0) {
    line.append("# ");
    shared::AppendDecimal(line, tally.LeftOut);
    line.append(
        " more were applied and are not here, because they expect the application to take the value and say "
        "something about it, which is knowledge about one application rather than about the data. The canonical "
        "manifest carries them.\n");
  }
}

constexpr Layout kGherkin{.For = Form::kGherkin,
                          .Opening = kOpening,
                          .Indent = "      ",
                          .Cells = Escaping::kGherkin,
                          .LeavesOutWarnings = true,
                          .RuleLine = false,
                          .Closing = closing};

}  // namespace

std::unique_ptr<Export> NewGherkin(json::Sink& to, const catalog::Catalog& described, std::int64_t rows,
                                   std::span<const std::string> entities) {
  return NewTable(kGherkin, to, WidthsFor(described, rows, entities));
}

}  // namespace rvane::manifestexport
