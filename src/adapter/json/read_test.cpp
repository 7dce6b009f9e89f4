/*
 * Holds the JSON reader to its contract by feeding it literal documents and comparing what comes
 * back, with refusals compared word for word, so rewording a message in the reader means changing
 * the tables here too. Small helpers turn a parse or a decode into a plain string or struct, and
 * most tests loop over a table of inputs and expected outcomes through them. The same flaws are
 * also sent through the piecewise check, whose answer has to equal that of the whole-text parse.
 * Values, lists and member sets are views into a Document, and a path points at its parent, so the
 * tests keep both in named locals for as long as anything derived from them is used.
 */
#include "adapter/json/read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace rvane::json {
namespace {

// For tests whose text has to parse. The failure is recorded with ADD_FAILURE because the fatal
// gtest macros return without a value and so cannot stand in a function that returns one. A
// Document can be moved but not copied, hence the move out of the result. The caller has to keep
// the returned Document in a variable while it uses values read from it.
Document parsed(std::string text) {
  fault::Result<Document> doc = Document::Parse(std::move(text));
  if (!doc.ok()) ADD_FAILURE() << doc.error().Text();
  return std::move(doc).value();
}

// Reduces a parse to one string that a table can compare. An accepted text gives "(read)", which
// is no refusal's wording, so a case that should have failed shows up as a mismatch. Every refusal
// that passes through here is also checked to be of the CONFIG kind, so the tables need not repeat
// that.
std::string refusal(std::string text) {
  fault::Result<Document> doc = Document::Parse(std::move(text));
  if (doc.ok()) return "(read)";
  EXPECT_EQ(fault::KindOf(doc.error()), fault::Kind::kConfig);
  return doc.error().Text();
}

TEST(ReaderTest, ReadsOneDocumentOfAnyKind) {
  // The last text holds the limits of the accepted numbers: the largest unsigned and the smallest
  // signed 64-bit whole numbers, and the largest double. 1e-400 is too small for a double and is
  // still accepted, whereas 1e400 is refused in the next test.
  const char* const texts[] = {
      "{}",
      "[]",
      "0",
      "-1.5e3",
      "\"x\"",
      "true",
      "false",
      "null",
      " \t\r\n{\"a\": [1, {\"b\": null}]} \n\t",
      "\xEF\xBB\xBF{\"a\":1}",  // a byte order mark is passed over
      "[18446744073709551615, -9223372036854775808, 1e-400, 1.7976931348623157e308]",
  };
  for (const char* text : texts) {
    // The streamed part runs only when the expectation fails, so the second parse for the message
    // costs nothing on success.
    EXPECT_TRUE(Document::Parse(text).ok()) << text << ": " << refusal(text);
  }
}

TEST(ReaderTest, RefusesWithTheFirstFlawAndWhereItStands) {
  struct Case {
    std::string text, error;
  };
  // Columns count characters, not bytes: in the case with é followed by 0xFF, the bracket, the
  // quote and é take columns 1 to 3, so the bad byte is at 4 although it is the fifth byte. A
  // leading byte order mark takes no column, so a second one is reported at column 1. A document
  // cut short is reported one column past its last character: the six characters of {"a":1 give
  // column 7, together with the place where the unfinished object, list or text opened.
  const Case cases[] = {
      {"", "the document is empty"},
      {" \n\t ", "the document is empty"},
      {"{\"a\":1",
       "not valid JSON at line 1, column 7: the document ends inside the object that opens at line 1, column 1"},
      {"[\n  [1,\n   2",
       "not valid JSON at line 3, column 5: the document ends inside the list that opens at line 2, column 3"},
      {"{\"a\":\"bc",
       "not valid JSON at line 1, column 9: the document ends inside the text that opens at line 1, column 6"},
      {"{\"a\":",
       "not valid JSON at line 1, column 6: the document ends inside the object that opens at line 1, column 1"},
      {" ", "the document is empty"},
      {"-", "not valid JSON at line 1, column 1: the number \"-\" is not written as JSON writes numbers"},
      {"[1,]", "not valid JSON at line 1, column 4: a value is due, and \"]\" cannot begin one"},
      {"{\"a\":1,}",
       "not valid JSON at line 1, column 8: a member name in double quotes is due, and \"}\" stands there"},
      {"{a:1}", "not valid JSON at line 1, column 2: a member name in double quotes is due, and \"a\" stands there"},
      {"{\"a\" 1}", "not valid JSON at line 1, column 6: a \":\" is due after the member name, and \"1\" stands there"},
      {"[1 2]",
       "not valid JSON at line 1, column 4: a \",\" or \"]\" is due after a list element, and \"2\" stands there"},
      {"{\"a\":1 \"b\":2}",
       "not valid JSON at line 1, column 8: a \",\" or \"}\" is due after a member, and \"\\\"\" stands there"},
      {"[tru]", "not valid JSON at line 1, column 2: a value is due, and \"tru\" is not one"},
      {"NaN", "not valid JSON at line 1, column 1: a value is due, and \"NaN\" is not one"},
      {"[01]", "not valid JSON at line 1, column 2: the number \"01\" is not written as JSON writes numbers"},
      {"[1.]", "not valid JSON at line 1, column 2: the number \"1.\" is not written as JSON writes numbers"},
      {"[-]", "not valid JSON at line 1, column 2: the number \"-\" is not written as JSON writes numbers"},
      {"[.5]", "not valid JSON at line 1, column 2: a value is due, and \".\" cannot begin one"},
      {"[1e400]",
       "not valid JSON at line 1, column 2: the number 1e400 is too large for a 64-bit floating point number"},
      {"[18446744073709551616]",
       "not valid JSON at line 1, column 2: the whole number 18446744073709551616 is out of range: whole numbers run "
       "from -9223372036854775808 to 18446744073709551615"},
      {"[-9223372036854775809]",
       "not valid JSON at line 1, column 2: the whole number -9223372036854775809 is out of range: whole numbers run "
       "from -9223372036854775808 to 18446744073709551615"},
      {"[\"a\x01\"]",
       "not valid JSON at line 1, column 4: the control character U+0001 stands in a text without an escape"},
      {"[\"tab\there\"]",
       "not valid JSON at line 1, column 6: the control character U+0009 stands in a text without an escape"},
      {"[\"\\x\"]", "not valid JSON at line 1, column 3: the escape \"\\x\" is not one JSON knows"},
      {"[\"\\u12g4\"]",
       "not valid JSON at line 1, column 3: the escape \"\\u\" is not followed by four hexadecimal digits"},
      {"[\"\\ud800\"]",
       "not valid JSON at line 1, column 3: the escape \"\\ud800\" is the first half of a surrogate pair without the "
       "second"},
      {"[\"\\ud800\\u0041\"]",
       "not valid JSON at line 1, column 3: the escape \"\\ud800\" is the first half of a surrogate pair without the "
       "second"},
      {"[\"\\udc00\"]",
       "not valid JSON at line 1, column 3: the escape \"\\udc00\" is the second half of a surrogate pair without the "
       "first"},
      {"[\"\xC3\xA9\xff\"]", "not valid JSON at line 1, column 4: the byte 0xFF is not part of well-formed UTF-8"},
      {"[\"\xed\xa0\x80\"]", "not valid JSON at line 1, column 3: the byte 0xED is not part of well-formed UTF-8"},
      {"\xff", "not valid JSON at line 1, column 1: the byte 0xFF is not part of well-formed UTF-8"},
      {"[1\x80]",
       "not valid JSON at line 1, column 3: a \",\" or \"]\" is due after a list element, and the byte 0x80 "
       "stands there"},
      {"[\"\xC3\xA9\xC3\xA9\", @]", "not valid JSON at line 1, column 8: a value is due, and \"@\" cannot begin one"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF{}",
       "not valid JSON at line 1, column 1: a value is due, and \"\uFEFF\" cannot begin one"},
  };
  for (const Case& c : cases) {
    // Only this comparison uses the table's wording. The variants below move the flaw or put
    // another before it, so their expected text comes from parsing the same variant whole.
    EXPECT_EQ(refusal(c.text), c.error) << testing::PrintToString(c.text);
    // Read a piece at a time, the text is refused the same way, long lines and lines of many
    // characters in the pieces' way included.
    for (const std::string& text : {c.text, std::string(70000, ' ') + "\n" + std::string(9000, 'x') + c.text,
                                    "\n\n" + c.text, std::string(40000, '\n') + c.text}) {
      // Pieces of one byte split every escape, word and multi-byte character. 70001 is the length
      // of the 70000 spaces with their newline, so where the buffer has that much room the second
      // piece starts exactly at the first x.
      for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{70001}}) {
        // Declared inside the loop so that each piece size reads the text from its beginning.
        std::size_t at = 0;
        // Plays the part of a file: it copies the next bytes, limited by both the piece size and
        // the room offered, and moves on by what it copied. At the end the position equals the
        // text's length, for which substr gives an empty view, so the call returns 0 and that
        // signals the end.
        const auto more = [&](std::span<char> into) -> fault::Result<std::size_t> {
          const std::string_view next = std::string_view(text).substr(at, std::min(piece, into.size()));
          std::copy(next.begin(), next.end(), into.begin());
          at += next.size();
          return next.size();
        };
        const fault::Result<std::optional<fault::Error>> streamed = Refusal(more);
        // Two separate questions: the result fails only when reading the pieces fails, which this
        // source does not do, while the flaw in the text is the optional inside it.
        ASSERT_TRUE(streamed.ok());
        ASSERT_TRUE(streamed->has_value()) << testing::PrintToString(text);
        EXPECT_EQ((*streamed)->Text(), refusal(text)) << testing::PrintToString(text) << " in pieces of " << piece;
      }
    }
  }
  // A whole document read a piece at a time has no flaw, however long its texts.
  for (const std::string& text : {std::string("{\"a\": [1, 2.5e3, null, true]}"),
                                  "[\"" + std::string(200000, 'y') + "\xC3\xA9\", {}]", std::string("\xEF\xBB\xBF 7 ")}) {
    std::size_t at = 0;
    const auto more = [&](std::span<char> into) -> fault::Result<std::size_t> {
      // The template argument is spelled out because the literal 5 is an int and the buffer's size
      // is not, and std::min cannot deduce one type from two. At five bytes a call, the text of
      // 200000 letters is spread over some 40000 pieces, so one text has to be followed across
      // many of them.
      const std::string_view next = std::string_view(text).substr(at, std::min<std::size_t>(5, into.size()));
      std::copy(next.begin(), next.end(), into.begin());
      at += next.size();
      return next.size();
    };
    const fault::Result<std::optional<fault::Error>> streamed = Refusal(more);
    ASSERT_TRUE(streamed.ok());
    // The message dereferences the optional, which is sound because it is built only when the
    // expectation has failed and an error is therefore present.
    EXPECT_FALSE(streamed->has_value()) << (*streamed)->Text();
  }
}

