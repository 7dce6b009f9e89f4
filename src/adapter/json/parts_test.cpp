#include "adapter/json/parts.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "adapter/json/read.h"

namespace rvane::json {
namespace {

// The parts as their texts, each with the index of its first element.
std::vector<std::string> shown(std::string_view text, const ListParts& found) {
  std::vector<std::string> out;
  for (const ListParts::Part& p : found.parts) {
    out.push_back(std::to_string(p.first) + "+" + std::to_string(p.count) + ":" +
                  std::string(text.substr(p.begin, p.end - p.begin)));
  }
  return out;
}

TEST(ListPartsTest, FindsTheElementsOfTheNamedListInParts) {
  struct Case {
    std::string text;
    std::size_t partBytes;
    std::vector<std::string> parts;
    std::string around;
  };
  const Case cases[] = {
      {R"({"v": "1", "defects": [1, "a,]", {"b": [2, 3]}], "run": {}})", 1,
       {"0+1:1", "1+1:\"a,]\"", "2+1:{\"b\": [2, 3]}"}, R"({"v": "1", "defects": [], "run": {}})"},
      {R"({"defects":[1,2,3,4,5]})", 3, {"0+2:1,2", "2+2:3,4", "4+1:5"}, R"({"defects":[]})"},
      {"\n{ \"Defects\" :\t[ \"x\\\"]\" ,\r\n true ] }\n ", 1000, {"0+2:\"x\\\"]\" ,\r\n true"},
       "\n{ \"Defects\" :\t[] }\n "},
      {R"({"a": {"defects": 1}, "b": "defects", "defects": [null]})", 1000, {"0+1:null"},
       R"({"a": {"defects": 1}, "b": "defects", "defects": []})"},
  };
  // Longer than the sixty-four bytes the walker looks at a step, with escaped quotes and
  // backslashes on either side of its steps' edges.
  const std::string longer = R"({"a": ")" + std::string(60, 'x') + R"(\"]} )" + std::string(70, 'y') +
                             R"(\\", "b": [1, {"c": "\\"}], "d": ")" + std::string(100, 'z') + R"(\\\""})";
  const Case blocks[] = {
      {R"({"defects": [)" + longer + R"(, "x"], "run": {}})", 1, {"0+1:" + longer, "1+1:\"x\""},
       R"({"defects": [], "run": {}})"},
  };
  for (const Case& c : blocks) {
    const std::optional<ListParts> found = FindListParts(c.text, "defects", c.partBytes);
    ASSERT_TRUE(found.has_value()) << c.text;
    EXPECT_EQ(shown(c.text, *found), c.parts) << c.text;
    EXPECT_EQ(found->Around(c.text), c.around) << c.text;
    EXPECT_TRUE(Document::Parse(c.text).ok()) << c.text;
  }
  for (const Case& c : cases) {
    const std::optional<ListParts> found = FindListParts(c.text, "defects", c.partBytes);
    ASSERT_TRUE(found.has_value()) << c.text;
    EXPECT_EQ(shown(c.text, *found), c.parts) << c.text;
    EXPECT_EQ(found->Around(c.text), c.around) << c.text;
    EXPECT_EQ(c.text[found->open], '[');
    EXPECT_EQ(c.text[found->close], ']');
  }
}

// Runs of backslashes before a quote, ending on either side of the edge of the walker's
// sixty-four byte steps and on either parity: an even run leaves the quote to end the text, an
// odd one escapes it, and the brackets after it stand inside the text.
TEST(ListPartsTest, TellsAnEscapedQuoteFromTheClosingOneAcrossTheStepsEdges) {
  for (std::size_t lead = 50; lead < 80; ++lead) {
    for (std::size_t run = 0; run < 6; ++run) {
      const std::string text = "\"" + std::string(lead, 'x') + std::string(run, '\\') + (run % 2 == 1 ? "\"]}\"" : "\"");
      const std::string element = "{\"a\": " + text + ", \"b\": [\"]\"]}";
      const std::string document = "{\"defects\": [" + element + ", 1]}";
      ASSERT_TRUE(Document::Parse(document).ok()) << document;
      const std::optional<ListParts> found = FindListParts(document, "defects", 1);
      ASSERT_TRUE(found.has_value()) << document;
      EXPECT_EQ(shown(document, *found), (std::vector<std::string>{"0+1:" + element, "1+1:1"})) << document;
    }
  }
}

