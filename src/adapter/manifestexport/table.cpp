/*
 * Writes defects as the rows of a padded text table, straight to a sink as they arrive. NewTable's
 * constructor puts out the opening text and the header line at once, Add then writes or merely
 * counts one entry, and Finish turns the tally into closing lines and flushes. The column widths
 * are fixed before the first row, since earlier lines are not revisited. Cell text passes through
 * AppendCell, which escapes before it pads.
 */
#include "adapter/manifestexport/table.h"

#include <algorithm>
#include <charconv>

#include "adapter/manifestexport/written.h"
#include "shared/utf8.h"

namespace rvane::manifestexport {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The escape of an ASCII byte in the form, or empty when it goes out as it is.
std::string_view escapeOf(unsigned char byte, Escaping escaping) {
  switch (byte) {
    case '\\': return "\\\\";
    case '|': return "\\|";
    case '\n': return "\\n";
    case '\r': return "\\r";
    default: break;
  }
  if (escaping != Escaping::kMarkdown) return {};
  switch (byte) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case '`': return "\\`";
    case '[': return "\\[";
    case ']': return "\\]";
    default: return {};
  }
}

// The walk both table forms are written by; the layout says what sets the form apart.
class table final : public Export {
 public:
  table(const Layout& layout, json::Sink& to, const Widths& widths)
      : layout_(layout), file_(FileFor(layout.For)), to_(to), widths_(widths) {
    line_.assign(layout_.Opening);
    line_.append(layout_.Indent).push_back('|');
    for (std::size_t i = 0; i < kTableColumns.size(); ++i) {
      AppendCell(line_, kTableColumns[i], widths_[i], Escaping::kNone);
    }
    if (layout_.RuleLine) {
      line_.append("\n").append(layout_.Indent).push_back('|');
      for (std::size_t i = 0; i < kTableColumns.size(); ++i) {
        // AppendCell pads but never cuts, so a column narrower than 3 would still get three dashes
        // and stick out. WidthsFor returns no width below 3.
        const std::size_t width = widths_[i] < 3 ? 3 : widths_[i];
        AppendCell(line_, std::string(width, '-'), widths_[i], Escaping::kNone);
      }
    }
    line_.push_back('\n');
    to_.Put(line_);
  }

  fault::Status Add(const manifest::Defect& defect) override {
    if (!to_.State().ok()) return Written(to_, file_);
    // Tested before the warning rule, so an unapplied entry that expects a warning counts as
    // Skipped and not as LeftOut.
    if (!defect.Applied) {
      ++tally_.Skipped;
      return Written(to_, file_);
    }
    if (layout_.LeavesOutWarnings && defect.Expectation == catalog::Expectation::kWarning) {
      ++tally_.LeftOut;
      return Written(to_, file_);
    }
    line_.assign(layout_.Indent).push_back('|');
    AppendDefectCells(line_, digits_, defect, widths_, layout_.Cells);
    line_.push_back('\n');
    to_.Put(line_);
    ++tally_.Written;
    return Written(to_, file_);
  }

  fault::Status Finish() override {
    if (!to_.State().ok()) return Written(to_, file_);
    line_.clear();
    layout_.Closing(line_, tally_);
    to_.Put(line_);
    // Flushed before the state is read, so that a refusal of the last buffered bytes is still
    // returned from here.
    to_.Flush();
    return Written(to_, file_);
  }

 private:
  // The copy still holds Opening and Indent as views; Add reads Indent for each row, so its text
  // must outlive this object.
  Layout layout_;
  std::string_view file_;
  json::Buffered to_;
  Widths widths_;
  Tally tally_;
  std::string line_;
  std::string digits_;
};

}  // namespace

std::unique_ptr<Export> NewTable(const Layout& layout, json::Sink& to, const Widths& widths) {
  return std::make_unique<table>(layout, to, widths);
}

Widths WidthsFor(const catalog::Catalog& described, std::int64_t rows, std::span<const std::string> entities) {
  std::size_t digits = 1;
  // For 1234 rows, left runs 1234, 123, 12, 1 and digits ends at 4.
  for (std::int64_t left = rows; left >= 10; left /= 10) ++digits;
  std::size_t entity = 6;
  for (const std::string& name : entities) entity = std::max(entity, shared::CountRunes(name));
  std::size_t longest = 7;
  for (const catalog::ID& id : described.IDs()) longest = std::max(longest, shared::CountRunes(id));
  return {std::max<std::size_t>(3, digits), entity, 5, longest, 11};
}

void AppendEscaped(std::string& out, std::string_view text, Escaping escaping) {
  std::size_t plainFrom = 0;
  std::size_t at = 0;
  const auto plainUpTo = [&](std::size_t end) {
    if (end > plainFrom) out.append(text.substr(plainFrom, end - plainFrom));
  };
  // Bytes from plainFrom up to at are pending and go out in one append. Input is walked once and
  // output is never rescanned, so in Markdown "&lt;" becomes "&amp;lt;".
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      const shared::Decoded d = shared::DecodeAt(text, at);
      if (d.rune != shared::kInvalidRune) {
        at += d.width;
        continue;
      }
      plainUpTo(at);
      out.append(kReplacement);
      // Steps one byte, not d.width, so decoding resumes at the very next byte: "Zo\xEB!" keeps
      // its "!" after the replacement.
      plainFrom = ++at;
      continue;
    }
    const std::string_view escape = escaping == Escaping::kNone ? std::string_view() : escapeOf(byte, escaping);
    if (escape.empty()) {
      ++at;
      continue;
    }
    plainUpTo(at);
    out.append(escape);
    plainFrom = ++at;
  }
  plainUpTo(at);
}

void AppendCell(std::string& line, std::string_view text, std::size_t width, Escaping escaping) {
  line.push_back(' ');
  const std::size_t from = line.size();
  AppendEscaped(line, text, escaping);
  // Counted after escaping: "a|b" takes 4 characters as "a\|b", so a width of 6 adds 2 spaces.
  const std::size_t length = shared::CountRunes(std::string_view(line).substr(from));
  if (length < width) line.append(width - length, ' ');
  line.append(" |");
}

void AppendDefectCells(std::string& line, std::string& digits, const manifest::Defect& defect, const Widths& widths,
                       Escaping escaping) {
  digits.clear();
  shared::AppendDecimal(digits, defect.Location.Row);
  AppendCell(line, digits, widths[0], Escaping::kNone);
  AppendCell(line, defect.Location.Entity, widths[1], escaping);
  AppendCell(line, defect.Location.Field, widths[2], escaping);
  AppendCell(line, defect.Mutator, widths[3], escaping);
  AppendCell(line, catalog::Text(defect.Expectation), widths[4], escaping);
}

}  // namespace rvane::manifestexport
