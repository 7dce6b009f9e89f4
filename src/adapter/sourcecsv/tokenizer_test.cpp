#include "adapter/sourcecsv/tokenizer.h"

#include <cerrno>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "adapter/sourcecsv/testing.h"
#include "testkit/fake_reader.h"

namespace rvane::sourcecsv {
namespace {

using testing::Rows;

// Every record of the bytes, and the failure that ended them (Fault::kNone at a clean end).
struct Tokens {
  Rows rows;
  Failure failure;
  bool bom = false;
  std::vector<bool> emptyLines;                     // per record
  std::vector<std::vector<std::size_t>> quotedEmpty;  // per record
};

class TokenizerTest : public ::testing::Test {
 protected:
  Tokens Tokenize(const std::string& bytes, std::string_view delimiter = ",") {
    testkit::BytesFile file(bytes);
    Tokens out;
    Tokenizer pass(file, delimiter);
    std::vector<std::string> fields;
    std::size_t count = 0;
    for (;;) {
      const Tokenizer::Got got = pass.Next(fields, 100, count);
      if (got != Tokenizer::Got::kRecord) break;
      EXPECT_EQ(fields.size(), count);
      out.rows.push_back(fields);
      out.emptyLines.push_back(pass.EmptyLine());
      out.quotedEmpty.push_back(pass.QuotedEmpty());
    }
    out.failure = pass.failure();
    out.bom = pass.HadByteOrderMark();
    return out;
  }
};

TEST_F(TokenizerTest, ReadsRecords) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string delimiter;
    Rows rows;
  };
  const Case cases[] = {
      {"line feeds", "a,b\n1,2\n", ",", {{"a", "b"}, {"1", "2"}}},
      {"carriage returns and line feeds alike", "a,b\r\n1,2\r\n", ",", {{"a", "b"}, {"1", "2"}}},
      {"no final line break", "a,b\n1,2", ",", {{"a", "b"}, {"1", "2"}}},
      {"empty fields", ",\n,x,\n", ",", {{"", ""}, {"", "x", ""}}},
      {"empty lines are records", "v\n\na\n\r\n\n", ",", {{"v"}, {""}, {"a"}, {""}, {""}}},
      {"nothing at all", "", ",", {}},
      {"doubled quotes", "\"a\"\"b\",\"\"\"\",\"\"\n", ",", {{"a\"b", "\"", ""}}},
      {"line breaks inside quotes kept as written", "\"a\nb\",\"c\r\nd\",\"e\rf\"\r\n", ",",
       {{"a\nb", "c\r\nd", "e\rf"}}},
      {"delimiter inside quotes", "\"a,b\",c\n", ",", {{"a,b", "c"}}},
      {"blanks kept", " a , b \n", ",", {{" a ", " b "}}},
      {"two-byte delimiter", "a§b§\"c§d\"\n1§2§3\n", "§", {{"a", "b", "c§d"}, {"1", "2", "3"}}},
      {"three-byte delimiter beside its near neighbours", "a→b←c↑d→\"e→\"\n", "→", {{"a", "b←c↑d", "e→"}}},
      {"tab", "a\tb\n\"c\td\"\te\n", "\t", {{"a", "b"}, {"c\td", "e"}}},
      {"non-ASCII text", "zażółć,日本語,🦊\n", ",", {{"zażółć", "日本語", "🦊"}}},
      {"byte order mark before a quoted name", "\xEF\xBB\xBF\"id\",\"name\"\n1,2\n", ",", {{"id", "name"}, {"1", "2"}}},
  };
  for (const Case& c : cases) {
    const Tokens got = Tokenize(c.bytes, c.delimiter);
    EXPECT_EQ(got.failure.fault, Fault::kNone) << c.what;
    EXPECT_EQ(got.rows, c.rows) << c.what;
  }
}