TEST(ListPartsTest, LeavesToTheWholeReadingWhatItCannotPlainlyPlace) {
  const char* const texts[] = {
      "",
      "[]",
      "\xEF\xBB\xBF{\"defects\": [1]}",               // a byte order mark
      "{\"defects\": []}",                             // nothing to part
      "{\"defects\": null}",                           // not a list
      "{\"other\": [1]}",                              // no such member
      "{\"defects\": [1], \"DEFECTS\": [2]}",          // the name twice, in any case
      "{\"def\\u0065cts\": [1]}",                      // an escape in a name
      "{\"d\xC3\xA9\": 1, \"defects\": [1]}",          // a name beyond ASCII
      "{\"defects\": [1,]}",                           // an element missing
      "{\"defects\": [1 2]}",                          // a comma missing
      "{\"defects\": [1]",                             // no end
      "{\"defects\": [1]} x",                          // more after the object
      "{\"defects\": [1]}{}",                          // a second document
      "{\"defects\": [\"open]}",                       // a text that never ends
      "{\"defects\": [1], \"a\": }",                   // a value missing
      "{\"a\" 1, \"defects\": [1]}",                   // a colon missing
  };
  for (const char* text : texts) EXPECT_FALSE(FindListParts(text, "defects", 1).has_value()) << text;

  // An element that nests beyond what a whole document may is left to the whole reading too.
  const std::string deep = "{\"defects\": [" + std::string(kMaxDepth - 2, '[') + std::string(kMaxDepth - 2, ']') + "]}";
  EXPECT_TRUE(FindListParts(deep, "defects", 1).has_value());
  const std::string deeper = "{\"defects\": [" + std::string(kMaxDepth - 1, '[') + std::string(kMaxDepth - 1, ']') + "]}";
  EXPECT_FALSE(FindListParts(deeper, "defects", 1).has_value());
}

// The parts a text arriving a piece at a time gives, as shown gives them.
struct streamedParts {
  std::optional<std::string> around;
  std::vector<std::string> parts;
};

streamedParts streamed(std::string_view text, std::size_t piece, std::size_t partBytes) {
  std::size_t at = 0;
  const auto more = [&](std::span<char> into) -> fault::Result<std::size_t> {
    const std::string_view next = text.substr(at, std::min(piece, into.size()));
    std::copy(next.begin(), next.end(), into.begin());
    at += next.size();
    return next.size();
  };
  streamedParts out;
  fault::Result<std::optional<std::string>> got = StreamListParts(
      more, "defects", partBytes, [&](std::string_view list, std::size_t first, std::size_t count) {
        // The elements as a list, its brackets where the separators around them stand.
        EXPECT_TRUE(list.size() >= 2 && list.front() == '[' && list.back() == ']') << list;
        out.parts.push_back(std::to_string(first) + "+" + std::to_string(count) + ":" +
                            std::string(list.substr(1, list.size() - 2)));
        return true;
      });
  EXPECT_TRUE(got.ok());
  if (got.ok()) out.around = *got;
  return out;
}