TEST(ReaderTest, AnythingButWhiteSpaceAfterTheFirstValueIsASecondDocument) {
  // The length 3 keeps the NUL byte in the string, which would otherwise end at the brace. NUL and
  // form feed are not white space in JSON, so even these single bytes count as a second document,
  // as do a stray comma and a closing bracket.
  const std::string texts[] = {
      "{}{}", "{} 1", "1 2", "[1] x", "{} ]", "\"a\"\"b\"", "{}\n{}\n", "null,", std::string("{}\0", 3), "{}\f"};
  for (const std::string& text : texts) {
    fault::Result<Document> doc = Document::Parse(text);
    ASSERT_FALSE(doc.ok()) << text;
    EXPECT_EQ(doc.error().Text(), "there is more than one document in the file") << text;
    EXPECT_TRUE(fault::Carries(doc.error(), kErrTrailing)) << text;
    EXPECT_EQ(fault::KindOf(doc.error()), fault::Kind::kConfig);
  }
  // A broken first document is its own failure, not a second document.
  fault::Result<Document> broken = Document::Parse("{\"a\":}{}");
  ASSERT_FALSE(broken.ok());
  EXPECT_FALSE(fault::Carries(broken.error(), kErrTrailing));
}

// Wraps the innermost value in the given number of lists or of one-member objects: two levels of
// objects around 1 give {"a":{"a":1}}. The closings need no reversing because all of them are the
// same character.
std::string nested(std::size_t levels, std::string_view innermost, bool objects) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += objects ? "{\"a\":" : "[";
  text += innermost;
  for (std::size_t i = 0; i < levels; ++i) text += objects ? "}" : "]";
  return text;
}

