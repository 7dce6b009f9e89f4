// The Gherkin form: a feature file whose one scenario outline has an example row per applied
// defect a test can assert on without knowing the application, so a test suite can run every
// row as a scenario. Damage expecting a warning is left out and counted at the end.
//
// A table cell of Gherkin cannot carry everything a field name can: a parser trims the blanks
// at either end of a cell, and has no escape for a carriage return, which is written as "\r"
// and read back as a backslash and an r. The file says so in its opening comment; the
// canonical manifest holds such names exactly.

#include <string>

#include "adapter/manifestexport/written.h"
#include "adapter/manifestexport/export.h"
#include "adapter/manifestexport/table.h"

namespace rvane::manifestexport {

namespace {

constexpr std::string_view kFile = "expectation-manifest.feature";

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

constexpr std::string_view kIndent = "      ";

class Gherkin final : public Export {
 public:
  Gherkin(json::Sink& to, const Widths& widths) : to_(to), widths_(widths) {
    line_.assign(kOpening);
    line_.append(kIndent).push_back('|');
    for (std::size_t i = 0; i < kTableColumns.size(); ++i) {
      appendCell(line_, kTableColumns[i], widths_[i], Escaping::kNone);
    }
    line_.push_back('\n');
    to_.Put(line_);
  }

  fault::Status Add(const manifest::Defect& defect) override {
    if (!to_.State().ok()) return written(to_, kFile);
    if (!defect.Applied) {
      ++skipped_;
      return written(to_, kFile);
    }
    if (defect.Expectation == catalog::Expectation::kWarning) {
      ++unassertable_;
      return written(to_, kFile);
    }
    line_.assign(kIndent).push_back('|');
    appendDefectCells(line_, digits_, defect, widths_, Escaping::kGherkin);
    line_.push_back('\n');
    to_.Put(line_);
    ++written_;
    return written(to_, kFile);
  }

  fault::Status Finish() override {
    if (!to_.State().ok()) return written(to_, kFile);
    line_.clear();
    if (written_ == 0) line_.append("# No damage was applied in this run, so this table has no rows.\n");
    line_.append("# ");
    shared::AppendDecimal(line_, written_);
    line_.append(" applied, ");
    shared::AppendDecimal(line_, skipped_);
    line_.append(" ordered and not applied.\n");
    if (unassertable_ > 0) {
      line_.append("# ");
      shared::AppendDecimal(line_, unassertable_);
      line_.append(
          " more were applied and are not here, because they expect the application to take the value and say "
          "something about it, which is knowledge about one application rather than about the data. The canonical "
          "manifest carries them.\n");
    }
    to_.Put(line_);
    to_.Flush();
    return written(to_, kFile);
  }

 private:

  json::Buffered to_;
  Widths widths_;
  std::int64_t written_ = 0;
  std::int64_t skipped_ = 0;
  std::int64_t unassertable_ = 0;
  std::string line_;
  std::string digits_;
};

}  // namespace

std::unique_ptr<Export> NewGherkin(json::Sink& to, const catalog::Catalog& described, std::int64_t rows,
                                   std::span<const std::string> entities) {
  return std::make_unique<Gherkin>(to, widthsFor(described, rows, entities));
}

}  // namespace rvane::manifestexport
