#include "domain/recipe/length_unit.h"

#include <gtest/gtest.h>

#include "domain/recipe/schema_view.h"

namespace rvane::recipe {
namespace {

TEST(LengthUnit, CountsBytesOrCodePoints) {
  const std::string zolw = "\xc5\xbc\xc3\xb3\xc5\x82w";  // "żółw": 4 letters, 7 bytes
  const std::string cafe = "cafe\xcc\x81";               // "e" + combining acute: 5 code points
  struct Case {
    LengthUnit unit;
    std::string value;
    std::int64_t count;
  } cases[] = {
      {kBytes, "w\xc3\xb3z", 4},  // "wóz": one letter takes two bytes
      {kCharacters, "w\xc3\xb3z", 3},
      {kGraphemes, "w\xc3\xb3z", 3},
      {"", "w\xc3\xb3z", 3},  // the empty unit means characters
      {kBytes, zolw, 7},
      {kCharacters, zolw, 4},
      {"e\xcc\x81", "e\xcc\x81", 2},  // an unknown unit counts code points
      {kGraphemes, "e\xcc\x81", 1},   // a letter and a combining accent: one grapheme
      {kCharacters, "e\xcc\x81", 2},  // ... and two code points
      {kGraphemes, cafe, 4},
      {kGraphemes, "\xf0\x9f\x87\xb5\xf0\x9f\x87\xb1", 1},  // a flag: two regional indicators
      {kCharacters, "\xf0\x9f\x87\xb5\xf0\x9f\x87\xb1", 2},
      {kGraphemes, "a\r\nb", 3},  // CR LF is one grapheme
      {kGraphemes, "abc", 3},
      {kGraphemes, "", 0},
      {kGraphemes, "w\xc3\xb3z\xff", 4},  // an undecodable byte counts as one
      {kCharacters, cafe, 5},
      {kBytes, cafe, 6},
      {kCharacters, "\xf0\x9f\x98\x80", 1},  // an emoji beyond U+FFFF
      {kBytes, "\xf0\x9f\x98\x80", 4},
      {kCharacters, "a\xff!", 3},  // an undecodable byte counts as one
      {kCharacters, "", 0},
      {kBytes, "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.unit.Count(c.value), c.count) << c.unit.Text() << " of " << c.value;
  }
}

TEST(FieldInfo, FitsWithoutMaximumAndAtExactlyTheMaximum) {
  struct Case {
    FieldInfo info;
    std::string value;
    bool fits;
  } cases[] = {
      {{.MaxLength = 0, .HasMaxLength = false}, std::string(5000, 'x'), true},
      {{.MaxLength = 3, .HasMaxLength = true}, "abc", true},
      {{.MaxLength = 3, .HasMaxLength = true}, "abcd", false},
      {{.MaxLength = 3, .HasMaxLength = true}, "", true},
      {{.MaxLength = 0, .HasMaxLength = true}, "", true},
      {{.MaxLength = 0, .HasMaxLength = true}, "a", false},
      {{.MaxLength = 3, .HasMaxLength = true}, "w\xc3\xb3z", true},  // 3 characters
      {{.MaxLength = 3, .HasMaxLength = true, .LengthUnit = kBytes}, "w\xc3\xb3z", false},
      {{.MaxLength = 4, .HasMaxLength = true, .LengthUnit = kBytes}, "w\xc3\xb3z", true},
      {{.MaxLength = 1, .HasMaxLength = true, .LengthUnit = kGraphemes}, "e\xcc\x81", true},
      {{.MaxLength = 1, .HasMaxLength = true}, "e\xcc\x81", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.info.Fits(c.value), c.fits)
        << c.value << " in " << c.info.MaxLength << " " << c.info.Unit().Text();
  }
}

TEST(FieldInfo, UnitFallsBackToCharacters) {
  EXPECT_EQ(FieldInfo{}.Unit(), LengthUnit(kCharacters));
  EXPECT_EQ(FieldInfo{.LengthUnit = kBytes}.Unit(), LengthUnit(kBytes));
  EXPECT_EQ(FieldInfo{.LengthUnit = kGraphemes}.Unit().Text(), "graphemes");
}

}  // namespace
}  // namespace rvane::recipe