TEST_F(TokenizerTest, TellsTheByteOrderMark) {
  EXPECT_TRUE(Tokenize("\xEF\xBB\xBFid\n1\n").bom);
  EXPECT_FALSE(Tokenize("id\n1\n").bom);
  // Only at the very start: later it is text like any other.
  const Tokens inside = Tokenize("id\n\xEF\xBB\xBF" "1\n");
  EXPECT_FALSE(inside.bom);
  EXPECT_EQ(inside.rows, (Rows{{"id"}, {"\xEF\xBB\xBF" "1"}}));
  // Right inside the quotation mark that opens the first field, as some programs write it.
  const Tokens quoted = Tokenize("\"\xEF\xBB\xBF" "id\",b\n");
  EXPECT_TRUE(quoted.bom);
  EXPECT_EQ(quoted.rows, (Rows{{"id", "b"}}));
  // Inside a later quote it is text again.
  const Tokens later = Tokenize("a,\"\xEF\xBB\xBF" "b\"\n\"\xEF\xBB\xBF" "c\"\n");
  EXPECT_FALSE(later.bom);
  EXPECT_EQ(later.rows, (Rows{{"a", "\xEF\xBB\xBF" "b"}, {"\xEF\xBB\xBF" "c"}}));
}

TEST_F(TokenizerTest, MarksEmptyLinesAndQuotedEmptyFields) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<bool> emptyLines;
    std::vector<std::vector<std::size_t>> quotedEmpty;
  };
  const Case cases[] = {
      {"empty lines, LF and CRLF", "a\n\n\r\nb\n", {false, true, true, false}, {{}, {}, {}, {}}},
      {"a quoted empty field is no empty line", "\"\"\n\"\",,\"\"\n", {false, false}, {{0}, {0, 2}}},
      {"at the end of the file", "a,\"\"", {false}, {{1}}},
      {"quoted, not empty", "\"x\",\"\"\"\"\n", {false}, {{}}},
      {"a blank line is not empty", " \n", {false}, {{}}},
      {"after a marked header", "\xEF\xBB\xBFh\n\n", {false, true}, {{}, {}}},
  };
  for (const Case& c : cases) {
    const Tokens got = Tokenize(c.bytes);
    EXPECT_EQ(got.failure.fault, Fault::kNone) << c.what;
    EXPECT_EQ(got.emptyLines, c.emptyLines) << c.what;
    EXPECT_EQ(got.quotedEmpty, c.quotedEmpty) << c.what;
  }
}

TEST_F(TokenizerTest, FindsFaultsWhereTheyAre) {
  struct Case {
    const char* what;
    std::string bytes;
    Fault fault;
    std::int64_t line, column;
    std::size_t rowsBefore;  // records given before the failure
  };
  const Case cases[] = {
      {"unclosed quote names where it opened", "a,b\n1,\"x\ny\n", Fault::kUnclosed, 2, 3, 1},
      {"bare quote", "a,b\n1,x\"y\n", Fault::kBareQuote, 2, 4, 1},
      {"text after a closing quote", "a,b\n1,\"x\"y\n", Fault::kBadQuote, 2, 6, 1},
      {"column counted in characters", "ą,\"x\"y\n", Fault::kBadQuote, 1, 6, 0},
      {"line after a line break inside quotes", "h\n\"a\nb\"c\n", Fault::kBadQuote, 3, 3, 1},
      {"lone carriage return", "a\rb\n", Fault::kLoneReturn, 1, 2, 0},
      {"carriage return at the end", "a\nb\r", Fault::kLoneReturn, 2, 2, 1},
      {"invalid byte", "a,b\nok,\xFF\n", Fault::kNotUtf8, 2, 4, 1},
      {"invalid byte after quoted lines", "h,i\n\"a\nb\",\xC3\x28\n", Fault::kNotUtf8, 3, 4, 1},
      {"sequence cut off by the end", "ab\xE2\x86", Fault::kNotUtf8, 1, 3, 0},
      {"encoded surrogate", "a\n\xED\xA0\x80\n", Fault::kNotUtf8, 2, 1, 1},
      {"Windows-1250 text", "id,name\n1,Za\xBF\xF3\xB3\xE6\n", Fault::kNotUtf8, 2, 5, 1},
      {"two marks", "\xEF\xBB\xBF\xEF\xBB\xBFid\n1\n", Fault::kSecondMark, 1, 1, 0},
      {"a mark, then a second one inside the quote", "\xEF\xBB\xBF\"\xEF\xBB\xBFid\"\n", Fault::kSecondMark, 1, 2, 0},
      {"two marks inside the quote", "\"\xEF\xBB\xBF\xEF\xBB\xBFid\"\n", Fault::kSecondMark, 1, 2, 0},
      {"a mark inside the quote is no column", "\"\xEF\xBB\xBFid\"x\n", Fault::kBadQuote, 1, 5, 0},
      {"nor on the next line", "\"\xEF\xBB\xBFi\nd\"x\n", Fault::kBadQuote, 2, 3, 0},
  };
  for (const Case& c : cases) {
    const Tokens got = Tokenize(c.bytes);
    EXPECT_EQ(got.failure.fault, c.fault) << c.what;
    EXPECT_EQ(got.failure.line, c.line) << c.what;
    EXPECT_EQ(got.failure.column, c.column) << c.what;
    EXPECT_EQ(got.rows.size(), c.rowsBefore) << c.what;
  }
  EXPECT_EQ(Tokenize("1,Za\xBF").failure.byte, 0xBF);
}

