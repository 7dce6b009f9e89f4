#include "domain/provider/show.h"

#include <gtest/gtest.h>

namespace rvane::provider {
namespace {

TEST(Quote, EscapesWhatIsNotPrintable) {
  struct Case {
    std::string value, quoted;
  } cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\dir", R"("C:\\dir")"},
      {"a\tb", R"("a\tb")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("\0", 1), R"("\x00")"},
      {"\x1b[0m", R"("\x1b[0m")"},
      {"\x1f", R"("\x1f")"},
      {"\x7f", R"("\x7f")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},  // accented letter as it is
      {"e\xcc\x81", "\"e\xcc\x81\""},      // combining mark as it is
      {"\xc5\xbc\xc3\xb3\xc5\x82w", "\"\xc5\xbc\xc3\xb3\xc5\x82w\""},
      {"\xe2\x82\xac 5", "\"\xe2\x82\xac 5\""},      // currency symbol, ASCII space
      {"\xd9\xa3", "\"\xd9\xa3\""},                  // Arabic-Indic digit three
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},  // emoji, a symbol above U+FFFF
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},          // a real U+FFFD is a symbol
      {"a\xff!", R"("a\xff!")"},                     // invalid byte
      {"\xc3", R"("\xc3")"},                         // cut-short sequence
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},         // encoded surrogate: three bytes
      {"\xc2\x80", R"("\u0080")"},                   // C1 control
      {"\xc2\xa0", R"("\u00a0")"},                   // no-break space
      {"\xe2\x80\x83", R"("\u2003")"},               // em space
      {"\xe2\x80\x8b", R"("\u200b")"},               // zero-width space (format)
      {"\xc2\xad", R"("\u00ad")"},                   // soft hyphen (format)
      {"\xe2\x80\xa8", R"("\u2028")"},               // line separator
      {"\xef\xbb\xbf", R"("\ufeff")"},               // byte order mark
      {"\xee\x80\x80", R"("\ue000")"},               // private use
      {"\xef\xbf\xbf", R"("\uffff")"},               // noncharacter
      {"\xf3\xb0\x80\x80", R"("\U000f0000")"},       // private use above U+FFFF
      {"\xf4\x8f\xbf\xbf", R"("\U0010ffff")"},       // unassigned, the last code point
      {"\xf3\xa0\x80\x80", R"("\U000e0000")"},       // unassigned, plane 14
  };
  for (const Case& c : cases) EXPECT_EQ(Quote(c.value), c.quoted) << c.value;
}

TEST(Show, ShortensBeforeQuoting) {
  struct Case {
    std::string value, shown;
  } cases[] = {
      {std::string(300, 'x'), "\"" + std::string(200, 'x') + "... (shortened)\""},
      {std::string(200, 'x'), "\"" + std::string(200, 'x') + "\""},
      {std::string(199, 'x') + "\t\t", "\"" + std::string(199, 'x') + "\\t... (shortened)\""},
      {"a\tb", R"("a\tb")"},
      {"\xc3\xa9", "\"\xc3\xa9\""},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(c.value), c.shown);
}

// Every character past ASCII by its code, printable or not; ASCII as Quote writes it.
TEST(QuoteCodes, WritesEveryCharacterPastASCIIAsItsCode) {
  struct Case {
    std::string value, quoted;
  } cases[] = {
      {"O'Brien \"x\"\t", R"("O'Brien \"x\"\t")"},
      {"Dvo\u0159\u00e1k", R"("Dvo\u0159\u00e1k")"},
      {"r\u030c", R"("r\u030c")"},
      {"\U0001f600", R"("\U0001f600")"},
      {"\u200b", R"("\u200b")"},
      {"\xff", R"("\xff")"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteCodes(c.value), c.quoted) << c.value;
}

}  // namespace
}  // namespace rvane::provider
