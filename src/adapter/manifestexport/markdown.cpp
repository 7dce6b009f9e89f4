// The Markdown form: a table of every applied defect for people reading a run's results, safe
// to render however hostile the field names: no cell can add a column or inject markup.

#include <string>

#include "adapter/manifestexport/export.h"
#include "adapter/manifestexport/table.h"

namespace rvane::manifestexport {

namespace {

// The closing lines: the counts, and where the reasons of what was not applied are.
void closing(std::string& line, const Tally& tally) {
  line.assign("\n");
  if (tally.Written > 0) {
    shared::AppendDecimal(line, tally.Written);
    line.append(" applied, ");
    shared::AppendDecimal(line, tally.Skipped);
    line.append(" ordered and not applied. The canonical manifest beside this file carries the reason for each.\n");
  } else {
    line.append("No damage was applied in this run, so this table has no rows.\n");
    shared::AppendDecimal(line, tally.Skipped);
    line.append(
        " were ordered and none of them happened. The canonical manifest beside this file carries the reason for "
        "each.\n");
  }
}

constexpr Layout kMarkdown{.For = Form::kMarkdown,
                           .Opening = "Expectation manifest. One row per defect that was applied.\n\n",
                           .Indent = "",
                           .Cells = Escaping::kMarkdown,
                           .LeavesOutWarnings = false,
                           .RuleLine = true,
                           .Closing = closing};

}  // namespace

std::unique_ptr<Export> NewMarkdown(json::Sink& to, const catalog::Catalog& described, std::int64_t rows,
                                    std::span<const std::string> entities) {
  return NewTable(kMarkdown, to, WidthsFor(described, rows, entities));
}

}  // namespace rvane::manifestexport
