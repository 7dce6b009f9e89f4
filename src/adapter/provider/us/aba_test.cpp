// The ABA scheme: what it generates, the check digit, what it accepts and refuses, and how it
// moves a number into a spare series.

#include "adapter/provider/us/aba.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rvane::us {
namespace {

// The coordinate is fixed but for the row, so the values a test sees vary only with the seed and
// row it passes.
provider::Ask at(const std::string& seed, std::int64_t row) {
  return provider::Ask{seed::Draws(seed), {"banks", row, "routing", "value"}, {}};
}

TEST(ABA, IdentityAndCapabilities) {
  const ABA aba;
  EXPECT_EQ(aba.ID(), "US.aba");
  EXPECT_THAT(aba.Capabilities(),
              ::testing::ElementsAre("identifier.check-digit", "identifier.unassigned-target"));
  // As gives null for an interface the scheme does not implement: ABA derives from the first two,
  // not from RangeAware.
  EXPECT_NE(provider::As<provider::CheckDigited>(aba), nullptr);
  EXPECT_NE(provider::As<provider::UnassignedWritable>(aba), nullptr);
  EXPECT_EQ(provider::As<provider::RangeAware>(aba), nullptr);
}

TEST(ABA, GeneratesNineDigitsInTheSeriesOneToTwelveWithTheirCheckDigit) {
  const ABA aba;
  std::set<std::string> series;
  for (std::int64_t row = 0; row < 3000; ++row) {
    const auto value = aba.Generate(at("generate", row));
    ASSERT_TRUE(value.ok());
    ASSERT_EQ(value->size(), 9u);
    const int s = std::stoi(value->substr(0, 2));
    EXPECT_GE(s, 1) << *value;
    EXPECT_LE(s, 12) << *value;
    series.insert(value->substr(0, 2));
    EXPECT_TRUE(aba.Validate(*value).Valid) << *value;
  }
  // The bounds checked above would also hold for a series stuck on one number; twelve distinct
  // prefixes show that both ends and everything between are drawn.
  EXPECT_EQ(series.size(), 12u);
}

TEST(ABA, PinnedValues) {
  // Worked out apart from this code by tests/schemes/us_oracle.py pin.
  struct Case {
    const char* seed;
    std::int64_t row;
    const char* want;
  };
  // 113421314 is series 11, body 342131 and check digit 4; in 124064430 the weighted sum is 100,
  // so the check digit is 0. A changed draw suffix could still give valid numbers and pass the
  // test above, but not this one.
  const Case cases[] = {
      {"seed", 0, "113421314"},
      {"seed", 7, "124064430"},
      {"zzz", 0, "066655101"},
  };
  const ABA aba;
  for (const auto& c : cases) EXPECT_EQ(*aba.Generate(at(c.seed, c.row)), c.want) << c.seed;
}

TEST(ABA, ValidateSaysWhy) {
  const std::string form = "an ABA routing number is nine digits, written 123456789 or 1234-5678-9";
  struct Case {
    const char* value;
    std::string reason;  // empty: valid
  };
  // The refused forms cover length and hyphen places separately: 01-1000015 has ten bytes, while
  // 0110-00015- has the grouped length but its second hyphen one byte late.
  const Case cases[] = {
      {"011000015", ""},
      {"0110-0001-5", ""},
      {"731234569", ""},  // the series is not judged
      {"011000016", "the check digit is 6 and should be 5"},
      {"0110-0001-0", "the check digit is 0 and should be 5"},
      {"01100001", form},
      {"0110000155", form},
      {"01-1000015", form},
      {"011-000-015", form},
      {"0110 0001 5", form},
      {"0110-00015-", form},
      {"01100001a", form},
      {" 011000015", form},
      {"", form},
  };
  const ABA aba;
  for (const auto& c : cases) {
    const auto verdict = aba.Validate(c.value);
    EXPECT_EQ(verdict.Valid, c.reason.empty()) << c.value;
    // Compared for valid values too, so a valid verdict must leave its reason empty.
    EXPECT_EQ(verdict.Reason, c.reason) << c.value;
  }
}

TEST(ABA, CheckDigits) {
  const ABA aba;
  // The digit is reported as written, wrong or not; only WithCheckDigits corrects it.
  EXPECT_EQ(aba.CheckDigits("011000016"), "6");
  EXPECT_EQ(aba.CheckDigits("0110-0001-5"), "5");
  EXPECT_EQ(aba.CheckDigits("0110"), std::nullopt);
  EXPECT_EQ(*aba.WithCheckDigits("011000016"), "011000015");
  EXPECT_EQ(*aba.WithCheckDigits("0110-0001-0"), "0110-0001-5");
  EXPECT_EQ(aba.WithCheckDigits("x").error().Text(), "aba: \"x\" is not nine digits");
}

TEST(ABA, WithUnassigned) {
  struct Case {
    const char* value;
    const char* target;
    const char* want;
    // Empty when the move must succeed; otherwise want is not looked at.
    std::string error;
  };
  const std::string choices =
      "spare_series_high, spare_series_low, spare_series_middle, structurally_never_issued";
  // In series 33 the first number starts 33100001, whose weighted sum is 9 + 21 + 1 + 7 = 38, so
  // its check digit is 2. Two names share series 13: both give 131000018, and a number already
  // there is refused under either name.
  const Case cases[] = {
      {"0110-0001-5", "spare_series_middle", "3310-0001-2", ""},
      {"011000015", "spare_series_high", "731000010", ""},
      {"011000015", "spare_series_low", "131000018", ""},
      {"011000015", "structurally_never_issued", "131000018", ""},
      // Already in the series with a wrong check digit: the check digit is put right.
      {"131000010", "spare_series_low", "131000018", ""},
      {"131000018", "spare_series_low", "",
       "aba: 131000018 already sits in spare_series_low, so moving it there would change "
       "nothing"},
      {"1310-0001-8", "structurally_never_issued", "",
       "aba: 1310-0001-8 already sits in structurally_never_issued, so moving it there would "
       "change nothing"},
      {"011000015", "spare_series", "",
       "aba: \"spare_series\" is not a block this scheme has, the choices are " + choices},
      {"01100001", "spare_series_low", "", "aba: \"01100001\" is not nine digits"},
  };
  const ABA aba;
  for (const auto& c : cases) {
    const auto moved = aba.WithUnassigned(c.value, c.target);
    if (c.error.empty()) {
      // Asserted, not expected, because the next line dereferences the result, which holds a
      // number only on success.
      ASSERT_TRUE(moved.ok()) << c.value << " " << c.target << ": " << moved.error().Text();
      EXPECT_EQ(*moved, c.want) << c.value << " " << c.target;
      EXPECT_TRUE(aba.Validate(*moved).Valid) << *moved;
    } else {
      ASSERT_FALSE(moved.ok()) << c.value << " " << c.target;
      EXPECT_EQ(moved.error().Text(), c.error);
      // The error must stay plain, since the caller is the one to give it a kind.
      EXPECT_FALSE(moved.error().IsFault());
    }
  }
  // The order matters as well as the names: it is that of the table, which the choices in the
  // error text follow too.
  EXPECT_THAT(aba.UnassignedTargets(),
              ::testing::ElementsAre("spare_series_high", "spare_series_low",
                                     "spare_series_middle", "structurally_never_issued"));
}

}  // namespace
}  // namespace rvane::us
