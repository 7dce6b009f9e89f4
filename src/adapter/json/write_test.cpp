#include "adapter/json/write.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "adapter/json/sinks_test.h"
#include "fault/bug.h"

namespace rvane::json {
namespace {

std::string compact(std::string_view text, bool html = true) {
  StringSink sink;
  Writer w(sink, {.escapeHtml = html});
  EXPECT_TRUE(w.String(text).ok());
  EXPECT_TRUE(w.Flush().ok());
  return sink.Take();
}

TEST(WriterTest, EncodesTextsExactly) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain text 123", R"("plain text 123")"},
      {"a\"b\\c/d", R"("a\"b\\c/d")"},  // the slash stays as it is
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string_view("\0", 1), R"("\u0000")"},
      {"\x01\x0b\x1b\x1f", R"("\u0001\u000b\u001b\u001f")"},  // lower-case hex
      {"\x7f", "\"\x7f\""},                                   // DEL is not below U+0020
      {"<a href=\"x\">&amp;</a>", R"("\u003ca href=\"x\"\u003e\u0026amp;\u003c/a\u003e")"},
      {"\u00e9\u00df\u4e2d\U0001F600", "\"\u00e9\u00df\u4e2d\U0001F600\""},  // non-ASCII as it is
      {"a\u2028b\u2029c", R"("a\u2028b\u2029c")"},
      {"\u2027\u202a", "\"\u2027\u202a\""},  // the neighbours of U+2028 and U+2029 are plain
      // Every byte that is not part of well-formed UTF-8 becomes one U+FFFD.
      {"a\xffz", "\"a\uFFFDz\""},
      {"\xc3", "\"\uFFFD\""},                                // a lead byte at the end
      {"\xe2\x82", "\"\uFFFD\uFFFD\""},                      // a sequence cut short
      {"\xc0\xaf", "\"\uFFFD\uFFFD\""},                      // an overlong form
      {"\xed\xa0\x80", "\"\uFFFD\uFFFD\uFFFD\""},            // a surrogate
      {"\xf4\x90\x80\x80", "\"\uFFFD\uFFFD\uFFFD\uFFFD\""},  // above U+10FFFF
      {"\x80\xe9\x41", "\"\uFFFD\uFFFDA\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compact(c.in), c.out) << "for " << ::testing::PrintToString(std::string(c.in));
    EXPECT_EQ(Quoted(c.in), c.out);
  }
  // The same inside plain text long enough to be looked at eight or sixteen bytes at a time, at
  // every place in a block and across two: the plain text around a case goes out as it is.
  for (const Case& c : cases) {
    for (const std::size_t before : {1, 4, 7, 15, 16, 17, 31, 40}) {
      for (const std::size_t after : {0, 1, 3, 8, 15, 16, 33}) {
        const std::string head(before, 'h'), tail(after, 't');
        const std::string in = head + std::string(c.in) + tail;
        const std::string out = "\"" + head + std::string(c.out.substr(1, c.out.size() - 2)) + tail + "\"";
        ASSERT_EQ(compact(in), out) << "for " << ::testing::PrintToString(in);
        ASSERT_EQ(Quoted(in), out);
        // And twice, so that a stop follows the first stop's plain text.
        const std::string twice = "\"" + head + std::string(c.out.substr(1, c.out.size() - 2)) + tail + head +
                                  std::string(c.out.substr(1, c.out.size() - 2)) + tail + "\"";
        ASSERT_EQ(compact(in + in), twice) << "for " << ::testing::PrintToString(in + in);
      }
    }
  }
}

TEST(WriterTest, HtmlEscapingCanBeTurnedOff) {
  EXPECT_EQ(compact("<&>", false), R"("<&>")");
  const std::string plain(20, 'p');
  EXPECT_EQ(compact(plain + "<&>" + plain + "&\n", false), "\"" + plain + "<&>" + plain + "&\\n\"");
  EXPECT_EQ(compact(plain + "<&>" + plain + "&\n"), "\"" + plain + R"(\u003c\u0026\u003e)" + plain + R"(\u0026\n")");
  EXPECT_EQ(compact("\x1f\u2028", false), R"("\u001f\u2028")");  // the rest stays
  EXPECT_EQ(Quoted("<&>", false), R"("<&>")");
  std::string out = "x=";
  AppendQuoted(out, "<");
  EXPECT_EQ(out, R"(x="\u003c")");
}

