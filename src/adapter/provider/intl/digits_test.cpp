#include "adapter/provider/intl/digits.h"

#include <gtest/gtest.h>

#include <optional>

namespace rvane::intl {
namespace {

TEST(ReadWhole, TakesDigitsOnlyAndNeverWraps) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> want;
  } cases[] = {
      {"0", 0},
      {"0042", 42},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", std::nullopt},  // one past 64 bits
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"--5", std::nullopt},
      {"+5", std::nullopt},
      {"+-5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5 5", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
      {"\xd9\xa5", std::nullopt},  // an Arabic-Indic five is not an ASCII digit
  };
  for (const Case& c : cases) EXPECT_EQ(ReadWhole(c.text), c.want) << '"' << c.text << '"';
}

TEST(CheckRules, MatchPublishedExamples) {
  // GS1's own example article number, an ISBN printed in books, and the Luhn rule's examples.
  EXPECT_EQ(GS1Check("400638133393"), 1);
  EXPECT_EQ(GS1Check("978030640615"), 7);
  EXPECT_EQ(GS1Check("000000000000"), 0);
  EXPECT_EQ(LuhnCheck("7992739871"), 3);
  EXPECT_EQ(LuhnCheck("49015420323751"), 8);  // an IMEI of the GSM documents
  EXPECT_EQ(LuhnCheck(""), 0);
}

TEST(PutDigits, KeepsLeadingZeros) {
  char out[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
  PutDigits(out + 1, 42, 4);
  EXPECT_EQ(std::string_view(out, 6), "x0042x");
}

}  // namespace
}  // namespace rvane::intl
