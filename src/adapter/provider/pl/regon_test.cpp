/*
 * Tests the REGON scheme by generating numbers and working out their parts anew, and by handing
 * fixed texts to Validate and the check digit calls. The expected body comes from the same seed
 * and coordinate through seed::Draws, so the tests pin the purpose suffix and the bound as well as
 * the layout.
 */
#include "adapter/provider/pl/regon.h"

#include <gtest/gtest.h>

#include <string>

#include "adapter/provider/pl/test_print.h"

namespace rvane::pl {
namespace {

using provider::Verdict;

const std::string kEntity = "firm";
const std::string kField = "regon";

TEST(REGON, NamesItselfAndItsCapabilities) {
  const REGON regon;
  EXPECT_EQ(regon.ID(), "PL.regon");
  EXPECT_EQ(regon.Capabilities(), std::vector<capability::Name>{"identifier.check-digit"});
  EXPECT_NE(provider::As<provider::CheckDigited>(static_cast<const provider::Scheme&>(regon)),
            nullptr);
}

// The number is its one draw in eight digits and the check digit; a remainder of ten is
// written as 0 and still valid.
TEST(REGON, DrawsWithItsOwnPurposeOnly) {
  const REGON regon;
  const seed::Draws draws("regon-tests");
  // A remainder of ten comes up about once in eleven numbers. The flag proves that the 4000 rows
  // really met it; without that the folding could go untested unnoticed.
  bool foldedSeen = false;
  for (const std::string purpose : {"value", ""}) {
    for (std::int64_t row = 0; row < 2000; ++row) {
      // Named so that the text outlives the coordinate's view of it.
      const std::string p = purpose + ":regon-body";
      const std::int64_t body =
          draws.IntN({.Entity = kEntity, .Row = row, .Field = kField, .Purpose = p}, 100000000);
      const fault::Result<std::string> got = regon.Generate(
          {.Draws = draws,
           .At = {.Entity = kEntity, .Row = row, .Field = kField, .Purpose = purpose},
           .Agrees = {}});
      ASSERT_TRUE(got.ok());
      ASSERT_EQ(got->size(), 9u);
      EXPECT_EQ(std::stoll(got->substr(0, 8)), body);
      // Written out again here, so a slip in the scheme's own table is not repeated in the
      // expected value.
      static constexpr int kWeights[] = {8, 9, 2, 3, 4, 5, 6, 7};
      int sum = 0;
      for (std::size_t i = 0; i < 8; ++i) sum += ((*got)[i] - '0') * kWeights[i];
      // The second modulus turns 10 into 0 and leaves 0 to 9 alone.
      EXPECT_EQ((*got)[8] - '0', sum % 11 % 10) << *got;
      if (sum % 11 == 10) foldedSeen = true;
      EXPECT_EQ(regon.Validate(*got), Verdict{.Valid = true}) << *got;
    }
  }
  EXPECT_TRUE(foldedSeen);
}

TEST(REGON, Validates) {
  const std::string bare = "a REGON is written as bare digits with no separators";
  const std::string nine = "a REGON of an entity is nine digits";
  const Verdict local{.Unsupported = true,
                      .Reason = "this is the fourteen digit number of a local unit, and this "
                                "build checks only the nine digit form"};
  struct Case {
    std::string value;
    Verdict want;
  };
  // The fourteen digit rows get the same verdict with different last digits, as that form is
  // recognised by length alone. An Arabic digit counts as a separator would: it is not a bare
  // digit.
  const Case cases[] = {
      {"123456785", {.Valid = true}},
      {"100000050", {.Valid = true}},  // a remainder of ten, written as 0
      {"100000051", {.Reason = "the check digit is 1 and should be 0"}},
      {"123456786", {.Reason = "the check digit is 6 and should be 5"}},
      {"12345678512347", local},
      {"12345678512348", local},  // whatever its check digits
      {"00000000000000", local},
      {"123-456-785", {.Reason = bare}},
      {"12345678-5", {.Reason = bare}},
      {" 123456785", {.Reason = bare}},
      {"12345678\u0665", {.Reason = bare}},
      {"12345678", {.Reason = nine}},
      {"1234567850", {.Reason = nine}},
      {"", {.Reason = nine}},
  };
  const REGON regon;
  for (const Case& c : cases) EXPECT_EQ(regon.Validate(c.value), c.want) << c.value;
}

TEST(REGON, RewritesTheCheckDigit) {
  // A wrong ninth digit is no error: it is read as it stands and then replaced. 100000059 becomes
  // 100000050, because the sum 43 leaves ten.
  const provider::CheckDigitCase cases[] = {
      {"123456785", "5", "123456785", true},
      {"123456780", "0", "123456785", true},
      {"100000059", "9", "100000050", true},
      {"12345678512347", std::nullopt,
       R"(regon: "12345678512347" is not the nine digits of an entity's number)", false},
      {"12345678", std::nullopt, R"(regon: "12345678" is not the nine digits of an entity's number)",
       false},
  };
  provider::ExpectCheckDigits(REGON(), cases);
}

}  // namespace
}  // namespace rvane::pl