TEST_F(TokenizerTest, HoldsRecordsToTheLimit) {
  // The limit counts the record's line break: 1 MiB with it passes, one byte more does not,
  // and the failure names the line the record starts on.
  const std::string fits = std::string(kMaxRecordBytes - 1, 'x') + "\n";
  const Tokens exact = Tokenize("h\n" + fits + "y\n");
  EXPECT_EQ(exact.failure.fault, Fault::kNone);
  ASSERT_EQ(exact.rows.size(), 3u);
  EXPECT_EQ(exact.rows[1][0].size(), kMaxRecordBytes - 1);

  const Tokens over = Tokenize("h\nok\n" + std::string(kMaxRecordBytes, 'x') + "\n");
  EXPECT_EQ(over.failure.fault, Fault::kTooLong);
  EXPECT_EQ(over.failure.line, 3);

  // A quote left open near the top of a long file turns the rest into one record.
  std::string open = "h\n\"never closed\n";
  for (int i = 0; i < 100000; ++i) open += "row,of,text\n";
  const Tokens unclosed = Tokenize(open);
  EXPECT_EQ(unclosed.failure.fault, Fault::kTooLong);
  EXPECT_EQ(unclosed.failure.line, 2);
}

TEST_F(TokenizerTest, ReadsAcrossBufferEdges) {
  // Records of every length around the buffer's edge, with a three-byte delimiter, quoted
  // fields and CRLF, so that each of them is split between two reads somewhere.
  std::string bytes;
  Rows want;
  for (int i = 0; i < 60000; ++i) {
    const std::string a(static_cast<std::size_t>(i % 7), 'a'), b = "q\"" + std::to_string(i);
    bytes += a + "→\"" + "q\"\"" + std::to_string(i) + "\"→ż" + (i % 2 ? "\r\n" : "\n");
    want.push_back({a, b, "ż"});
  }
  const Tokens got = Tokenize(bytes, "→");
  EXPECT_EQ(got.failure.fault, Fault::kNone);
  EXPECT_EQ(got.rows, want);
}

TEST_F(TokenizerTest, MarksQuotedEmptyFieldsAcrossBufferEdges) {
  std::string bytes;
  std::vector<std::vector<std::size_t>> want;
  std::vector<bool> empty;
  for (int i = 0; i < 60000; ++i) {
    if (i % 5 == 4) {
      bytes += "\n";
      want.push_back({});
      empty.push_back(true);
      continue;
    }
    bytes += std::string(static_cast<std::size_t>(i % 11), 'a') + ",\"\"," + (i % 2 ? "\"\"" : "x") + "\n";
    want.push_back(i % 2 ? std::vector<std::size_t>{1, 2} : std::vector<std::size_t>{1});
    empty.push_back(false);
  }
  const Tokens got = Tokenize(bytes);
  EXPECT_EQ(got.failure.fault, Fault::kNone);
  EXPECT_EQ(got.quotedEmpty, want);
  EXPECT_EQ(got.emptyLines, empty);
}