TEST(ReaderTest, NestingIsBoundedAt512Levels) {
  struct Case {
    std::size_t levels;
    std::string_view innermost;
    bool objects, refused;
  };
  // Levels count every object and list around the innermost value, the empty ones too.
  const Case cases[] = {
      {511, "1", false, false},  {512, "1", false, false}, {513, "1", false, true},
      {511, "[]", false, false}, {512, "[]", false, true}, {511, "{}", true, false},
      {512, "1", true, false},   {512, "{}", true, true},  {513, "1", true, true},
  };
  // The limit is tested from both sides: 512 lists around 1 nest 512 levels and are read, while
  // 512 lists around [] nest 513 and are refused.
  for (const Case& c : cases) {
    const std::string text = nested(c.levels, c.innermost, c.objects);
    fault::Result<Document> doc = Document::Parse(text);
    SCOPED_TRACE(std::to_string(c.levels) + (c.objects ? " objects around " : " lists around ") +
                 std::string(c.innermost));
    EXPECT_EQ(!doc.ok(), c.refused);
    if (!doc.ok()) {
      EXPECT_EQ(doc.error().Text(), "the document nests deeper than 512 levels");
      EXPECT_TRUE(fault::Carries(doc.error(), kErrTooDeep));
      EXPECT_EQ(fault::KindOf(doc.error()), fault::Kind::kConfig);
    }
  }
  // Brackets inside texts are not nesting.
  EXPECT_TRUE(Document::Parse("[\"" + std::string(2000, '[') + "\\\"{{{\"]").ok());
}