// Read a piece at a time, whatever the pieces, a text gives the parts and the document around
// them the whole text gives; where the whole pass finds nothing, the streamed one finds nothing
// either, or leaves what follows the list to the parser or the decoder, which refuse it. A byte order mark is
// passed over, as the parser passes over it.
TEST(ListPartsTest, ATextArrivingInPiecesIsPartedAsTheWholeTextIs) {
  const std::string texts[] = {
      R"({"v": "1", "defects": [1, "a,]", {"b": [2, 3]}], "run": {}})",
      R"({"defects":[1,2,3,4,5]})",
      "\n{ \"Defects\" :\t[ \"x\\\"]\" ,\r\n true ] }\n ",
      R"({"a": {"defects": 1}, "b": "defects", "defects": [null]})",
      R"({"defects": [12345, 678, {"x": "y"}, [], "long text with, commas ] and brackets"]})",
      "",
      "[]",
      "{\"defects\": []}",
      "{\"defects\": null}",
      "{\"other\": [1]}",
      "{\"defects\": [1], \"DEFECTS\": [2]}",
      "{\"def\\u0065cts\": [1]}",
      "{\"d\xC3\xA9\": 1, \"defects\": [1]}",
      "{\"defects\": [1,]}",
      "{\"defects\": [1 2]}",
      "{\"defects\": [1]",
      "{\"defects\": [1]} x",
      "{\"defects\": [1]}{}",
      "{\"defects\": [\"open]}",
      "{\"defects\": [1], \"a\": }",
      "{\"a\" 1, \"defects\": [1]}",
  };
  for (const std::string& text : texts) {
    for (const std::string& given : {text, "\xEF\xBB\xBF" + text}) {
      for (const std::size_t partBytes : {std::size_t{1}, std::size_t{4}, std::size_t{1000}}) {
        const std::optional<ListParts> whole = FindListParts(text, "defects", partBytes);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{4096}}) {
          SCOPED_TRACE(given + " in pieces of " + std::to_string(piece) + ", parts of " + std::to_string(partBytes));
          const streamedParts got = streamed(given, piece, partBytes);
          if (whole) {
            ASSERT_TRUE(got.around.has_value());
            EXPECT_EQ(got.parts, shown(text, *whole));
            // From the document's "{" to its "}": the white space around it is passed over.
            const std::string around = whole->Around(text);
            const std::size_t from = around.find_first_not_of(" \t\r\n");
            const std::size_t to = around.find_last_not_of(" \t\r\n");
            EXPECT_EQ(*got.around, around.substr(from, to + 1 - from));
          } else if (got.around) {
            // What follows the list is the parser's to refuse, or, for the name given again,
            // the decoder's.
            fault::Result<Document> parsed = Document::Parse(*got.around);
            if (parsed.ok()) {
              constexpr std::array<std::string_view, 1> kNames = {"defects"};
              EXPECT_FALSE(Members::Of(parsed->Root(), kNames, Unknown::kIgnore, Path()).ok()) << *got.around;
            }
          }
        }
      }
    }
  }
}

// A list far longer than what the reading holds at a time, so that the text it has handed on
// is dropped and the rest moved, in place or into more room, many times over: the parts are
// still those of the whole text, whatever the pieces it arrives in.
TEST(ListPartsTest, ALongTextArrivingInPiecesIsPartedAsTheWholeTextIs) {
  std::string text = R"({"v": "1", "defects": [)";
  for (int i = 0; i < 40000; ++i) {
    std::string x;
    for (int k = 0; k < i % 37; ++k) x += i % 2 == 0 ? "a]" : "\\\"}";
    text += (i == 0 ? "" : ",\n  ") + std::string(R"({"id": )") + std::to_string(i) + R"(, "x": ")" + x + R"("})";
  }
  text += R"(], "run": {}})";
  ASSERT_TRUE(Document::Parse(text).ok());
  for (const std::size_t partBytes : {std::size_t{1000}, std::size_t{70000}}) {
    const std::optional<ListParts> whole = FindListParts(text, "defects", partBytes);
    ASSERT_TRUE(whole.has_value());
    for (const std::size_t piece : {std::size_t{4093}, std::size_t{65536}, std::size_t{300000}}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece) + ", parts of " + std::to_string(partBytes));
      const streamedParts got = streamed(text, piece, partBytes);
      ASSERT_TRUE(got.around.has_value());
      EXPECT_EQ(got.parts, shown(text, *whole));
      EXPECT_EQ(*got.around, whole->Around(text));
    }
  }
}

TEST(ParserTest, ParsesOneDocumentAfterAnotherInTheSameMemory) {
  Parser parser;
  const Path at;
  for (int round = 0; round < 3; ++round) {
    // Larger, then smaller: each reading stands on its own.
    const std::string big = "[" + std::string(100000, ' ') + "\"big\"]";
    fault::Result<Value> first = parser.Parse({big});
    ASSERT_TRUE(first.ok());
    fault::Result<List> list = first->AsList(at);
    ASSERT_TRUE(list.ok());
    const Value element = *list->begin();
    EXPECT_EQ(*element.Text(at), "big");

    fault::Result<Value> second = parser.Parse({"[", "1, {\"a\": \"b\"}", "]"});
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->AsList(at)->size(), 2U);
  }
  const fault::Result<Value> refused = parser.Parse({"[1,", "]"});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(fault::KindOf(refused.error()), fault::Kind::kConfig);
  EXPECT_TRUE(parser.Parse({"{}"}).ok()) << "a refusal leaves the parser usable";
}

}  // namespace
}  // namespace rvane::json
