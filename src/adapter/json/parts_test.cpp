#include "adapter/json/parts.h"

#include <gtest/gtest.h>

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
  for (const Case& c : cases) {
    const std::optional<ListParts> found = FindListParts(c.text, "defects", c.partBytes);
    ASSERT_TRUE(found.has_value()) << c.text;
    EXPECT_EQ(shown(c.text, *found), c.parts) << c.text;
    EXPECT_EQ(found->Around(c.text), c.around) << c.text;
    EXPECT_EQ(c.text[found->open], '[');
    EXPECT_EQ(c.text[found->close], ']');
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
