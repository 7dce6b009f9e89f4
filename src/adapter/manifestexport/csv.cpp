// The CSV form: every entry, applied or not, as one line of ten cells, for spreadsheets and
// test tools that read tables. Cells that a spreadsheet would take for a formula are defused.

#include <array>
#include <string>

#include "adapter/manifestexport/written.h"
#include "adapter/manifestexport/export.h"
#include "adapter/manifestexport/table.h"
#include "shared/utf8.h"

namespace rvane::manifestexport {

namespace {

constexpr std::string_view kFile = "expectation-manifest.csv";

constexpr std::array<std::string_view, 10> kColumns{"row",        "entity",     "field",   "mutator",
                                                    "layer",      "expectation", "confidence", "applied",
                                                    "failure_kind", "failure_reason"};

// Whether a cell beginning with this character would be read as a formula (or, for the
// whitespace, trimmed into one) by a spreadsheet program.
bool formulaStart(char32_t rune) {
  switch (rune) {
    case '\t': case '\n': case '\r': case '+': case '-': case '=': case '@':
    case 0xFF0B: case 0xFF0D: case 0xFF1D: case 0xFF20:
      return true;
    default:
      return false;
  }
}

// Appends one cell as standard CSV: an apostrophe before a formula start, then the text, in
// double quotes (inner ones doubled) when it holds a comma, a quote, a carriage return or a
// line feed, or begins with a space. A byte that is not well-formed UTF-8 becomes U+FFFD.
void appendCell(std::string& line, std::string_view text) {
  const bool neutralised = !text.empty() && formulaStart(shared::DecodeAt(text, 0).rune);
  bool quoted = !neutralised && !text.empty() && text.front() == ' ';
  for (std::size_t at = 0; !quoted && at < text.size(); ++at) {
    const char c = text[at];
    quoted = c == ',' || c == '"' || c == '\r' || c == '\n';
  }
  if (quoted) line.push_back('"');
  if (neutralised) line.push_back('\'');
  std::size_t from = 0;
  for (std::size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"', from)) {
    AppendEscaped(line, text.substr(from, quote + 1 - from), Escaping::kNone);
    line.push_back('"');
    from = quote + 1;
  }
  AppendEscaped(line, text.substr(from), Escaping::kNone);
  if (quoted) line.push_back('"');
}

class CSV final : public Export {
 public:
  explicit CSV(json::Sink& to) : to_(to) {
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
      if (i > 0) line_.push_back(',');
      appendCell(line_, kColumns[i]);
    }
    line_.push_back('\n');
    to_.Put(line_);
  }

  fault::Status Add(const manifest::Defect& defect) override {
    if (!to_.State().ok()) return Written(to_, kFile);
    line_.clear();
    shared::AppendDecimal(line_, defect.Location.Row);
    const std::string_view cells[] = {defect.Location.Entity, defect.Location.Field, defect.Mutator, defect.Layer,
                                      catalog::Text(defect.Expectation), catalog::Text(defect.Confidence),
                                      defect.Applied ? "yes" : "no",
                                      defect.FailureKind ? manifest::Text(*defect.FailureKind) : std::string_view(),
                                      defect.FailureReason};
    for (const std::string_view cell : cells) {
      line_.push_back(',');
      appendCell(line_, cell);
    }
    line_.push_back('\n');
    to_.Put(line_);
    return Written(to_, kFile);
  }

  fault::Status Finish() override {
    if (!to_.State().ok()) return Written(to_, kFile);
    to_.Flush();
    return Written(to_, kFile);
  }

 private:

  json::Buffered to_;
  std::string line_;  // reused for every line, so a long run allocates it once
};

}  // namespace

std::unique_ptr<Export> NewCSV(json::Sink& to) { return std::make_unique<CSV>(to); }

}  // namespace rvane::manifestexport