TEST(WriterTest, NamesAreEncodedLikeTexts) {
  StringSink sink;
  Writer w(sink);
  w.BeginObject();
  w.Key("a<b\n");
  w.Int(1);
  w.EndObject();
  ASSERT_TRUE(w.Flush().ok());
  EXPECT_EQ(sink.Text(), R"({"a\u003cb\n":1})");
}

TEST(WriterTest, Numbers) {
  StringSink sink;
  Writer w(sink);
  w.BeginArray();
  w.Int(0);
  w.Int(std::numeric_limits<std::int64_t>::min());
  w.Int(std::numeric_limits<std::int64_t>::max());
  w.UInt(std::numeric_limits<std::uint64_t>::max());
  w.Double(0.1);
  w.Double(100.0);
  w.Double(-0.0);
  w.Double(1e20);
  w.Double(1e21);
  w.Double(5e-324);
  w.Double(1.7976931348623157e308);
  w.Double(0.30000000000000004);
  w.Double(57777777777777778779.0);  // plain digits would read back as a whole number beyond 64 bits
  w.Double(-1.2345678901234567e19);
  w.Double(123456789012345680.0);
  w.Number("-12.5e+3");
  w.Number("0");
  w.EndArray();
  ASSERT_TRUE(w.Flush().ok());
  EXPECT_EQ(
      sink.Text(),
      "[0,-9223372036854775808,9223372036854775807,18446744073709551615,0.1,100,-0,1e+20,1e+21,5e-324,"
      "1.7976931348623157e+308,0.30000000000000004,5.777777777777778e+19,-1.2345678901234567e+19,123456789012345680,"
      "-12.5e+3,0]");
}

TEST(WriterTest, ValuesWithoutJsonFormAreRefusedAndKept) {
  struct Case {
    const char* name;
    bool (*write)(Writer&);
    std::string_view text;
  };
  const Case cases[] = {
      {"NaN", [](Writer& w) { return w.Double(std::nan("")).ok(); }, "NaN has no JSON form"},
      {"inf", [](Writer& w) { return w.Double(std::numeric_limits<double>::infinity()).ok(); },
       "an infinite number has no JSON form"},
      {"leading zero", [](Writer& w) { return w.Number("012").ok(); }, "\"012\" is not a number as JSON writes one"},
      {"plus", [](Writer& w) { return w.Number("+1").ok(); }, "\"+1\" is not a number as JSON writes one"},
      {"bare dot", [](Writer& w) { return w.Number("1.").ok(); }, "\"1.\" is not a number as JSON writes one"},
      {"empty", [](Writer& w) { return w.Number("").ok(); }, "\"\" is not a number as JSON writes one"},
      {"word", [](Writer& w) { return w.Number("Infinity").ok(); }, "\"Infinity\" is not a number as JSON writes one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringSink sink;
    Writer w(sink);
    w.BeginArray();
    w.Int(1);
    EXPECT_FALSE(c.write(w));
    ASSERT_FALSE(w.State().ok());
    EXPECT_TRUE(fault::Carries(w.State().error(), kErrUnencodable));
    EXPECT_EQ(w.State().error().Text(), c.text);
    // Kept: later calls give the same failure and write nothing more.
    EXPECT_EQ(w.Int(2).error().Text(), c.text);
    EXPECT_EQ(w.EndArray().error().Text(), c.text);
    EXPECT_EQ(w.Flush().error().Text(), c.text);
    EXPECT_EQ(sink.Text(), "");
  }
}

TEST(WriterTest, CompactLayout) {
  StringSink sink;
  Writer w(sink);
  w.BeginObject();
  w.Key("id");
  w.String("L2.string.empty");
  w.Key("location");
  w.BeginObject();
  w.EndObject();
  w.Key("list");
  w.BeginArray();
  w.Bool(true);
  w.Bool(false);
  w.Null();
  w.BeginArray();
  w.EndArray();
  w.BeginObject();
  w.Key("a");
  w.UInt(1);
  w.EndObject();
  w.EndArray();
  w.Member("tag", "say \"x\"");
  w.EndObject();
  ASSERT_TRUE(w.Flush().ok());
  EXPECT_EQ(sink.Text(),
            R"({"id":"L2.string.empty","location":{},"list":[true,false,null,[],{"a":1}],"tag":"say \"x\""})");
}

