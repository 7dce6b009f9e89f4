/*
 * Holds the UTF-8 functions to tables of literal bytes: decoding one character, counting and
 * encoding, telling ASCII from well-formed text, and composing to NFC. The malformed rows cover
 * overlong forms, a surrogate, a value past the last code point and sequences cut short. The
 * composing test also checks which buffer the result views.
 */
#include "shared/utf8.h"

#include <gtest/gtest.h>

namespace rvane::shared {
namespace {

TEST(Utf8, DecodesWellFormedAndRejectsMalformedSequences) {
  struct Case {
    std::string text;
    char32_t rune;
    std::size_t width;
  } cases[] = {
      {"A", U'A', 1},
      {"\xc5\x82", U'\u0142', 2},
      {"\xe2\x82\xac", U'\u20ac', 3},
      {"\xf0\x9f\x98\x80", U'\U0001F600', 4},
      {"\xc0\xaf", kInvalidRune, 1},          // overlong
      {"\xe0\x80\xaf", kInvalidRune, 1},      // overlong
      {"\xed\xa0\x80", kInvalidRune, 1},      // surrogate
      {"\xf4\x90\x80\x80", kInvalidRune, 1},  // above U+10FFFF
      {"\xe2\x82", kInvalidRune, 1},          // cut short
      {"\x80", kInvalidRune, 1},
      {"\xff", kInvalidRune, 1},
  };
  for (const Case& c : cases) {
    const Decoded d = DecodeAt(c.text, 0);
    EXPECT_EQ(d.rune, c.rune) << c.text;
    // A malformed row must give width 1 whatever length its lead byte announces, since callers
    // step by the width and a larger one would swallow the bytes after it.
    EXPECT_EQ(d.width, c.width) << c.text;
  }
}

TEST(Utf8, CountsAndEncodesRoundTrip) {
  // The four are a, the pair C5 82, the stray FF and b. The literal is split because b is a hex
  // digit and would otherwise join the \xff escape.
  EXPECT_EQ(CountRunes("a\xc5\x82\xff" "b"), 4u);
  std::string out;
  // One character for each branch of AppendRune, from one byte to four.
  for (char32_t r : {U'a', U'\u0142', U'\u20ac', U'\U0001F600'}) AppendRune(out, r);
  EXPECT_EQ(out, "a\xc5\x82\xe2\x82\xac\xf0\x9f\x98\x80");
}

TEST(Utf8, TellsASCIIAndWellFormedText) {
  const struct {
    std::string_view text;
    bool ascii, wellFormed;
  } cases[] = {
      {"", true, true},
      {"D'Angelo", true, true},
      {"W\xC3\xB3jcik", false, true},           // ó
      {"\xE4\xBD\x90\xE8\x97\xA4", false, true},  // 佐藤
      {"caf\xC3", false, false},                 // cut inside a character
      {"\xC0\xAF", false, false},                // an overlong form
      {"\x7F", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ASCII(c.text), c.ascii) << c.text;
    EXPECT_EQ(WellFormed(c.text), c.wellFormed) << c.text;
  }
}

// Each text's NFC form, and whether it needed the scratch: a text already in NFC, and one that
// is not well-formed, are their own and written nowhere.
TEST(Utf8, ComposesToNFC) {
  const struct {
    const char* what;
    std::string_view text, want;
    bool written;
  } cases[] = {
      {"empty", "", "", false},
      {"plain ASCII", "D'Angelo", "D'Angelo", false},
      {"already composed", "Dvo\u0159\u00e1k", "Dvo\u0159\u00e1k", false},
      {"decomposed", "Dvor\u030ca\u0301k", "Dvo\u0159\u00e1k", true},
      {"composed and decomposed mixed", "\u00e9e\u0301", "\u00e9\u00e9", true},
      {"marks put in canonical order", "a\u0301\u0323", "\u1ea1\u0301", true},
      {"the angstrom sign is A with a ring", "\u212b", "\u00c5", true},
      {"Hangul jamo make a syllable", "\u1112\u1161\u11ab", "\ud55c", true},
      {"a ligature is no canonical form of its letters", "\ufb01", "\ufb01", false},
      {"a broken byte keeps the rest as it is", "e\u0301\xff", "e\u0301\xff", false},
  };
  for (const auto& c : cases) {
    // Starts out filled, so that a form appended to old contents instead of replacing them would
    // show in the result.
    std::string scratch = "left over";
    const std::string_view got = Composed(c.text, scratch);
    EXPECT_EQ(got, c.want) << c.what;
    // Equal pointers mean the result views scratch; otherwise it must still view the text passed
    // in.
    EXPECT_EQ(got.data() == scratch.data(), c.written) << c.what;
  }
}

}  // namespace
}  // namespace rvane::shared