TEST(ReaderTest, AHostileDeepDocumentIsRefusedByItsDepth) {
  // This text has two flaws, its depth and its missing end, and the depth has to be the one
  // reported.
  std::string text(48u << 20, '[');  // 48 MiB of openings
  fault::Result<Document> doc = Document::Parse(std::move(text));
  ASSERT_FALSE(doc.ok());
  EXPECT_EQ(doc.error().Text(), "the document nests deeper than 512 levels");
  // Unclosed, but shallow enough for the parser: refused for its end.
  EXPECT_EQ(refusal(std::string(500, '[')),
            "not valid JSON at line 1, column 501: the document ends inside the list that opens at line 1, column 500");
}

TEST(ReaderTest, TextsAreUnescaped) {
  // A raw string, so the backslashes reach the parser as written and the unescaping is the
  // reader's work, not the compiler's. The two surrogate escapes have to join into the single
  // character U+1F600.
  Document doc = parsed(R"(["\u00e9\"\\\/\b\f\n\r\t", "\ud83d\ude00", "\u0000", "é<&>"])");
  auto list = doc.Root().AsList(Path());
  ASSERT_TRUE(list.ok());
  std::vector<std::string> texts;
  const Path at;
  for (const Value v : *list) texts.emplace_back(*v.Text(at));
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "\u00e9\"\\/\b\f\n\r\t");
  EXPECT_EQ(texts[1], "\U0001F600");
  // Given with its length, since a plain literal would stop at the NUL and compare as an empty
  // string. The unescaped text has to be one byte long.
  EXPECT_EQ(texts[2], std::string("\0", 1));
  EXPECT_EQ(texts[3], "é<&>");
}

