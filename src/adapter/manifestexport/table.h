#pragma once
// The table layout the Gherkin and Markdown exports share: five padded columns between bars,
// the cell escaping each form needs so that no text can break a row or inject markup, and the
// one walk over the entries that both forms are written by.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "adapter/json/write.h"
#include "adapter/manifestexport/export.h"
#include "domain/catalog/catalog.h"
#include "domain/manifest/defect.h"
#include "shared/text.h"

namespace rvane::manifestexport {

// The widths of the columns row, entity, field, mutator and expectation, in characters.
using Widths = std::array<std::size_t, 5>;

// The column names of a table line, in order.
inline constexpr std::array<std::string_view, 5> kTableColumns{"row", "entity", "field", "mutator", "expectation"};

// row: the digits of `rows` (a count of 0 or below counts as one digit), at least 3; entity: the
// longest of the run's table names, at least 6, the header's width, so that a dataset of one
// table reads as a column of one name; field: 5, the header's width; mutator: the longest
// identifier of the catalog, at least 7; expectation: 11, which "acceptance", "rejection" and
// "warning" all fit in.
Widths WidthsFor(const catalog::Catalog& described, std::int64_t rows, std::span<const std::string> entities);

// How the text of a cell is made safe for its form.
enum class Escaping {
  // As it is: the header, the rule line and row numbers, which this code writes itself.
  kNone,
  // Gherkin table cells: a backslash becomes "\\", a bar "\|", a line feed "\n" and a
  // carriage return "\r", all in one pass. A Gherkin parser reads the first three back as the
  // character; "\r" stays visible as those two characters.
  kGherkin,
  // Markdown table cells, for a renderer that also takes inline HTML: the Gherkin escapes,
  // then "<", ">" and "&" as the entities "&lt;", "&gt;" and "&amp;" (no tag, comment, autolink
  // or character reference can form), and a backslash before "`", "[" and "]" (no code span can
  // show the escapes raw, no link or image can form). A line break stays out of the cell as the
  // visible "\n" or "\r", never as markup such as <br>.
  kMarkdown,
};

// Appends one cell of a table line: a space, the text escaped, spaces up to the column's width
// (none when the escaped text is as long or longer; characters are code points) and " |". A
// table line is "|", its five cells and a line break.
void AppendCell(std::string& line, std::string_view text, std::size_t width, Escaping escaping);

// Appends the five cells of an applied defect's row (row, entity, field, mutator,
// expectation), the row number written into digits first, which keeps its room between rows.
void AppendDefectCells(std::string& line, std::string& digits, const manifest::Defect& defect, const Widths& widths,
                       Escaping escaping);

// Appends the cell text escaped, with every byte that is not part of well-formed UTF-8 written
// as U+FFFD so that the file is UTF-8 whatever the text held.
void AppendEscaped(std::string& out, std::string_view text, Escaping escaping);

// What a table form writes, counted as the entries pass: the rows in the table, the entries
// ordered and not applied, and the applied ones the form leaves out.
struct Tally {
  std::int64_t Written = 0;
  std::int64_t Skipped = 0;
  std::int64_t LeftOut = 0;
};

// What sets one table form apart from the other: its form (which names its file), the lines before the table (the
// header line is made from the widths), what stands before each table line, how cells are
// escaped, whether damage that expects a warning is left out of the table, and the closing lines
// made from the tally.
struct Layout {
  Form For = Form::kMarkdown;
  std::string_view Opening;
  std::string_view Indent;
  Escaping Cells = Escaping::kNone;
  bool LeavesOutWarnings = false;
  // Whether a rule line of dashes follows the header line.
  bool RuleLine = false;
  void (*Closing)(std::string& line, const Tally& tally) = nullptr;
};

// A table export of the layout: one row an applied defect, written as the entries come.
std::unique_ptr<Export> NewTable(const Layout& layout, json::Sink& to, const Widths& widths);


}  // namespace rvane::manifestexport