// A record's line, without its line end, and whether a CSV writer with the same delimiter
// writes its fields back as exactly that line: a field is quoted there only when it holds a
// quotation mark, a line break or the whole delimiter, or is empty and was quoted, and a line
// of one empty field is written "".
TEST_F(TokenizerTest, TellsTheLineAndWhetherAWriterWritesItSo) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string delimiter;
    std::vector<std::pair<std::string, bool>> lines;  // per record
  };
  const Case cases[] = {
      {"plain fields, LF and CRLF", "a,b\n1, x \r\n,\n", ",", {{"a,b", true}, {"1, x ", true}, {",", true}}},
      {"quotes a writer puts there too", "\"a,b\",\"c\"\"d\",\"\"\n\"e\nf\",\"g\rh\"\n", ",",
       {{"\"a,b\",\"c\"\"d\",\"\"", true}, {"\"e\nf\",\"g\rh\"", true}}},
      {"quotes a writer leaves out", "\"a\",b\nc,\" d \"\n", ",", {{"\"a\",b", false}, {"c,\" d \"", false}}},
      {"the last record without a line end", "a\n\"x,y\"", ",", {{"a", true}, {"\"x,y\"", true}}},
      {"a line of one empty field", "v\n\n\"\"\r\n", ",", {{"v", true}, {"", false}, {"\"\"", true}}},
      {"the first byte of the delimiter alone is no reason to quote", "\"a\xE2\x86\x90" "b\"\xE2\x86\x92" "c\n",
       "\xE2\x86\x92", {{"\"a\xE2\x86\x90" "b\"\xE2\x86\x92" "c", false}}},
      {"the whole delimiter is", "\"a\xE2\x86\x92" "b\"\xE2\x86\x92" "c\n", "\xE2\x86\x92",
       {{"\"a\xE2\x86\x92" "b\"\xE2\x86\x92" "c", true}}},
      {"the mark inside the first quote is no part of the name", "\"\xEF\xBB\xBF" "id,x\",b\n1,2\n", ",",
       {{"\"\xEF\xBB\xBF" "id,x\",b", false}, {"1,2", true}}},
      {"after a mark before the header", "\xEF\xBB\xBF" "id\n1\n", ",", {{"id", true}, {"1", true}}},
  };
  for (const Case& c : cases) {
    testkit::BytesFile file(c.bytes);
    Tokenizer pass(file, c.delimiter);
    std::vector<std::string_view> fields;
    std::size_t count = 0;
    std::vector<std::pair<std::string, bool>> got;
    while (pass.Next(fields, 100, count) == Tokenizer::Got::kRecord) got.emplace_back(pass.Line(), pass.AsWritten());
    EXPECT_EQ(pass.failure().fault, Fault::kNone) << c.what;
    EXPECT_EQ(got, c.lines) << c.what;
  }
}

// A record with a line feed inside quotation marks takes several lines, which is what keeps a
// file from being read by NextLine; a carriage return alone inside them does not.
TEST_F(TokenizerTest, TellsALineFeedInsideQuotes) {
  testkit::BytesFile file("a,\"b\nc\"\n\"d\re\",f\n\"g\r\nh\"\n\"\",\"\n\"");
  Tokenizer pass(file, ",");
  std::vector<std::string_view> fields;
  std::size_t count = 0;
  std::vector<bool> got;
  while (pass.Next(fields, 100, count) == Tokenizer::Got::kRecord) got.push_back(pass.QuotedLineFeed());
  EXPECT_EQ(pass.failure().fault, Fault::kNone);
  EXPECT_EQ(got, (std::vector<bool>{true, false, true, true}));
}

