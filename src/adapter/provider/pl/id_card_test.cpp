/*
 * Tests the identity card scheme against check digits worked by hand and against draws the tests
 * make for themselves. The generating tests ask the same seed::Draws for the same entity, row,
 * field and purpose as the scheme does, then compare the text with the numbers drawn. This ties
 * the scheme to its purpose suffixes and bounds, so a change to either shows up as a failure.
 */
#include "adapter/provider/pl/id_card.h"

#include <gtest/gtest.h>

#include <string>

#include "adapter/provider/pl/test_print.h"

namespace rvane::pl {
namespace {

using provider::Verdict;

const std::string kEntity = "person";
const std::string kField = "id_card";

// Entity and field are the same constants the tests use in their own draws, so both sides reach
// the same coordinate; only the row and purpose vary.
provider::Ask requestFor(const seed::Draws& draws, std::int64_t row,
                             std::string_view purpose = "value") {
  return {.Draws = draws,
          .At = {.Entity = kEntity, .Row = row, .Field = kField, .Purpose = purpose},
          .Agrees = {}};
}

TEST(IDCard, NamesItselfAndItsCapabilities) {
  const IDCard card;
  EXPECT_EQ(card.ID(), "PL.id_card");
  EXPECT_EQ(card.Capabilities(), std::vector<capability::Name>{"identifier.check-digit"});
  // The lookup starts from the Scheme base, as for a caller that does not know the concrete class,
  // and shows that the capability named above is backed by the interface.
  EXPECT_NE(provider::As<provider::CheckDigited>(static_cast<const provider::Scheme&>(card)),
            nullptr);
}

// The check digit rule worked by hand. ABA300000: A 10 x 7 + B 11 x 3 + A 10 x 1 = 113, the
// zeros add nothing, so the check digit is 3. ABC123456: 70 + 33 + 12 + 2 x 7 + 3 x 3 + 4 x 1
// + 5 x 7 + 6 x 3 = 195, so 5 where 1 is written.
TEST(IDCard, Validates) {
  // One wording serves every malformed text, whatever is wrong with it.
  const std::string forms =
      "a Polish identity card number is three capital letters and six digits, written ABC123456 "
      "or ABC 123456";
  struct Case {
    std::string value;
    Verdict want;
  };
  const Case cases[] = {
      {"ABA300000", {.Valid = true}},
      {"ABA 300000", {.Valid = true}},
      {"ABC523456", {.Valid = true}},
      {"ABC 523456", {.Valid = true}},
      {"ABC123456", {.Reason = "the check digit is the first of the six digits, and it is 1 "
                               "where it should be 5"}},
      {"ABC 123456", {.Reason = "the check digit is the first of the six digits, and it is 1 "
                                "where it should be 5"}},
      {"ZZZ000000", {.Reason = "the check digit is the first of the six digits, and it is 0 "
                               "where it should be 5"}},  // 35 x 11 = 385
      {"ZZZ500000", {.Valid = true}},
      {"abc523456", {.Reason = forms}},
      {"AbC523456", {.Reason = forms}},
      {"ABC  523456", {.Reason = forms}},
      {"AB C523456", {.Reason = forms}},
      {"ABC52 3456", {.Reason = forms}},
      {"ABC\t523456", {.Reason = forms}},
      {"ABC-523456", {.Reason = forms}},
      {" ABC523456", {.Reason = forms}},
      {"ABC52345", {.Reason = forms}},
      {"ABC5234567", {.Reason = forms}},
      {"AB1523456", {.Reason = forms}},
      {"ABCD23456", {.Reason = forms}},
      {"\u00c4BC52345", {.Reason = forms}},
      {"", {.Reason = forms}},
  };
  const IDCard card;
  // The whole verdict is compared, so the wording of a reason is fixed here as well as the
  // outcome.
  for (const Case& c : cases) EXPECT_EQ(card.Validate(c.value), c.want) << c.value;
}

// Letters are the series draw in base 26, A for 0; digits 5 to 9 the serial draw.
TEST(IDCard, DrawsWithItsOwnPurposesOnly) {
  const IDCard card;
  const seed::Draws draws("id-card-tests");
  // With the empty purpose, the suffix alone is the purpose of the draw.
  for (const std::string purpose : {"value", ""}) {
    for (std::int64_t row = 0; row < 2000; ++row) {
      auto draw = [&](const std::string& suffix, std::int64_t bound) {
        const std::string p = purpose + suffix;
        return draws.IntN({.Entity = kEntity, .Row = row, .Field = kField, .Purpose = p}, bound);
      };
      // The bounds are written out as numbers, 17576 being 26^3, so the test does not lean on the
      // constants of the scheme.
      const std::int64_t series = draw(":id-card-series", 17576);
      const std::int64_t serial = draw(":id-card-serial", 100000);
      const fault::Result<std::string> got = card.Generate(requestFor(draws, row, purpose));
      ASSERT_TRUE(got.ok());
      ASSERT_EQ(got->size(), 9u);
      // Worked from the first letter down, where the scheme works from the last: 703 / 676 = 1,
      // 703 / 26 % 26 = 1 and 703 % 26 = 1, so "BBB".
      const std::string letters = {static_cast<char>('A' + series / 676),
                                   static_cast<char>('A' + series / 26 % 26),
                                   static_cast<char>('A' + series % 26)};
      EXPECT_EQ(got->substr(0, 3), letters);
      // Index 3 is the check digit, so the serial starts at 4. Reading it as a number ignores
      // leading zeros; the size test above and the next test cover those.
      EXPECT_EQ(std::stoll(got->substr(4)), serial);
      // Validate and the generator share one sum, so this shows that they agree; the hand-worked
      // cases above show that the sum is right.
      EXPECT_EQ(card.Validate(*got), Verdict{.Valid = true}) << *got;
    }
  }
}

// The extreme draws, found by searching rows: a series draw of 0 is AAA, a serial draw of 7
// is 00007.
TEST(IDCard, WritesTheLowestDrawsWithLeadingAsAndZeros) {
  const IDCard card;
  const seed::Draws draws("id-card-tests");
  // Gives the first row whose draw is the wanted number, or -1 if none of the three million rows
  // has it, which the ASSERT_GE after each call turns into a failure.
  auto rowWhere = [&](const std::string& purpose, std::int64_t bound, std::int64_t want) {
    for (std::int64_t row = 0; row < 3'000'000; ++row)
      if (draws.IntN({.Entity = kEntity, .Row = row, .Field = kField, .Purpose = purpose},
                      bound) == want)
        return row;
    return std::int64_t{-1};
  };
  const std::int64_t aaa = rowWhere(":id-card-series", 17576, 0);
  ASSERT_GE(aaa, 0);
  // The purpose is empty because rowWhere searched with the bare suffix; another purpose would
  // lead to a different draw for this row.
  const fault::Result<std::string> first = card.Generate(requestFor(draws, aaa, ""));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->substr(0, 3), "AAA");
  const std::int64_t seven = rowWhere(":id-card-serial", 100000, 7);
  ASSERT_GE(seven, 0);
  const fault::Result<std::string> second = card.Generate(requestFor(draws, seven, ""));
  ASSERT_TRUE(second.ok());
  // Compared as text, so a serial written without its leading zeros would fail.
  EXPECT_EQ(second->substr(4), "00007");
  EXPECT_TRUE(card.Validate(*first).Valid && card.Validate(*second).Valid);
}

TEST(IDCard, RewritesTheCheckDigitInTheFormItWasWritten) {
  // CheckDigits gives the 1 that was written even though the corrected number has 5. The last case
  // expects the tab shown as a backslash and a t, which the raw string spells out as two
  // characters.
  const provider::CheckDigitCase cases[] = {
      {"ABA300000", "3", "ABA300000", true},
      {"ABC123456", "1", "ABC523456", true},
      {"ABC 123456", "1", "ABC 523456", true},
      {"abc123456", std::nullopt, R"(id_card: "abc123456" is not written as ABC123456 or ABC 123456)",
       false},
      {"ABC\t123456", std::nullopt,
       R"(id_card: "ABC\t123456" is not written as ABC123456 or ABC 123456)", false},
  };
  provider::ExpectCheckDigits(IDCard(), cases);
}

}  // namespace
}  // namespace rvane::pl