TEST(ReaderTest, TypedReadsSayWhatWasFoundWhereSomethingElseWasDue) {
  Document doc = parsed(R"({"rows": [{"verdict": 3, "row": 1.5, "n": 1.0, "big": 9223372036854775808,
                         "neg": -2, "nul": null, "list": [], "obj": {}, "t": true, "s": "x"}]})");
  const Path top;
  // Each step of the path is a named variable because a path keeps a pointer to its parent, and
  // the header deletes these calls on temporaries.
  const Path rows = top.Member("rows");
  const Path first = rows.Index(0);
  // An iterator standing at the first member, "rows", rather than the object itself. It holds its
  // own handle, so the temporary Object it came from need not stay.
  auto object = doc.Root().AsObject(top)->begin();
  auto row = *(*(*object).value.AsList(rows)).begin();
  auto members = row.AsObject(first);
  ASSERT_TRUE(members.ok());
  // Lets the table name members by text. Lookups use at(), so a misspelt name in a case throws
  // instead of quietly adding an entry.
  std::map<std::string, Value> by;
  for (const Member m : *members) by.emplace(std::string(m.name), m.value);
  // The path keeps only a view of the name, which is enough here because the names passed in are
  // literals from the table.
  const auto at = [&](const char* name) { return first.Member(name); };

  enum Read { kText, kInt, kUInt, kBool, kNumber, kObject, kList };
  // Generic because each typed read returns a different Result type. An empty string stands for a
  // successful read, which is how the table marks one.
  const auto failure = [](const auto& result) { return result.ok() ? std::string() : result.error().Text(); };
  const auto read = [&](Read how, const Value& v, const Path& p) {
    switch (how) {
      case kText:
        return failure(v.Text(p));
      case kInt:
        return failure(v.Int(p));
      case kUInt:
        return failure(v.UInt(p));
      case kBool:
        return failure(v.Bool(p));
      case kNumber:
        return failure(v.Number(p));
      case kObject:
        return failure(v.AsObject(p));
      case kList:
        return failure(v.AsList(p));
    }
    // Reached only for a value outside the enumerators. The string matches no expected text, so
    // such a case would fail.
    return std::string("?");
  };
  struct Case {
    const char* member;
    Read how;
    std::string error;  // empty: read
  };
  // "big" is one more than the largest signed 64-bit number, so it fails as Int and reads as UInt.
  // "n" is refused as a whole number although 1.0 has no fractional part, because the way it is
  // written decides.
  const Case cases[] = {
      {"verdict", kText, "rows[0].verdict is a number where text is due"},
      {"row", kInt, "rows[0].row is the decimal 1.5 where a whole number is due"},
      {"n", kInt, "rows[0].n is the decimal 1.0 where a whole number is due"},
      {"big", kInt, "rows[0].big is 9223372036854775808 where a whole number up to 9223372036854775807 is due"},
      {"big", kUInt, ""},
      {"neg", kUInt, "rows[0].neg is -2 where a whole number of 0 or more is due"},
      {"neg", kInt, ""},
      {"nul", kText, "rows[0].nul is null where text is due"},
      {"list", kObject, "rows[0].list is a list where an object is due"},
      {"obj", kList, "rows[0].obj is an object where a list is due"},
      {"t", kInt, "rows[0].t is true or false where a whole number is due"},
      {"s", kBool, "rows[0].s is text where true or false is due"},
      {"s", kNumber, "rows[0].s is text where a number is due"},
      {"row", kNumber, ""},
      {"t", kBool, ""},
      {"s", kText, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.how, by.at(c.member), at(c.member)), c.error) << c.member;
  }
  fault::Result<List> notList = doc.Root().AsList(top);
  ASSERT_FALSE(notList.ok());
  EXPECT_EQ(notList.error().Text(), "the document is an object where a list is due");
  EXPECT_EQ(fault::KindOf(notList.error()), fault::Kind::kConfig);
}

TEST(ReaderTest, PathsQuoteNamesThatAreNotPlain) {
  const Path top;
  const Path stored = top.Member("stored");
  const Path odd = stored.Member("first name");
  const Path deeper = odd.Index(3);
  // Covers the joins between steps: a plain name takes a dot only after another step, while an
  // index or a quoted name follows directly in brackets. A quote inside a name is escaped so that
  // the path still reads unambiguously.
  const Path quote = deeper.Member("a\"b");
  EXPECT_EQ(top.Subject(), "the document");
  EXPECT_EQ(stored.Text(), "stored");
  EXPECT_EQ(odd.Text(), "stored[\"first name\"]");
  EXPECT_EQ(quote.Text(), "stored[\"first name\"][3][\"a\\\"b\"]");
  const Path atTop = top.Index(2);
  EXPECT_EQ(atTop.Text(), "[2]");
}

TEST(ReaderTest, ListsAndObjectsKeepTheDocumentOrder) {
  // "b" stands twice and "B" once more beside it. An Object lists all four members as written,
  // since sorting out repeats is left to Members.
  Document doc = parsed(R"({"b": [3, 1, 2], "a": {}, "B": null, "b": 0})");
  const Path top;
  auto object = doc.Root().AsObject(top);
  ASSERT_TRUE(object.ok());
  EXPECT_EQ(object->size(), 4u);
  std::string names;
  for (const Member m : *object) names += std::string(m.name) + ",";
  EXPECT_EQ(names, "b,a,B,b,");
  auto list = (*object->begin()).value.AsList(top);
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(list->size(), 3u);
  std::string numbers;
  // Digits are joined without a separator, so "312" shows that the elements come in document order
  // and not sorted.
  for (const Value v : *list) numbers += std::to_string(*v.Int(top));
  EXPECT_EQ(numbers, "312");
}