// NextLine, over records that each take one line as a writer writes them, gives what Next gives
// of them: the same lines, line numbers, empty lines and failures, alone or mixed with Next as a
// damage run mixes them, across the buffer's edges and a read that fails.
TEST_F(TokenizerTest, NextLineFindsTheLinesNextFinds) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string delimiter;
    off_t failFrom = 0;  // reads from here on fail
  };
  std::string edges;  // records of every length around the buffer's edge, LF and CRLF
  for (int i = 0; i < 60000; ++i) {
    edges += std::string(static_cast<std::size_t>(i % 13), 'a') + "→\"q\"\"" + std::to_string(i) + "\"→ż" +
             (i % 2 ? "\r\n" : "\n");
  }
  const Case cases[] = {
      {"LF and CRLF", "a,b\n1,2\r\n3,\"x,y\"\n", ","},
      {"no final line break", "a,b\n1,2", ","},
      {"empty lines", "a,b\n\n1,2\n\r\n", ","},
      {"a quoted header over two lines", "\"a\nb\",c\n1,2\n", ","},
      {"a record at the limit", "h,i\n" + std::string(kMaxRecordBytes - 1, 'x') + "\n1,2\n", ","},
      {"a record too long", "a,b\nok,1\n" + std::string(kMaxRecordBytes, 'x') + "\n", ","},
      {"a byte that is not UTF-8", "a,b\n1,2\nx\xFFy,3\n", ","},
      {"a carriage return ending the file", "a,b\n1,2\r", ","},
      {"after a mark", "\xEF\xBB\xBF" "a,b\n1,2\n", ","},
      {"across the buffer's edges", edges, "→"},
      {"a read that fails", edges, "→", 300000},
  };
  struct Seen {
    std::vector<std::tuple<std::string, std::int64_t, bool, bool>> records;  // line, its number, empty, as written
    Failure failure;
  };
  // The header by Next, then each record by NextLine where lineAt says so.
  const auto read = [](const Case& c, auto lineAt) {
    testkit::BytesFile file(c.bytes, 1, c.failFrom, c.failFrom > 0 ? EIO : 0);
    Tokenizer pass(file, c.delimiter);
    std::vector<std::string_view> fields;
    std::size_t count = 0;
    Seen seen;
    for (std::size_t i = 0;; ++i) {
      const bool byLine = i > 0 && lineAt(i);
      if ((byLine ? pass.NextLine() : pass.Next(fields, 100, count)) != Tokenizer::Got::kRecord) break;
      seen.records.emplace_back(pass.Line(), pass.RecordLine(), pass.EmptyLine(), pass.AsWritten());
    }
    seen.failure = pass.failure();
    return seen;
  };
  for (const Case& c : cases) {
    const Seen want = read(c, [](std::size_t) { return false; });
    for (const auto& [how, lineAt] : std::initializer_list<std::pair<const char*, bool (*)(std::size_t)>>{
             {"every record by NextLine", [](std::size_t) { return true; }},
             {"every other", [](std::size_t i) { return i % 2 == 0; }},
             {"most", [](std::size_t i) { return i % 7 != 3; }}}) {
      const Seen got = read(c, lineAt);
      EXPECT_EQ(got.records, want.records) << c.what << ", " << how;
      EXPECT_EQ(got.failure.fault, want.failure.fault) << c.what << ", " << how;
      EXPECT_EQ(got.failure.line, want.failure.line) << c.what << ", " << how;
      EXPECT_EQ(got.failure.column, want.failure.column) << c.what << ", " << how;
      EXPECT_EQ(got.failure.byte, want.failure.byte) << c.what << ", " << how;
      EXPECT_EQ(got.failure.code, want.failure.code) << c.what << ", " << how;
    }
  }
}

