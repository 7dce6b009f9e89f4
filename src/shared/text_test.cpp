#include "shared/text.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cstdint>
#include <limits>

#include "shared/utf8.h"

namespace rvane::shared {
namespace {

TEST(Blank, TrimsUnicodeWhiteSpaceOnly) {
  struct Case {
    std::string text;
    bool blank;
  } cases[] = {
      {"", true},
      {" \t\n\v\f\r", true},
      {"\xc2\xa0", true},       // no-break space
      {"\xc2\x85", true},       // next line
      {"\xe2\x80\x83 ", true},  // em space
      {"\xe3\x80\x80", true},   // ideographic space
      {"\xe2\x80\xa8", true},   // line separator
      {"\xe2\x80\x8b", false},  // zero-width space is a format character, not white space
      {"\xef\xbb\xbf", false},  // byte order mark
      {" x ", false},
      {"\t.", false},
      {std::string("\0", 1), false},
      {"\xff", false},   // a broken byte is something, not nothing
      {" \xc2", false},  // a cut-short sequence too
  };
  for (const Case& c : cases) EXPECT_EQ(Blank(c.text), c.blank) << '"' << c.text << '"';
}

// ICU's White_Space property is the oracle: one character alone is blank exactly when it is
// white space.
TEST(Blank, AgreesWithTheWhiteSpacePropertyForEveryCharacter) {
  for (char32_t rune = 0; rune <= 0x10FFFF; ++rune) {
    if (rune >= 0xD800 && rune <= 0xDFFF) continue;  // surrogates have no UTF-8 form
    std::string text;
    shared::AppendRune(text, rune);
    ASSERT_EQ(Blank(text), u_isUWhiteSpace(static_cast<UChar32>(rune)) != 0)
        << "U+" << std::hex << static_cast<std::uint32_t>(rune);
  }
}

// Both trims, side by side: the ASCII one keeps every character a person does not type as
// plain white space, a no-break space and a broken byte among them.
TEST(Trimmed, UnicodeAndASCIIWhiteSpace) {
  struct Case {
    std::string text;
    std::string trimmed;
    std::string trimmedASCII;
  } cases[] = {
      {"", "", ""},
      {" \t\n\v\f\r", "", ""},
      {" key: ", "key:", "key:"},
      {"\xc2\xa0" "10\xc2\xa0", "10", "\xc2\xa0" "10\xc2\xa0"},
      {"\t\xe3\x80\x80x y\r\n", "x y", "\xe3\x80\x80x y"},
      {" \xff ", "\xff", "\xff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trimmed(c.text), c.trimmed) << '"' << c.text << '"';
    EXPECT_EQ(TrimmedASCII(c.text), c.trimmedASCII) << '"' << c.text << '"';
    EXPECT_EQ(BlankASCII(c.text), c.trimmedASCII.empty()) << '"' << c.text << '"';
  }
}

TEST(Decimal, PrintsEveryWholeNumber) {
  struct Case {
    std::int64_t number;
    std::string text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {-12, "-12"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decimal(c.number), c.text);
}

TEST(Trimmed, TakesWhiteSpaceOffBothEndsAndNothingElse) {
  struct Case {
    std::string_view text, trimmed;
  } cases[] = {
      {"", ""},
      {" \t\n", ""},
      {" 10% ", "10%"},
      {"\u00a010 %\u3000", "10 %"},
      {"a b", "a b"},
      {"\xff ", "\xff"},  // a broken byte is kept, as Blank keeps it
  };
  for (const Case& c : cases) EXPECT_EQ(Trimmed(c.text), c.trimmed) << c.text;
}

}  // namespace
}  // namespace rvane::shared
