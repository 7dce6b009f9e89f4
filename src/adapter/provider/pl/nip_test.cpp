/*
 * Tests the NIP scheme through its public methods. The generator test repeats the same seeded
 * draws by hand and rebuilds each number from them, so a change to a purpose suffix, a bound or
 * the order of the allowed digits makes it fail. The other tests run tables of written numbers
 * against exact verdicts and error texts, so rewording a message means changing it here too.
 */
#include "adapter/provider/pl/nip.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "adapter/provider/pl/test_print.h"

namespace rvane::pl {
namespace {

using provider::Verdict;

const std::string kEntity = "firm";
const std::string kField = "nip";

// The seed must stay the same as the one the generator test gives its own draws, or the predicted
// digits will not match the generated ones.
provider::Ask requestFor(std::int64_t row, std::string_view purpose = "value") {
  return {.Draws = seed::Draws("nip-tests"),
          .At = {.Entity = kEntity, .Row = row, .Field = kField, .Purpose = purpose},
          .Agrees = {}};
}

// Works out the remainder from its own copy of the weights, so a wrong weight in the scheme shows
// up as a disagreement. It needs at least nine characters and ignores a tenth.
int remainderOf(std::string_view digits) {
  static constexpr int kWeights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
  int sum = 0;
  for (std::size_t i = 0; i < 9; ++i) sum += (digits[i] - '0') * kWeights[i];
  return sum % 11;
}

TEST(NIP, NamesItselfAndItsCapabilities) {
  const NIP nip;
  EXPECT_EQ(nip.ID(), "PL.nip");
  EXPECT_EQ(nip.Capabilities(), std::vector<capability::Name>{"identifier.check-digit"});
  const provider::Scheme& p = nip;
  EXPECT_NE(provider::As<provider::CheckDigited>(p), nullptr);
  EXPECT_EQ(provider::As<provider::DateEncoder>(p), nullptr);
}

// Each number is made of exactly its three draws: the office digits in base 9 raised by one,
// the serial, and the ninth digit picked by its place among the allowed ones.
TEST(NIP, DrawsWithItsOwnPurposesOnly) {
  const NIP nip;
  const seed::Draws draws("nip-tests");
  std::set<char> ninths;
  // The empty purpose and the one that already holds a colon show that the suffix is simply
  // appended to whatever purpose the caller gives.
  for (const std::string purpose : {"value", "", "x:y"}) {
    for (std::int64_t row = 0; row < 2000; ++row) {
      auto draw = [&](const std::string& suffix, std::int64_t bound) {
        const std::string p = purpose + suffix;
        return draws.IntN({.Entity = kEntity, .Row = row, .Field = kField, .Purpose = p}, bound);
      };
      const std::int64_t office = draw(":nip-office", 729);
      const std::int64_t serial = draw(":nip-body", 100000);
      const fault::Result<std::string> got = nip.Generate(requestFor(row, purpose));
      ASSERT_TRUE(got.ok());
      ASSERT_EQ(got->size(), 10u);
      EXPECT_EQ(std::string(1, static_cast<char>('1' + office / 81)) +
                    static_cast<char>('1' + office / 9 % 9) + static_cast<char>('1' + office % 9),
                got->substr(0, 3));
      // The five serial digits are compared as a number, so 00042 matches a draw of 42.
      EXPECT_EQ(std::stoll(got->substr(3, 5)), serial);

      std::string allowed;
      // Candidates are tried in ascending order, as the generator does, because the draw is an
      // index into this list. The length of the list is also the bound of that draw, so both must
      // agree.
      for (char ninth = '0'; ninth <= '9'; ++ninth) {
        std::string nine = got->substr(0, 8) + ninth;
        if (remainderOf(nine) != 10) allowed += ninth;
      }
      ASSERT_TRUE(allowed.size() == 9 || allowed.size() == 10) << *got;
      const auto place = static_cast<std::size_t>(draw(":nip-ninth", static_cast<std::int64_t>(allowed.size())));
      EXPECT_EQ((*got)[8], allowed[place]) << *got;
      EXPECT_EQ((*got)[9] - '0', remainderOf(*got)) << *got;
      EXPECT_EQ(nip.Validate(*got), Verdict{.Valid = true}) << *got;
      ninths.insert((*got)[8]);
    }
  }
  // Over the 6000 numbers each digit has to turn up in ninth place at least once; a generator that
  // left one out would still pass the checks above.
  EXPECT_EQ(ninths.size(), 10u);
}

TEST(NIP, Validates) {
  const std::string forms =
      "a NIP is ten digits, written 1234563218, 123-456-32-18 or 123-45-63-218";
  struct Case {
    std::string value;
    Verdict want;
  };
  const Case cases[] = {
      {"1234563218", {.Valid = true}},
      {"123-456-32-18", {.Valid = true}},
      {"123-45-63-218", {.Valid = true}},
      {"1234-563-218", {.Reason = forms}},
      {"123-456-3218", {.Reason = forms}},
      {"123 456 32 18", {.Reason = forms}},
      {"1234563218-", {.Reason = forms}},
      {"-1234563218", {.Reason = forms}},
      {"123-456-32-18-", {.Reason = forms}},
      {"123--456-32-1", {.Reason = forms}},
      {"PL1234563218", {.Reason = forms}},
      {"123456321", {.Reason = forms}},
      {"12345632180", {.Reason = forms}},
      {"", {.Reason = forms}},
      {"123456321\u0668", {.Reason = forms}},
      {"1000000160", {.Reason = "the first nine digits leave a remainder of ten, and ten is not a "
                                "digit, so no NIP starts this way"}},
      {"100-000-01-60", {.Reason = "the first nine digits leave a remainder of ten, and ten is "
                                  "not a digit, so no NIP starts this way"}},
      {"1234563219", {.Reason = "the check digit is 9 and should be 8"}},
      {"123-45-63-210", {.Reason = "the check digit is 0 and should be 8"}},
      {"9876543210", {.Valid = true}},
      {"5234567891", {.Valid = true}},
  };
  const NIP nip;
  for (const Case& c : cases) EXPECT_EQ(nip.Validate(c.value), c.want) << c.value;
}

TEST(NIP, RewritesTheCheckDigitInTheFormItWasWritten) {
  // Each row holds the text, the check digit read from it, the rewritten number or the error text,
  // and whether rewriting succeeds. For 1000000160 the digit can still be read although no
  // rewriting is possible.
  const provider::CheckDigitCase cases[] = {
      {"1234563218", "8", "1234563218", true},
      {"1234563210", "0", "1234563218", true},
      {"123-456-32-11", "1", "123-456-32-18", true},
      {"123-45-63-219", "9", "123-45-63-218", true},
      {"1000000160", "0", R"(nip: the first nine digits of "1000000160" leave a remainder of ten, so no check digit makes them a NIP)", false},
      {"1234 563218", std::nullopt, R"(nip: "1234 563218" is not written as 1234563218, 123-456-32-18 or 123-45-63-218)", false},
  };
  provider::ExpectCheckDigits(NIP(), cases);
}

}  // namespace
}  // namespace rvane::pl
