#include "adapter/manifestexport/table.h"

#include <algorithm>
#include <charconv>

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

}  // namespace

Widths widthsFor(const catalog::Catalog& described, std::int64_t rows, std::span<const std::string> entities) {
  std::size_t digits = 1;
  for (std::int64_t left = rows; left >= 10; left /= 10) ++digits;
  std::size_t entity = 6;
  for (const std::string& name : entities) entity = std::max(entity, shared::CountRunes(name));
  std::size_t longest = 7;
  for (const catalog::ID& id : described.IDs()) longest = std::max(longest, shared::CountRunes(id));
  return {std::max<std::size_t>(3, digits), entity, 5, longest, 11};
}

void appendEscaped(std::string& out, std::string_view text, Escaping escaping) {
  std::size_t plainFrom = 0;
  std::size_t at = 0;
  const auto plainUpTo = [&](std::size_t end) {
    if (end > plainFrom) out.append(text.substr(plainFrom, end - plainFrom));
  };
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

void appendCell(std::string& line, std::string_view text, std::size_t width, Escaping escaping) {
  line.push_back(' ');
  const std::size_t from = line.size();
  appendEscaped(line, text, escaping);
  const std::size_t length = shared::CountRunes(std::string_view(line).substr(from));
  if (length < width) line.append(width - length, ' ');
  line.append(" |");
}

void appendDefectCells(std::string& line, std::string& digits, const manifest::Defect& defect, const Widths& widths,
                       Escaping escaping) {
  digits.clear();
  shared::AppendDecimal(digits, defect.Location.Row);
  appendCell(line, digits, widths[0], Escaping::kNone);
  appendCell(line, defect.Location.Entity, widths[1], escaping);
  appendCell(line, defect.Location.Field, widths[2], escaping);
  appendCell(line, defect.Mutator, widths[3], escaping);
  appendCell(line, catalog::Text(defect.Expectation), widths[4], escaping);
}

}  // namespace rvane::manifestexport