// A plain record (one line ended by a line feed, no quotation mark) is split without the scan
// that reads every other record; both must read it alike. The same records ended by a carriage
// return and a line feed, which go through the scan, give the same fields and the same account
// of each record, and the fields are the line split at its commas: records of 1 to 40 fields
// of 0 to 70 bytes, across blocks of 64 bytes and the edges of the buffer, among empty lines and
// quoted records, with fewer fields kept than there are and more.
TEST_F(TokenizerTest, PlainRecordsAreReadAsTheScanReadsThem) {
  std::vector<std::string> lines;
  for (int i = 0; i < 9000; ++i) {
    std::string line;
    const int fields = 1 + (i * 7) % 40;
    for (int f = 0; f < fields; ++f) {
      if (f > 0) line += ',';
      const std::size_t length = static_cast<std::size_t>((i * 13 + f * 29) % 71);
      line += std::string(length, static_cast<char>('a' + f % 26));
      if (length % 5 == 1) line += "\xC5\xBC";  // a character beyond ASCII
    }
    if (i % 97 == 5) line.clear();                // an empty line
    if (i % 89 == 3) line = "\"q,\"\"\",x";          // quoted: read by the scan either way
    lines.push_back(line);
  }
  struct Seen {
    std::vector<std::tuple<std::vector<std::string>, std::size_t, std::string, std::int64_t, bool, bool>> records;
    Fault fault;
  };
  const auto read = [](const std::string& bytes, std::size_t keep) {
    testkit::BytesFile file(bytes);
    Tokenizer pass(file, ",");
    std::vector<std::string_view> fields;
    std::size_t count = 0;
    Seen seen;
    while (pass.Next(fields, keep, count) == Tokenizer::Got::kRecord) {
      seen.records.emplace_back(std::vector<std::string>(fields.begin(), fields.end()), count, pass.Line(),
                                pass.RecordLine(), pass.EmptyLine(), pass.AsWritten());
    }
    seen.fault = pass.failure().fault;
    return seen;
  };
  std::string fed, returned;
  for (const std::string& line : lines) {
    fed += line + "\n";
    returned += line + "\r\n";
  }
  for (const std::size_t keep : {std::size_t{3}, std::size_t{100}}) {
    const Seen plain = read(fed, keep);
    const Seen scanned = read(returned, keep);
    ASSERT_EQ(plain.fault, Fault::kNone);
    ASSERT_EQ(plain.records.size(), lines.size());
    EXPECT_EQ(plain.records, scanned.records) << keep;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].starts_with('"')) continue;
      std::vector<std::string> split;
      for (std::size_t from = 0;;) {
        const std::size_t comma = lines[i].find(',', from);
        split.push_back(lines[i].substr(from, comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
      const std::size_t count = split.size();
      if (split.size() > keep) split.resize(keep);
      ASSERT_EQ(std::get<0>(plain.records[i]), split) << "line " << i + 1;
      ASSERT_EQ(std::get<1>(plain.records[i]), count) << "line " << i + 1;
    }
  }
}

// Views of every kind of field (plain, quoted, unescaped) stay right when a record is split
// between two reads and when a long one makes the buffer grow, however the bytes move.
TEST_F(TokenizerTest, ViewsSurviveTheBufferMoving) {
  std::string bytes = "h1,h2,h3\n";
  Rows want{{"h1", "h2", "h3"}};
  for (int i = 0; i < 40000; ++i) {
    const std::string n = std::to_string(i);
    // Every 997th record is long enough to outgrow the buffer as it first is.
    const std::string wide = i % 997 == 0 ? std::string(300000 + static_cast<std::size_t>(i), 'w') : n;
    bytes += wide + ",\"q\"\"" + n + "\",\"p," + n + "\"\n";
    want.push_back({wide, "q\"" + n, "p," + n});
  }
  testkit::BytesFile file(bytes);
  Tokenizer pass(file, ",");
  std::vector<std::string_view> fields;
  std::size_t count = 0;
  Rows got;
  while (pass.Next(fields, 3, count) == Tokenizer::Got::kRecord) got.emplace_back(fields.begin(), fields.end());
  EXPECT_EQ(pass.failure().fault, Fault::kNone);
  EXPECT_EQ(got, want);
}

TEST_F(TokenizerTest, KeepsNoMoreFieldsThanAsked) {
  testkit::BytesFile file("a,b,c,d,e\n");
  Tokenizer pass(file, ",");
  std::vector<std::string> fields;
  std::size_t count = 0;
  ASSERT_EQ(pass.Next(fields, 2, count), Tokenizer::Got::kRecord);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(fields, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace rvane::sourcecsv
