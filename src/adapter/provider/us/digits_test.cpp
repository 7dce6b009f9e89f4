// Whole numbers and digits as the US schemes read them, and the suffixed draw purpose.

#include "adapter/provider/us/digits.h"

#include <gtest/gtest.h>

#include <string>

namespace rvane::us {
namespace {

// Checks Whole, Draw and PutDigits against exact expected results. The tests share no state, so
// they may run in any order.
TEST(Whole, ReadsDigitsOnlyAndNeverWraps) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> want;
  };
  const Case cases[] = {
      {"0", 0},
      {"007", 7},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", std::nullopt},  // one beyond 64 bits
      {"99999999999999999999999", std::nullopt},
      {"--5", std::nullopt},
      {"+-5", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5\n", std::nullopt},
      {"", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
      {"\xd9\xa3", std::nullopt},  // a digit of another script
  };
  for (const auto& c : cases) EXPECT_EQ(Whole(c.text), c.want) << c.text;
}

TEST(Draw, JoinsThePurposeAndItsSuffixWhateverTheirLength) {
  // 300 bytes exceed the 160 of Draw's own room, so this purpose is joined in the spill string.
  // The empty one and "value" (5 + 10 = 15 bytes) are joined in place.
  const std::string longPurpose(300, 'p');
  for (const std::string& purpose : {std::string(), std::string("value"), longPurpose}) {
    const seed::Coordinate at{"people", -3, "ssn", purpose};
    const Draw draw(at, ":ssn-group");
    EXPECT_EQ(draw.At().Purpose, purpose + ":ssn-group");
    EXPECT_EQ(draw.At().Entity, "people");
    EXPECT_EQ(draw.At().Row, -3);
    EXPECT_EQ(draw.At().Field, "ssn");
  }
}

TEST(PutDigits, WritesLeadingZeros) {
  // PutDigits writes into room the caller has already sized, so the string starts at six
  // characters; a '?' left in it would show a byte never written.
  std::string out(6, '?');
  PutDigits(out.data(), 42, 6);
  EXPECT_EQ(out, "000042");
}

}  // namespace
}  // namespace rvane::us
