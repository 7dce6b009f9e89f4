/*
 * Pins down where an inserted character goes, from reading the position parameter to building the
 * finished string. The tests follow the order in which the functions rest on one another: which
 * runes are ordinary decides which boundaries MiddleOf may return, and a value without such a
 * boundary is one for which OffsetOf gives a reason instead of a middle. Offsets are in bytes,
 * while nearness to the middle is measured in code points, so the non-ASCII rows are where the two
 * differ. Reasons are compared word for word, so rewording one means changing its row here too.
 */
#include "adapter/mutators/place.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shared/utf8.h"

namespace rvane::mutators {
namespace {

// The setting travels in Default, the same field a catalog entry keeps its own default in, and as
// a Scalar it can be text, a whole number or a null.
catalog::Parameter position(catalog::Scalar value) {
  return {.Name = "position", .Description = {}, .Default = std::move(value)};
}

TEST(PositionOf, OneOfThreeWordsOrTheReasonThereIsNone) {
  struct Case {
    std::vector<catalog::Parameter> given;
    std::optional<Position> want;
    std::string reason;
  };
  // A missing parameter, a whole number and a null share this reason. Text that is present but is
  // none of the three words gets a reason that quotes it instead, with a line feed escaped.
  const std::string none = "no position was given, so nothing says where in the value to put it";
  const Case cases[] = {
      {{position(std::string("start"))}, Position::kStart, ""},
      {{position(std::string("middle"))}, Position::kMiddle, ""},
      {{position(std::string("end"))}, Position::kEnd, ""},
      // The later of two settings of the same name counts.
      {{position(std::string("start")), position(std::string("end"))}, Position::kEnd, ""},
      {{}, std::nullopt, none},
      {{position(std::int64_t{1})}, std::nullopt, none},
      {{position(catalog::Null{})}, std::nullopt, none},
      {{position(std::string("Start"))}, std::nullopt, "the position \"Start\" is none of start, middle or end"},
      {{position(std::string(""))}, std::nullopt, "the position \"\" is none of start, middle or end"},
      {{position(std::string("end\n"))}, std::nullopt, "the position \"end\\n\" is none of start, middle or end"},
  };
  for (const Case& c : cases) {
    const fault::Result<Position> got = PositionOf(mutator::Parameters(c.given));
    if (c.want) {
      // ASSERT leaves the test on failure, so the dereference below only reads a result that holds
      // a position.
      ASSERT_TRUE(got.ok()) << got.error().Message();
      EXPECT_EQ(*got, *c.want);
    } else {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error().Message(), c.reason);
    }
  }
}

TEST(Ordinary, LettersOfTheStandaloneScriptsAndPlainNumbersSpacesAndPunctuation) {
  struct Case {
    char32_t rune;
    bool ordinary;
  };
  const Case cases[] = {
      // ASCII: all printable characters but the two modifier symbols; no control.
      {U'a', true}, {U'Z', true}, {U'0', true}, {U' ', true}, {U'$', true}, {U'~', true}, {U'+', true},
      {U'_', true}, {U'^', false}, {U'`', false}, {U'\t', false}, {U'\0', false}, {0x7F, false},
      // Letters of the nine scripts.
      {0x00E9, true}, {0x0141, true}, {0x03B1, true}, {0x0436, true}, {0x0531, true}, {0x05D0, true},
      {0x0627, true}, {0x4E00, true}, {0x3042, true}, {0x30A2, true},
      // Letters of other scripts.
      {0x0E01, false}, {0x0915, false}, {0xAC00, false}, {0x10D0, false}, {0x1200, false},
      // Numbers, punctuation, math and currency symbols, space separators.
      {0x0660, true}, {0x00BD, true}, {0x2014, true}, {0x00AB, true}, {0x2212, true}, {0x20AC, true},
      {0x00A0, true}, {0x3000, true},
      // Marks, other and modifier symbols, format, private use, unassigned, broken bytes.
      {0x0301, false}, {0x05B7, false}, {0x1F642, false}, {0x00A9, false}, {0x00B4, false}, {0x200B, false},
      {0x200D, false}, {0xE000, false}, {0x10FFFF, false}, {0xFFFD, false}, {shared::kInvalidRune, false},
  };
  // The cast is needed to print the number: C++20 deletes the stream operator that would take a
  // char32_t.
  for (const Case& c : cases)
    EXPECT_EQ(Ordinary(c.rune), c.ordinary) << "U+" << std::hex << static_cast<std::uint32_t>(c.rune);
}

// A boundary needs an ordinary character on both sides, so a single letter has none, and neither
// has a letter followed by a mark and another letter.
TEST(MiddleOf, TheBoundaryBetweenOrdinaryCharactersNearestTheMiddle) {
  struct Case {
    std::string value;
    std::optional<std::size_t> at;  // byte offset
  };
  const Case cases[] = {
      {"abcd", 2},
      {"abc", 1},  // two boundaries equally near: the earlier
      {"ab", 1},
      {"Kowalska", 4},
      {"a", std::nullopt},
      {"", std::nullopt},
      {"1 2", 1},
      {"x,y", 1},
      {"$5+\u20ac", 2},
      {"a\u00a0b", 1},
      // Letters of the standalone scripts, counted by code points, placed by bytes.
      {"\u0395\u03bb\u03ad\u03bd\u03b7", 4},
      {"\u0410\u043d\u043d\u0430", 4},
      {"\u0540\u0561\u0575", 2},
      {"\u05e9\u05dc\u05d5\u05dd", 4},
      {"\u0633\u0644\u0627\u0645", 4},
      {"\u65e5\u672c\u8a9e", 3},
      {"\u3072\u3089\u304c\u306a", 6},
      {"\u30ab\u30bf\u30ab\u30ca", 6},
      // No ordinary pair anywhere.
      {"\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35", std::nullopt},
      {"\ud55c\uad6d\uc5b4", std::nullopt},
      {"\u0928\u092e\u0938\u094d\u0924\u0947", std::nullopt},
      {"e\u0301e", std::nullopt},
      {"a^b", std::nullopt},
      {"a\xff" "b", std::nullopt},
      {"a\u200bb", std::nullopt},
      {"\U0001F642\U0001F642", std::nullopt},
      // A mark keeps the boundaries beside it out; the nearest remaining one wins.
      {"e\u0301ab", 4},
      {"ab\u0301cd", 1},
      {"ab\U0001F642\U0001F642\U0001F642\U0001F642\U0001F642cd", 1},
      {"abcdef\U0001F642", 3},
      {"\U0001F642abcdef", 6},
  };
  for (const Case& c : cases) EXPECT_EQ(MiddleOf(c.value), c.at) << ::testing::PrintToString(c.value);
}

// Start and end ask nothing of the neighbouring characters, so "a" still takes an insertion at its
// end, offset 1, although it has no middle.
TEST(OffsetOf, StartEndAndTheMiddleOrTheReasonThereIsNone) {
  EXPECT_EQ(*OffsetOf("abcd", Position::kStart), 0u);
  EXPECT_EQ(*OffsetOf("abcd", Position::kEnd), 4u);
  EXPECT_EQ(*OffsetOf("abcd", Position::kMiddle), 2u);
  EXPECT_EQ(*OffsetOf("a", Position::kEnd), 1u);
  EXPECT_EQ(*OffsetOf("", Position::kStart), 0u);
  // Position::kMiddle passes on MiddleOf's lack of an answer as an error, with one and the same
  // reason whether the value is too short, holds a mark or is in another script.
  for (const std::string value : {"", "a", "e\u0301", "\u0e2a\u0e27\u0e31\u0e2a"}) {
    const fault::Result<std::size_t> got = OffsetOf(value, Position::kMiddle);
    ASSERT_FALSE(got.ok()) << value;
    EXPECT_EQ(got.error().Message(),
              "the value has no place inside it with an ordinary letter, digit, space or punctuation mark on each "
              "side, so there is no middle this build can be sure of");
  }
}

TEST(Inserted, ThePiecesInOrderAtTheOffset) {
  struct Case {
    std::string value;
    std::size_t at;
    std::vector<std::string> pieces;
    std::string want;
  };
  // The offset may equal the size of the value, as 3 does for "abc", which appends. An empty list
  // of pieces gives the value back unchanged.
  const Case cases[] = {
      {"abc", 1, {"X", "Y"}, "aXYbc"},
      {"abc", 0, {"X", " "}, "X abc"},
      {"abc", 3, {" ", "X"}, "abc X"},
      {"", 0, {"X"}, "X"},
      {"abc", 2, {}, "abc"},
  };
  for (const Case& c : cases) {
    std::string got;
    // The length of an initializer_list is fixed where it is written, so the vector cannot be
    // handed over as it is and each number of pieces needs its own call.
    switch (c.pieces.size()) {
      case 0:
        got = Inserted(c.value, c.at, {});
        break;
      case 1:
        got = Inserted(c.value, c.at, {c.pieces[0]});
        break;
      // Only the first two pieces are passed on here, so a row with three would need a branch of
      // its own.
      default:
        got = Inserted(c.value, c.at, {c.pieces[0], c.pieces[1]});
        break;
    }
    EXPECT_EQ(got, c.want);
  }
}

}  // namespace
}  // namespace rvane::mutators