TEST(ReaderTest, EqualFoldIgnoresLetterCase) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  // Equal names may differ in length: the long s takes two bytes and the Kelvin sign three, where
  // s and k take one, so comparing byte lengths first would be wrong. The last two pairs, and "_"
  // with 0x7F, differ only in the bit 0x20 that separates upper from lower case ASCII letters, so
  // ignoring that bit for every byte would wrongly equate them.
  const Case cases[] = {
      {"spec_version", "spec_version", true},
      {"spec_version", "SPEC_VERSION", true},
      {"Spec_Version", "sPEC_vERSION", true},
      {"spec_version", "spec-version", false},
      {"spec_version", "spec_versio", false},
      {"", "", true},
      {"row", "rows", false},
      {"\u017fort", "sort", true},  // LATIN SMALL LETTER LONG S folds to s
      {"\u212aey", "key", true},    // KELVIN SIGN folds to k
      {"\u00c9t\u00e9", "\u00e9T\u00c9", true},
      {"\u0391\u03a3", "\u03b1\u03c3", true},  // Greek
      {"\u00df", "ss", false},                 // only simple folding: ß does not become ss
      {"_", "\x7f", false},
      {"@", "`", false},  // the neighbours of A and Z are not letters
      {"[", "{", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualFold(c.a, c.b), c.same) << c.a << " / " << c.b;
    // Asked in both orders because the long or non-ASCII spelling may be on either side.
    EXPECT_EQ(EqualFold(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

// The enumerators are indexes into kRowNames, so the two have to keep the same order: kVerdict is
// 2 and picks "verdict". Adding or moving a name means changing both.
enum { kEntity, kRow, kVerdict, kStored };
constexpr std::array<std::string_view, 4> kRowNames = {"entity", "row", "verdict", "stored"};

// What decode found, in a form that outlives the document. The starting values "unset" and -1
// occur in no test document, so a field that was left alone can be told from one that was written,
// even with an empty text or a zero.
struct Decoded {
  std::string error;
  std::string entity = "unset";
  std::int64_t row = -1;
  std::string verdict = "unset";
  bool storedRaw = false;
};

// Runs the whole path a record reader takes: parse, sort the members out, then read each field.
// The first failure ends up in error, whichever stage it comes from. The texts are read into
// std::string fields because the document ends when this function returns.
Decoded decode(const std::string& text, Unknown unknown) {
  Decoded out;
  fault::Result<Document> doc = Document::Parse(text);
  if (!doc.ok()) {
    out.error = doc.error().Text();
    return out;
  }
  const Path top;
  auto members = Members::Of(doc->Root(), kRowNames, unknown, top);
  if (!members.ok()) {
    EXPECT_EQ(fault::KindOf(members.error()), fault::Kind::kConfig);
    out.error = members.error().Text();
    return out;
  }
  // All three reads run, in this order, before the loop looks at the first status, so a failed
  // read does not stop the later fields from being filled. Only the earliest failure is kept.
  for (fault::Status read :
       {members->Text(kEntity, out.entity), members->Int(kRow, out.row), members->Text(kVerdict, out.verdict)}) {
    if (!read.ok() && out.error.empty()) out.error = read.error().Text();
  }
  out.storedRaw = members->Raw(kStored).has_value();
  // Checked for every document decoded here: Has and Get have to agree, on a null as well as on a
  // missing member.
  EXPECT_EQ(members->Has(kStored), members->Get(kStored).has_value());
  return out;
}

TEST(MembersTest, MatchesNamesWithoutRegardToCase) {
  const Decoded d = decode(R"({"ENTITY": "orders", "Row": 4, "verdict": "accepted"})", Unknown::kRefuse);
  EXPECT_EQ(d.error, "");
  EXPECT_EQ(d.entity, "orders");
  EXPECT_EQ(d.row, 4);
  EXPECT_EQ(d.verdict, "accepted");
  EXPECT_FALSE(d.storedRaw);
}

TEST(MembersTest, MissingAndNullLeaveTheFieldAsItWas) {
  // Three situations in one document: "entity" is given as null, "row" is missing, and "stored" is
  // null but looked at through Raw.
  const Decoded d = decode(R"({"entity": null, "stored": null})", Unknown::kRefuse);
  EXPECT_EQ(d.error, "");
  EXPECT_EQ(d.entity, "unset");
  EXPECT_EQ(d.row, -1);
  EXPECT_TRUE(d.storedRaw) << "Raw sees a null that Get passes over";
}

TEST(MembersTest, Refusals) {
  struct Case {
    std::string text;
    Unknown unknown;
    std::string error;
  };
  // A known name given twice is refused even when unknown names are passed over. The message
  // quotes both spellings only when they differ. Errors about a member's type use the reader's
  // spelling, so "Verdict" is reported as verdict, while an unknown name is shown as the document
  // has it, with its newline escaped.
  const Case cases[] = {
      {R"({"row": 1, "comment": "x"})", Unknown::kRefuse,
       "the document has the member \"comment\", which this build does not know"},
      {R"({"row": 1, "comment": "x"})", Unknown::kIgnore, ""},
      {R"({"row": 1, "row": 2})", Unknown::kIgnore, "the document gives the member \"row\" twice"},
      {R"({"row": 1, "ROW": 2})", Unknown::kRefuse,
       "the document gives the member \"row\" twice, as \"row\" and \"ROW\""},
      {R"({"x": 1, "x": 2})", Unknown::kIgnore, ""},  // repeats of names it passes over do not matter
      {R"({"row": "4"})", Unknown::kRefuse, "row is text where a whole number is due"},
      {R"({"Verdict": 1})", Unknown::kRefuse, "verdict is a number where text is due"},
      {R"([])", Unknown::kRefuse, "the document is a list where an object is due"},
      {R"({"a\nb": 1})", Unknown::kRefuse, "the document has the member \"a\\nb\", which this build does not know"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.text, c.unknown).error, c.error) << c.text;
  }
}

// A name matches only a name of the same bytes: one of every length up to beyond sixteen, and
// each byte of it changed in turn to one no folding equates it with.
TEST(MembersTest, TellsNamesApartByEveryByte) {
  const Path top;
  for (std::size_t n = 1; n <= 20; ++n) {
    std::string name;
    // Letters from a onwards, so a length of 3 gives "abc". No letter repeats within the 20
    // positions, so no two bytes of a name are alike.
    for (std::size_t i = 0; i < n; ++i) name += static_cast<char>('a' + i % 26);
    // The table holds a view of name, which therefore has to stay unchanged for the rest of this
    // round; the altered spellings are made in a copy.
    const std::array<std::string_view, 1> known = {name};
    fault::Result<Document> same = Document::Parse("{\"" + name + "\": 1}");
    ASSERT_TRUE(same.ok());
    fault::Result<Members> matched = Members::Of(same->Root(), known, Unknown::kRefuse, top);
    ASSERT_TRUE(matched.ok()) << name;
    EXPECT_TRUE(matched->Has(0)) << name;
    // For "abc" this tries "0bc", "a0c" and "ab0". Over all lengths that makes 210 names, each of
    // which has to be refused as unknown.
    for (std::size_t at = 0; at < n; ++at) {
      std::string other = name;
      other[at] = '0';
      fault::Result<Document> doc = Document::Parse("{\"" + other + "\": 1}");
      ASSERT_TRUE(doc.ok());
      fault::Result<Members> members = Members::Of(doc->Root(), known, Unknown::kRefuse, top);
      ASSERT_FALSE(members.ok()) << other;
      EXPECT_EQ(members.error().Text(), "the document has the member \"" + other + "\", which this build does not know");
    }
  }
}

TEST(MembersTest, PathsOfNestedMembers) {
  Document doc = parsed(R"({"rows": [{"row": 1}, {"row": 2, "extra": true}]})");
  constexpr std::array<std::string_view, 1> kTop = {"rows"};
  constexpr std::array<std::string_view, 1> kRow = {"row"};
  const Path top;
  auto members = Members::Of(doc.Root(), kTop, Unknown::kRefuse, top);
  ASSERT_TRUE(members.ok());
  // The path points into members, which has to stay in place while rows and the paths made from it
  // are used.
  const Path rows = members->At(0);
  auto list = members->Get(0)->AsList(rows);
  ASSERT_TRUE(list.ok());
  std::size_t i = 0;
  std::string error;
  for (const Value v : *list) {
    // Named and local to the round, so it is still there when Of builds its message from it. The
    // index moves on here, before the row is checked, so that it stays in step with the list.
    const Path at = rows.Index(i++);
    auto row = Members::Of(v, kRow, Unknown::kRefuse, at);
    if (!row.ok()) {
      error = row.error().Text();
      break;
    }
  }
  // The first row passes and the second, at index 1, is refused. Had neither been refused, error
  // would still be empty and this would fail.
  EXPECT_EQ(error, "rows[1] has the member \"extra\", which this build does not know");
}

}  // namespace
}  // namespace rvane::json
