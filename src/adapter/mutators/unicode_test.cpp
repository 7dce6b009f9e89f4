/*
 * Tables of a value, its parameters and the expected outcome drive the six mutators, and a shared
 * Check compares the outcome as text: damaged, unfit or skipped, then the new value or the full
 * reason. The wording of a reason is therefore pinned too, and changing it in a mutator fails rows
 * here. An empty parameter list leads to different choices: the basic emoji lands at the end, the
 * zero width space in the middle, and the normalisation row writes NFD. The corpus constants are
 * checked first, against literals spelled out here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/mutators/library.h"
#include "adapter/mutators/testing.h"
#include "adapter/mutators/unicode_corpus.h"
#include "shared/utf8.h"

namespace rvane::mutators {
namespace {

using testing::Check;
using testing::Set;

// Takes any string, so a row can also pass a position such as "left" or "" that has to be refused.
catalog::Parameter at(std::string position) { return Set("position", std::move(position)); }

// These repeat the corpus characters as separate literals, so a changed constant shows as a
// mismatch instead of moving both sides of a row together.
const std::string kSmile = "\U0001F642";
const std::string kFamily = "\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
const std::string kZws = "\u200B";
// Skipped rather than unfit, because it is the error of the offset look-up passed on, not a
// judgement on the value by the mutator.
const std::string kNoMiddle =
    "skipped: the value has no place inside it with an ordinary letter, digit, space or punctuation mark on each "
    "side, so there is no middle this build can be sure of";
// Both emoji mutators share this check. It runs after the one for an empty value and before the
// offset is looked up.
const std::string kNoLetter =
    "unfit: the value holds no letter, so it reads as a code such as a number or a date rather than as text, and the "
    "acceptance this damage expects is about text";
const std::string kEmptyForEmoji =
    "unfit: the value is empty, so the emoji would be the whole value rather than part of one";

TEST(UnicodeCorpus, TheInsertedCharactersAndTheTables) {
  EXPECT_EQ(kBasicEmoji, kSmile);
  EXPECT_EQ(kBasicEmoji.size(), 4u);
  EXPECT_EQ(kFamilySequence, kFamily);
  // Four people of 4 bytes and three joiners of 3 bytes make 16 + 9 = 25 bytes, and 4 + 3 = 7 code
  // points.
  EXPECT_EQ(kFamilySequence.size(), 25u);
  EXPECT_EQ(shared::CountRunes(kFamilySequence), 7u);
  EXPECT_EQ(kZeroWidthSpace.size(), 3u);
  // A letter without a row keeps the table's zero, so a row lost from the corpus would add its
  // letter to this string.
  std::string none;
  for (char c = 'A'; c <= 'Z'; ++c)
    if (ModifierCapitalOf(c) == 0) none += c;
  EXPECT_EQ(none, "SXYZ");
  // The look-up takes capitals only; NonIdempotent raises small letters before calling it.
  EXPECT_EQ(ModifierCapitalOf('a'), 0u);
  EXPECT_EQ(ModifierCapitalOf('C'), 0xA7F2u);
  EXPECT_EQ(ModifierCapitalOf('V'), 0x2C7Du);
}

// Any script's letter makes a value text, so the Greek omega passes, while Arabic-Indic digits and
// undecodable bytes do not count as letters.
TEST(EmojiBasic, AnEmojiSetOffBySpaceAtEitherEndAndBareInTheMiddle) {
  // The middle rounds down: "Anna" splits after 2 characters and "Ann" after 1. A position given
  // as a number is treated as not given at all.
  Check(EmojiBasic(),
        {
            {"Anna", {}, "damaged: Anna " + kSmile},
            {"Great service", {}, "damaged: Great service " + kSmile},
            {"\u03a91", {}, "damaged: \u03a91 " + kSmile},
            {"Anna", {at("start")}, "damaged: " + kSmile + " Anna"},
            {"Anna", {at("middle")}, "damaged: An" + kSmile + "na"},
            {"Ann", {at("middle")}, "damaged: A" + kSmile + "nn"},
            {"12345", {}, kNoLetter},
            {"2024-01-01", {}, kNoLetter},
            {"\u0663\u0664", {}, kNoLetter},
            {"\xff\xfe", {}, kNoLetter},
            {"", {}, kEmptyForEmoji},
            {"", {at("middle")}, kEmptyForEmoji},
            // A letter is there but no middle one can be sure of.
            {"\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35", {at("middle")}, kNoMiddle},
            {"a", {at("middle")}, kNoMiddle},
            {"\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35", {}, "damaged: \u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35 " + kSmile},
            // The position is read before the value is looked at.
            {"", {at("left")}, "skipped: the position \"left\" is none of start, middle or end"},
            {"Anna", {Set("position", std::int64_t{3})},
             "skipped: no position was given, so nothing says where in the value to put it"},
        });
}

// The position parameter is never read here, so "start" has no effect and even "left" raises no
// complaint.
TEST(EmojiZWJSequence, TheFamilyAlwaysAtTheEnd) {
  Check(EmojiZWJSequence(),
        {
            {"Family trip", {}, "damaged: Family trip " + kFamily},
            {"a", {}, "damaged: a " + kFamily},
            {"Anna", {at("start")}, "damaged: Anna " + kFamily},
            {"Anna", {at("left")}, "damaged: Anna " + kFamily},
            {"42", {}, kNoLetter},
            {"", {}, kEmptyForEmoji},
        });
}

// No letter is required, unlike for the emoji: "12345" splits after 5 / 2 = 2 digits. A value that
// is itself one zero width space is not empty, so it can take a second one at the start, but it
// offers no middle. A bad position is reported before an empty value is.
TEST(ZeroWidthSpace, AnInvisibleSpaceAtThePosition) {
  Check(ZeroWidthSpace(),
        {
            {"abcd", {}, "damaged: ab" + kZws + "cd"},
            {"abc", {}, "damaged: a" + kZws + "bc"},
            {"anna@example.com", {}, "damaged: anna@exa" + kZws + "mple.com"},
            {"12345", {}, "damaged: 12" + kZws + "345"},
            {"abc", {at("start")}, "damaged: " + kZws + "abc"},
            {"abc", {at("end")}, "damaged: abc" + kZws},
            {"a", {at("end")}, "damaged: a" + kZws},
            {kZws, {at("start")}, "damaged: " + kZws + kZws},
            {"a", {}, kNoMiddle},
            {kZws, {}, kNoMiddle},
            {"\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35", {}, kNoMiddle},
            {"",
             {},
             "unfit: the value is empty, and an invisible character on its own is a value that only looks empty, which "
             "is a different test"},
            {"", {at("")}, "skipped: the position \"\" is none of start, middle or end"},
        });
}

TEST(NFCVsNFD, TheCanonicalDecompositionOfTheValue) {
  // Two routes lead here: pure ASCII returns early, and other text ends here when it is both
  // composed and decomposed already. The ligature U+FB01 has only a compatibility decomposition,
  // which NFD leaves alone. A lone broken byte leaves only empty stretches, which pass both
  // checks.
  const std::string plain =
      "unfit: no character of the value has a decomposed form, so it is written the same in NFC and NFD, as plain "
      "Latin letters, digits and punctuation always are";
  // Needs text that is decomposed but not composed: "e" with U+0301 would join to U+00E9 in NFC.
  const std::string already = "unfit: the value is already decomposed, so writing it in NFD would change nothing";
  // A literal is split after \xff where the next character is a hex digit such as e, since the
  // escape would otherwise swallow it. The form is read before the value, so an empty value with a
  // null form is skipped, not unfit.
  Check(NFCVsNFD(),
        {
            {"\u00e9", {}, "damaged: e\u0301"},
            {"Zo\u00eb", {}, "damaged: Zoe\u0308"},
            {"\u0141\u00f3d\u017a", {}, "damaged: \u0141o\u0301dz\u0301"},
            {"\u1ec7", {}, "damaged: e\u0323\u0302"},
            {"\ud55c", {}, "damaged: \u1112\u1161\u11ab"},
            {"\u212b", {}, "damaged: A\u030a"},
            {"\u2126", {}, "damaged: \u03a9"},
            // Marks in the wrong order are put in canonical order.
            {"a\u0301\u0323", {}, "damaged: a\u0323\u0301"},
            // Undecodable bytes stay as they are, between decomposed stretches.
            {"\xff\u00e9", {}, "damaged: \xff" "e\u0301"},
            {"\u00e9\xc3", {}, "damaged: e\u0301\xc3"},
            {"\u00e9\xff\xfe\u00e8", {}, "damaged: e\u0301\xff\xfe" "e\u0300"},
            {"abc", {}, plain},
            {"Kowalska-Nowak 12", {}, plain},
            {"\u65e5\u672c", {}, plain},
            {"\ufb01", {}, plain},
            {"\xff", {}, plain},
            {"e\u0301", {}, already},
            {"a\u0323\u0301", {}, already},
            {"\u1112\u1161\u11ab", {}, already},
            {"", {}, "unfit: the value is empty, so there is nothing to write in another form"},
            {"\u00e9", {Set("form", std::string("NFC"))},
             "skipped: \"NFC\" is not a form this build writes. It writes NFD, the decomposed form of the same text"},
            {"\u00e9", {Set("form", std::string("nfd"))},
             "skipped: \"nfd\" is not a form this build writes. It writes NFD, the decomposed form of the same text"},
            {"", {Set("form", catalog::Null{})},
             "skipped: no form was given, so nothing says which normalisation form to write"},
        });
}

TEST(NonIdempotent, LettersWithARaisedCapitalBecomeIt) {
  const std::string nothing =
      "unfit: the value holds no Latin letter that has a raised capital form, such as the B of bigbird, so nothing in "
      "it changes between two normalisations";
  Check(NonIdempotent(),
        {
            {"Bob", {}, "damaged: \u1d2e\u1d3c\u1d2e"},
            {"Anna", {}, "damaged: \u1d2c\u1d3a\u1d3a\u1d2c"},
            {"bigbird", {}, "damaged: \u1d2e\u1d35\u1d33\u1d2e\u1d35\u1d3f\u1d30"},
            {"Zo\u00eb", {}, "damaged: Z\u1d3c\u00eb"},
            {"a-b c", {}, "damaged: \u1d2c-\u1d2e \ua7f2"},
            {"fqv", {}, "damaged: \ua7f3\ua7f4\u2c7d"},
            {"\xff" "a", {}, "damaged: \xff\u1d2c"},
            {"123", {}, nothing},
            {"xyz", {}, nothing},
            {"SXYZsxyz", {}, nothing},
            {"\u00c0\u00e9", {}, nothing},
            {"", {}, nothing},
        });
}

TEST(TurkishDotlessI, PlainIAndCapitalISwappedUnlessAnAccentFollows) {
  const std::string nothing =
      "unfit: the value has no letter i or I without an accent, so there is nothing to swap for the Turkish dotless i "
      "or dotted capital I";
  Check(TurkishDotlessI(),
        {
            {"Istanbul", {}, "damaged: \u0130stanbul"},
            {"Diyarbakir", {}, "damaged: D\u0131yarbak\u0131r"},
            {"MISSISSIPPI", {}, "damaged: M\u0130SS\u0130SS\u0130PP\u0130"},
            {"iI", {}, "damaged: \u0131\u0130"},
            {"i\u0301i", {}, "damaged: i\u0301\u0131"},
            {"ii\u0308", {}, "damaged: \u0131i\u0308"},
            {"i\xff", {}, "damaged: \u0131\xff"},
            {"i\U0001F642", {}, "damaged: \u0131\U0001F642"},
            {"i", {}, "damaged: \u0131"},
            {"i\u0301", {}, nothing},
            {"I\u0307", {}, nothing},
            {"\u0131\u0130", {}, nothing},
            {"abc", {}, nothing},
            {"", {}, nothing},
        });
}

}  // namespace
}  // namespace rvane::mutators