// The layout of a document whose outer lines are written by hand: compact entries streamed one
// by one, then an indented object that starts in the middle of a line.
TEST(WriterTest, StreamedEntriesThenAnIndentedEnvelope) {
  StringSink sink;
  Writer w(sink);
  w.Verbatim("{\n  ");
  w.String("defects");
  w.Verbatim(": [");
  for (int i = 0; i < 2; ++i) {
    w.Verbatim(i == 0 ? "\n    " : ",\n    ");
    w.BeginObject();
    w.Key("row");
    w.Int(i + 1);
    w.Key("applied");
    w.Bool(i == 0);
    w.EndObject();
  }
  w.Verbatim("\n  ],\n  ");
  w.String("run");
  w.Verbatim(": ");
  w.Restyle({.indent = "  ", .prefix = "  "});
  w.BeginObject();
  w.Key("seed");
  w.String("42");
  w.Key("entities");
  w.BeginArray();
  w.BeginObject();
  w.Key("entity");
  w.String("orders");
  w.EndObject();
  w.EndArray();
  w.Key("none");
  w.BeginArray();
  w.EndArray();
  w.Key("empty");
  w.BeginObject();
  w.EndObject();
  w.EndObject();
  w.Verbatim("\n}\n");
  ASSERT_TRUE(w.Flush().ok());
  EXPECT_EQ(sink.Text(),
            "{\n"
            "  \"defects\": [\n"
            "    {\"row\":1,\"applied\":true},\n"
            "    {\"row\":2,\"applied\":false}\n"
            "  ],\n"
            "  \"run\": {\n"
            "    \"seed\": \"42\",\n"
            "    \"entities\": [\n"
            "      {\n"
            "        \"entity\": \"orders\"\n"
            "      }\n"
            "    ],\n"
            "    \"none\": [],\n"
            "    \"empty\": {}\n"
            "  }\n"
            "}\n");
}

TEST(WriterTest, IndentWithoutPrefixAndScalarsAtTheTop) {
  StringSink sink;
  Writer w(sink, {.indent = "\t"});
  w.BeginArray();
  w.Int(1);
  w.String("x");
  w.EndArray();
  w.Verbatim("\n");
  w.Int(7);
  ASSERT_TRUE(w.Flush().ok());
  EXPECT_EQ(sink.Text(), "[\n\t1,\n\t\"x\"\n]\n7");
}

// A sink that takes a number of bytes and then refuses, counting what it was asked.
class FailingSink final : public Sink {
 public:
  explicit FailingSink(std::size_t room) : room_(room) {}
  fault::Status Write(std::string_view bytes) override {
    ++calls;
    if (bytes.size() > room_) return fault::Error::Plain("disk full");
    room_ -= bytes.size();
    text += bytes;
    return fault::Ok();
  }
  std::size_t calls = 0;
  std::string text;

 private:
  std::size_t room_;
};

TEST(WriterTest, TheFirstSinkFailureIsKeptAndReturnedByEveryLaterCall) {
  FailingSink sink(10);
  Writer w(sink, {}, 8);  // a small buffer, so that the sink is asked early
  w.BeginArray();
  bool failedAt = false;
  int calls = 0;
  while (!failedAt && calls < 100) {
    failedAt = !w.String("abcdef").ok();
    ++calls;
  }
  ASSERT_TRUE(failedAt);
  EXPECT_EQ(w.State().error().Text(), "disk full");
  const std::size_t asked = sink.calls;
  EXPECT_EQ(w.String("more").error().Text(), "disk full");
  EXPECT_EQ(w.Int(1).error().Text(), "disk full");
  EXPECT_EQ(w.EndArray().error().Text(), "disk full");
  EXPECT_EQ(w.Verbatim("\n").error().Text(), "disk full");
  EXPECT_EQ(w.Flush().error().Text(), "disk full");
  EXPECT_EQ(sink.calls, asked) << "nothing more reaches the sink after its failure";
  EXPECT_LE(sink.text.size(), 10u);
}

TEST(WriterTest, WritesInBigChunksAndNothingBeforeAFlush) {
  FailingSink sink(std::numeric_limits<std::size_t>::max());
  Writer w(sink);
  w.BeginArray();
  for (int i = 0; i < 100000; ++i) {
    w.String("value");
    w.Int(i);
  }
  w.EndArray();
  const std::size_t before = sink.calls;
  ASSERT_TRUE(w.Flush().ok());
  EXPECT_EQ(sink.calls, before + 1);
  EXPECT_GT(sink.text.size(), 1'000'000u);
  EXPECT_LE(sink.calls, sink.text.size() / Writer::kBuffer + 2);
  EXPECT_EQ(sink.text.substr(0, 19), R"(["value",0,"value",)");

  // A text larger than the buffer goes through whole and in order.
  StringSink whole;
  Writer small(whole, {}, 16);
  const std::string big(1000, 'x');
  small.BeginArray();
  small.String("a");
  small.String(big);
  small.EndArray();
  ASSERT_TRUE(small.Flush().ok());
  EXPECT_EQ(whole.Text(), "[\"a\",\"" + big + "\"]");
}

