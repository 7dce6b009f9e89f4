/*
 * Checks the Markdown export in two ways. Ordinary entries are compared with whole literal tables,
 * including column widths and closing lines, and single awkward field names with the table line
 * they should give. Hostile texts are then checked by rule: the last test splits the output into
 * lines and counts the bars a renderer would split at, so it holds for any text added to its list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "adapter/manifestexport/export.h"
#include "adapter/manifestexport/fixture.h"

namespace rvane::manifestexport {
namespace {

using enum catalog::Expectation;
using enum catalog::Confidence;

// `rows` and `entities` only set column widths and need not match the entries: 50 leaves the row
// column at its least width of three, and `customer` makes the entity column eight wide.
std::string markdownOf(const std::vector<manifest::Defect>& defects, std::int64_t rows = 50,
                       const std::vector<std::string>& entities = {"customer"}) {
  json::StringSink sink;
  // The export writes to `sink` until Finish, so the sink is declared first and outlives it. The
  // catalog is a temporary and need only last through this call, which takes the widths from it.
  auto out = NewMarkdown(sink, fixture::Described(), rows, entities);
  for (const manifest::Defect& d : defects) EXPECT_TRUE(out->Add(d).ok());
  EXPECT_TRUE(out->Finish().ok());
  return sink.Text();
}

const std::string kTop = "Expectation manifest. One row per defect that was applied.\n\n";

// Every applied entry stands in the table, warnings included; refused ones are counted.
TEST(MarkdownExport, HoldsEveryAppliedEntry) {
  // The field column is as wide as its header, five characters, whatever the entries hold.
  // `billing_city` has twelve, so it pushes out the rest of its own line and leaves the others
  // aligned.
  EXPECT_EQ(markdownOf({fixture::Applied(3, "email"), fixture::Refused(7, "name"),
                        fixture::Applied(12, "phone", "L2.string.exceeds_maxlength", kWarning),
                        fixture::Applied(41, "billing_city")}),
            kTop +
                "| row | entity   | field | mutator                     | expectation |\n"
                "| --- | -------- | ----- | --------------------------- | ----------- |\n"
                "| 3   | customer | email | L2.string.empty             | rejection   |\n"
                "| 12  | customer | phone | L2.string.exceeds_maxlength | warning     |\n"
                "| 41  | customer | billing_city | L2.string.empty             | rejection   |\n"
                "\n"
                "3 applied, 1 ordered and not applied. The canonical manifest beside this file carries the reason "
                "for each.\n");
}

// In a dataset of two tables the entity tells rows of the same number and field apart; the
// column is as wide as the longest table name, and an entry of no table leaves its cell blank.
TEST(MarkdownExport, NamesTheTableOfEachRow) {
  manifest::Defect buyer = fixture::Applied(2, "name");
  buyer.Location.Entity = "buyer";
  manifest::Defect seller = fixture::Applied(2, "name");
  seller.Location.Entity = "seller_account";
  // Assigning a whole new location clears the entity set by the fixture, which gives the entry of
  // no table.
  manifest::Defect file = fixture::Applied(0, "");
  file.Location = {.Path = "$"};
  EXPECT_EQ(markdownOf({buyer, seller, file}, 50, {"buyer", "seller_account"}),
            kTop +
                "| row | entity         | field | mutator                     | expectation |\n"
                "| --- | -------------- | ----- | --------------------------- | ----------- |\n"
                "| 2   | buyer          | name  | L2.string.empty             | rejection   |\n"
                "| 2   | seller_account | name  | L2.string.empty             | rejection   |\n"
                "| 0   |                |       | L2.string.empty             | rejection   |\n"
                "\n"
                "3 applied, 0 ordered and not applied. The canonical manifest beside this file carries the reason "
                "for each.\n");
  // One table of a short name keeps the header's width.
  manifest::Defect one = fixture::Applied(1, "id");
  // One character is less than the six of the header `entity`, so the header decides the width.
  one.Location.Entity = "t";
  EXPECT_NE(markdownOf({one}, 50, {"t"}).find("| row | entity | field |"
                                              " mutator                     | expectation |\n"
                                              "| --- | ------ | ----- | --------------------------- | ----------- |\n"
                                              "| 1   | t      | id    |"),
            std::string::npos);
}

TEST(MarkdownExport, WithoutAppliedDamageSaysSo) {
  // The row column follows the row count passed in, not the entries: 123456 has six digits, so
  // header and rule are six wide although no row is written. With nothing applied, the closing
  // text takes its other wording and still counts the three refusals.
  EXPECT_EQ(markdownOf({fixture::Refused(1, "a"), fixture::Refused(2, "b"), fixture::Refused(3, "c")}, 123456),
            kTop +
                "| row    | entity   | field | mutator                     | expectation |\n"
                "| ------ | -------- | ----- | --------------------------- | ----------- |\n"
                "\n"
                "No damage was applied in this run, so this table has no rows.\n"
                "3 were ordered and none of them happened. The canonical manifest beside this file carries the "
                "reason for each.\n");
}

TEST(MarkdownExport, EscapesWhatWouldBreakTheTableOrInjectMarkup) {
  // `cell` includes the padding to five characters: `a|b` becomes `a\|b`, which has four, and one
  // blank follows. Each character of the input is escaped once, so `<` gives `&lt;` and not
  // `&amp;lt;`, while an `&amp;` already in the name becomes `&amp;amp;` and is displayed as it
  // was given. Escaping the square brackets is enough to stop a link, so the round ones stay
  // plain.
  struct Case {
    std::string field;
    std::string cell;
  } cases[] = {
      {"a|b", "a\\|b "},
      {"back\\slash\\", "back\\\\slash\\\\"},
      {"two\nlines\r\n", "two\\nlines\\r\\n"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"&amp; &#60;", "&amp;amp; &amp;#60;"},
      {"[x](javascript:alert(1))", "\\[x\\](javascript:alert(1))"},
      {"`code \\|`", "\\`code \\\\\\|\\`"},
      {"<https://x.test>", "&lt;https://x.test&gt;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string text = markdownOf({fixture::Applied(5, c.field)});
    // The text searched for runs from one line feed to the next, so the whole line must match and
    // nothing extra can stand beside the cell.
    EXPECT_NE(text.find("\n| 5   | customer | " + c.cell + " | L2.string.empty             | rejection   |\n"),
              std::string::npos)
        << text;
  }
}

// The bars a Markdown table splits a line at: those not taken by a backslash, where a
// backslash also takes a following backslash.
std::size_t separators(std::string_view line) {
  std::size_t bars = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '\\') {
      // Steps over the character after the backslash. In `\|` that is the bar, which is not
      // counted; in `\\|` it is the second backslash, so the bar counts. A backslash at the end of
      // the line just ends the loop.
      ++at;
    } else if (line[at] == '|') {
      ++bars;
    }
  }
  return bars;
}

// However hostile the texts, every table line keeps its five columns, and no raw "<", ">" or
// "&" reaches a renderer that takes inline HTML.
TEST(MarkdownExport, KeepsFiveColumnsForHostileTexts) {
  // Backslashes before bars matter most here: escaping only the bar would turn `\|` into `\\|`,
  // where the backslashes pair up and the bar splits the line again.
  const std::string hostile[] = {
      "|",        "||",        "\\",      "\\|",       "\\\\|",     "|\\",     "a\\",        "x|y|z",
      "\n|\n",    "\r\n| --- |", "<b>|</b>", "&#124;",   "&vert;",    "`|`",     "``\\|``",    "\\\\\\",
      "| a | b |", " | ",      "\t|\t",   "é|ü|名",    "\xff|\xfe", "<!--|-->", "&lt;|&gt;",
  };
  std::vector<manifest::Defect> defects;
  std::int64_t row = 0;
  for (const std::string& h : hostile) {
    // The same text goes into the field, the mutator and the entity, so an escape missing from any
    // of these cells shows. The prefixes `L2|` and `t|` put at least one bar into the other two
    // cells even when the text has none.
    defects.push_back(fixture::Applied(++row, h, h.empty() ? "L2.string.empty" : "L2|" + h));
    defects.back().Location.Entity = "t|" + h;
  }
  std::istringstream lines(markdownOf(defects));
  std::size_t tableLines = 0;
  for (std::string line; std::getline(lines, line);) {
    // Skips the opening sentence, the blank lines and the closing counts.
    if (line.empty() || line.front() != '|') continue;
    ++tableLines;
    // Five columns have a bar before each and one at the end, which makes six.
    EXPECT_EQ(separators(line), 6u) << line;
    EXPECT_EQ(line.find_first_of("<>"), std::string::npos) << line;
    for (std::size_t amp = line.find('&'); amp != std::string::npos; amp = line.find('&', amp + 1)) {
      // An ampersand may only begin one of the three entities the escaping writes. `&#124;` must
      // therefore arrive as `&amp;#124;`, or a renderer would show it as a bar.
      const std::string_view rest = std::string_view(line).substr(amp);
      EXPECT_TRUE(rest.starts_with("&amp;") || rest.starts_with("&lt;") || rest.starts_with("&gt;")) << line;
    }
  }
  // One line per text, plus the header and the rule line. The count catches a line feed that got
  // through unescaped, such as the one in `\n|\n`, whose remainder would pass for a table line of
  // its own.
  EXPECT_EQ(tableLines, std::size(hostile) + 2);
}

}  // namespace
}  // namespace rvane::manifestexport
