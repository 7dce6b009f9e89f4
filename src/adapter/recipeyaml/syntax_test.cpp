/*
 * Checks how a refused recipe is told to its author: as one problem with a line, a clause and a
 * hint. The first test sends whole broken recipes through Decode, so it also holds the wording of
 * the real YAML parser that the table of clauses is matched against. The second hands made-up
 * error strings straight to ReportSyntax, which covers messages that no row explains and messages
 * whose place cannot be read.
 */
#include "adapter/recipeyaml/syntax.h"

#include <gtest/gtest.h>

#include "adapter/recipeyaml/decode.h"
#include "adapter/recipeyaml/reader.h"

namespace rvane::recipeyaml {
namespace {

TEST(Syntax, EachParserMessageToItsClauseHintAndLine) {
  struct Case {
    std::string text;
    // The line the problem has to name, counted from 1; for an unclosed quotation mark or bracket
    // it is the line that opens it.
    std::int64_t line;
    std::string clause;
    std::string hint;
  } cases[] = {
      {"version: \"0.1\"\nname: \"shop\n", 2, "a quotation mark opened here is never closed",
       "end the value with the same quotation mark it begins with, on the same line"},
      {"version: \"0.1\"\nname: 'shop\n", 2, "an apostrophe opened here is never closed",
       "end the value with the same apostrophe it begins with, on the same line"},
      {"version: \"0.1\"\nentities:\n\tshop: 1\n", 3, "it is indented with a tab", "indent with spaces, two for each level"},
      {"version: \"0.1\"\nname: shop: big\n", 2, "it has a colon YAML cannot place",
       "a key with a value on its line cannot have keys indented under it, and a value with a colon in it goes in "
       "quotation marks"},
      {"version: \"0.1\"\nname: shop\n  tag: x\n", 2, "it adds to a key that already has its value",
       "start each key on a line of its own, and indent lines under a key only when it has no value on its own line"},
      {"version: \"0.1\"\nentities:\n  a: 1\n b: 2\n", 4, "it does not line up with the lines above it",
       "indent it with as many spaces as the keys beside it, and start each key on a line of its own"},
      {"version: \"0.1\"\nname: shop\n- item\n", 3, "it is a list item among keys",
       "write it as a key with a colon, or move it under a key that holds a list"},
      {"version: \"0.1\"\nentities\nname: x\n", 2, "its key has no colon after it", "end the key with a colon, as in entities:"},
      // An unclosed bracket is told where it opens, not where the parser gives up on it; one in
      // a quoted value or a comment is no bracket, and one closed again is not the one meant.
      {"version: \"0.1\"\nname: {a: 1\n", 2, "a { opened here is never closed", "close it with } before the end of the value"},
      {"version: \"0.1\"\nname: [1, 2\n", 2, "a [ opened here is never closed", "close it with ] before the end of the value"},
      {"version: \"0.1\"\ntag: \"[\" # [\nname: {a: [1], b: {c: 2},\n  d: 3\n\ne: 4\n", 3,
       "a { opened here is never closed", "close it with } before the end of the value"},
      {"version: \"0.1\"\nname: a\ntag: b\n\n\nname: c\n", 6, "it repeats the key name from line 2", "keep one of the two lines"},
  };
  for (const Case& c : cases) {
    const Decoding r = Decode(c.text);
    // This has to stop the test on failure, because the next line reads the first problem. Exactly
    // one also means that nothing further about the recipe is reported beside the syntax error.
    ASSERT_EQ(r.Problems.size(), 1u) << c.text;
    const recipe::Problem& p = r.Problems[0];
    // A syntax error belongs to the file as a whole, so it carries a line and no key path.
    EXPECT_EQ(p.Where, "");
    EXPECT_EQ(p.Line, c.line) << c.text;
    // Only the text up to the parser's own words is compared; of the rest, just the closing
    // parenthesis is checked.
    const std::string start = "line " + std::to_string(c.line) + " is not valid YAML: " + c.clause + " (the YAML reader says: ";
    EXPECT_EQ(p.What.substr(0, start.size()), start) << p.What;
    EXPECT_EQ(p.What.back(), ')');
    EXPECT_EQ(p.Hint, c.hint) << c.text;
    EXPECT_EQ(p.Allowed, "");
  }
  // Every row of the table is reached by one of the cases above.
  EXPECT_EQ(SyntaxSaid().size(), 10u);
}

TEST(Syntax, MessagesWithoutAClauseOrWithoutALine) {
  struct Case {
    std::string error;
    std::int64_t line;
    std::string what;
    std::string hint;
  } cases[] = {
      {"[4:2] something new\nmore", 4, "line 4 is not valid YAML (the YAML reader says: something new)",
       "check the indentation and that every key ends with a colon"},
      {"no place given", 0, "the file is not valid YAML: no place given",
       "check the indentation and that every key ends with a colon"},
      {"[0:1] line nought", 0, "the file is not valid YAML: [0:1] line nought",
       "check the indentation and that every key ends with a colon"},
      {"[x:1] no number", 0, "the file is not valid YAML: [x:1] no number",
       "check the indentation and that every key ends with a colon"},
      {"  [2:1] a\ttab  ", 2, "line 2 is not valid YAML (the YAML reader says: a\\ttab)",
       "check the indentation and that every key ends with a colon"},
  };
  for (const Case& c : cases) {
    Reader r;
    // The recipe text is empty, so the expected line can come only from the message.
    ReportSyntax(r, c.error, "");
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].What, c.what);
    EXPECT_EQ(r.problems[0].Line, c.line);
    EXPECT_EQ(r.problems[0].Hint, c.hint);
  }
}

}  // namespace
}  // namespace rvane::recipeyaml