// The write buffer of every output, size 8: how the pieces put reach the sink. A piece that does
// not fit sends what is buffered first, one at least as large as the buffer goes through whole,
// room asked for that is not there sends what is buffered, and nothing is sent before that or
// a flush.
TEST(Buffered, SendsWhatIsPutInPiecesOfItsSize) {
  struct Case {
    const char* name;
    std::vector<std::string> puts;  // "#n": n bytes of room, filled with '#' and kept
    std::vector<std::string> before;  // the writes before the flush
    std::vector<std::string> after;   // the writes after it
  };
  const Case cases[] = {
      {"nothing", {}, {}, {}},
      {"pieces that fit", {"ab", "cd", "efgh"}, {}, {"abcdefgh"}},
      {"a piece past the end", {"abcde", "fghi"}, {"abcde"}, {"fghi"}},
      {"a piece as large as the buffer", {"ab", "12345678", "c"}, {"ab", "12345678"}, {"c"}},
      {"single bytes", {"a", "b", "c", "d", "e", "f", "g", "h", "i"}, {"abcdefgh"}, {"i"}},
      {"room that is there", {"abc", "#5"}, {}, {"abc#####"}},
      {"room that is not", {"abcd", "#5"}, {"abcd"}, {"#####"}},
  };
  for (const Case& c : cases) {
    testing::Recording sink;
    Buffered out(sink, 8);
    for (const std::string& piece : c.puts) {
      if (piece.starts_with('#')) {
        const auto n = static_cast<std::size_t>(std::stoi(piece.substr(1)));
        std::memset(out.Room(n), '#', n);
        out.Keep(n);
      } else if (piece.size() == 1) {
        out.Put(piece[0]);
      } else {
        out.Put(std::string_view(piece));
      }
    }
    EXPECT_EQ(sink.writes, c.before) << c.name;
    EXPECT_TRUE(out.Flush().ok()) << c.name;
    std::vector<std::string> all = c.before;
    all.insert(all.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(sink.writes, all) << c.name;
  }
}

// The first failure is kept, the sink's or the owner's, and nothing is sent after it.
TEST(Buffered, KeepsTheFirstFailureAndSendsNothingAfterIt) {
  testing::Refusing refusing;
  Buffered out(refusing, 8);
  out.Put(std::string_view("abcdefghij"));
  EXPECT_EQ(refusing.asked, 1);
  ASSERT_FALSE(out.State().ok());
  out.Fail(fault::Error::Plain("later"));
  out.Put(std::string_view("klmnopqrst"));
  out.Put('u');
  EXPECT_EQ(out.Flush().error().Text(), "no space left on device");
  EXPECT_EQ(refusing.asked, 1);

  testing::Recording sink;
  Buffered owned(sink, 8);
  owned.Put(std::string_view("ab"));
  owned.Fail(fault::Error::Plain("no JSON form"));
  owned.Put(std::string_view("abcdefghij"));
  EXPECT_EQ(owned.Flush().error().Text(), "no JSON form");
  EXPECT_TRUE(sink.writes.empty());
}

TEST(WriterTest, ABrokenOrderOfCallsIsAProgrammingFault) {
  struct Case {
    const char* name;
    void (*misuse)(Writer&);
  };
  const Case cases[] = {
      {"name outside an object", [](Writer& w) { w.Key("a"); }},
      {"name in a list",
       [](Writer& w) {
         w.BeginArray();
         w.Key("a");
       }},
      {"value without a name",
       [](Writer& w) {
         w.BeginObject();
         w.Int(1);
       }},
      {"two names",
       [](Writer& w) {
         w.BeginObject();
         w.Key("a");
         w.Key("b");
       }},
      {"end without value",
       [](Writer& w) {
         w.BeginObject();
         w.Key("a");
         w.EndObject();
       }},
      {"wrong end",
       [](Writer& w) {
         w.BeginObject();
         w.EndArray();
       }},
      {"end with none open", [](Writer& w) { w.EndObject(); }},
      {"verbatim inside",
       [](Writer& w) {
         w.BeginArray();
         w.Verbatim(",");
       }},
      {"restyle inside",
       [](Writer& w) {
         w.BeginArray();
         w.Restyle({});
       }},
  };
  for (const Case& c : cases) {
    StringSink sink;
    Writer w(sink);
    EXPECT_THROW(c.misuse(w), fault::Bug) << c.name;
  }
}

}  // namespace
}  // namespace rvane::json
