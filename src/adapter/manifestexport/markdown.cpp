// The Markdown form: a table of every applied defect for people reading a run's results, safe
// to render however hostile the field names: no cell can add a column or inject markup.

#include <string>

#include "adapter/manifestexport/written.h"
#include "adapter/manifestexport/export.h"
#include "adapter/manifestexport/table.h"

namespace rvane::manifestexport {

namespace {

constexpr std::string_view kFile = "expectation-manifest.md";

class Markdown final : public Export {
 public:
  Markdown(json::Sink& to, const Widths& widths) : to_(to), widths_(widths) {
    line_.assign("Expectation manifest. One row per defect that was applied.\n\n|");
    for (std::size_t i = 0; i < kTableColumns.size(); ++i) {
      appendCell(line_, kTableColumns[i], widths_[i], Escaping::kNone);
    }
    line_.append("\n|");
    for (std::size_t i = 0; i < kTableColumns.size(); ++i) {
      const std::size_t width = widths_[i] < 3 ? 3 : widths_[i];
      appendCell(line_, std::string(width, '-'), widths_[i], Escaping::kNone);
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
    line_.assign("|");
    appendDefectCells(line_, digits_, defect, widths_, Escaping::kMarkdown);
    line_.push_back('\n');
    to_.Put(line_);
    ++written_;
    return written(to_, kFile);
  }

  fault::Status Finish() override {
    if (!to_.State().ok()) return written(to_, kFile);
    line_.assign("\n");
    if (written_ > 0) {
      shared::AppendDecimal(line_, written_);
      line_.append(" applied, ");
      shared::AppendDecimal(line_, skipped_);
      line_.append(" ordered and not applied. The canonical manifest beside this file carries the reason for each.\n");
    } else {
      line_.append("No damage was applied in this run, so this table has no rows.\n");
      shared::AppendDecimal(line_, skipped_);
      line_.append(
          " were ordered and none of them happened. The canonical manifest beside this file carries the reason for "
          "each.\n");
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
  std::string line_;
  std::string digits_;
};

}  // namespace

std::unique_ptr<Export> NewMarkdown(json::Sink& to, const catalog::Catalog& described, std::int64_t rows,
                                    std::span<const std::string> entities) {
  return std::make_unique<Markdown>(to, widthsFor(described, rows, entities));
}

}  // namespace rvane::manifestexport
