// The toolkit of the identifier schemes, table by table: digits, whole numbers, check-digit
// rules, calendar days and the suffixed draw.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "adapter/provider/toolkit/dates.h"
#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/toolkit/suffixed.h"

namespace rvane::toolkit {
namespace {

using provider::Date;

TEST(Bytes, DigitsAndCapitalsAreASCIIOnly) {
  struct Case {
    char c;
    bool digit, capital;
  } cases[] = {
      {'0', true, false},  {'5', true, false},   {'9', true, false},   {'/', false, false},
      {':', false, false}, {'A', false, true},   {'Z', false, true},   {'@', false, false},
      {'[', false, false}, {'a', false, false},  {'z', false, false},  {' ', false, false},
      {'\0', false, false}, {'\xd9', false, false}, {'\xa5', false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDigit(c.c), c.digit) << static_cast<int>(c.c);
    EXPECT_EQ(IsCapital(c.c), c.capital) << static_cast<int>(c.c);
  }
  for (int value = 0; value <= 9; ++value) {
    EXPECT_EQ(DigitChar(value), "0123456789"[value]);
    EXPECT_EQ(DigitValue(DigitChar(value)), value);
  }
}

TEST(AllDigits, EveryByteADigit) {
  struct Case {
    std::string_view text;
    bool all;
    std::optional<std::size_t> firstNonDigit;
  } cases[] = {
      {"", true, std::nullopt},
      {std::string_view(), true, std::nullopt},  // no bytes at all, not even a pointer
      {"0", true, std::nullopt},
      {"0123456789", true, std::nullopt},
      {"12a4", false, 2},
      {"x", false, 0},
      {"123 ", false, 3},
      {"-5", false, 0},
      {"12\xd9\xa5", false, 2},  // an Arabic-Indic five: two bytes, neither a digit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AllDigits(c.text), c.all) << '"' << c.text << '"';
    EXPECT_EQ(FirstNonDigit(c.text), c.firstNonDigit) << '"' << c.text << '"';
  }
}

TEST(ReadWhole, TakesDigitsOnlyAndNeverWraps) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> want;
  } cases[] = {
      {"0", 0},
      {"007", 7},
      {"0042", 42},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", std::nullopt},  // one past 64 bits
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {std::string_view(), std::nullopt},
      {"-5", std::nullopt},
      {"--5", std::nullopt},
      {"+5", std::nullopt},
      {"+-5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5\n", std::nullopt},
      {"5 5", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
      {"\xd9\xa5", std::nullopt},  // an Arabic-Indic five is not an ASCII digit
      {"\xd9\xa3", std::nullopt},  // nor is its three
  };
  for (const Case& c : cases) EXPECT_EQ(ReadWhole(c.text), c.want) << '"' << c.text << '"';
}

TEST(PutDigits, WritesExactlyTheWidthWithLeadingZeros) {
  struct Case {
    std::uint64_t value;
    std::size_t width;
    std::string_view want;  // between an 'x' before and an 'x' after
  } cases[] = {
      {42, 4, "0042"},
      {42, 6, "000042"},
      {0, 1, "0"},
      {7, 1, "7"},
      {0, 0, ""},
      {99, 2, "99"},
      {12345678, 8, "12345678"},
      {123456789, 9, "123456789"},  // one more than a run of eight
      {42, 13, "0000000000042"},
      {1'000'000'000'000'000, 16, "1000000000000000"},
      {18446744073709551615u, 20, "18446744073709551615"},
      {1234, 2, "34"},  // the digits above the width are dropped
  };
  for (const Case& c : cases) {
    std::string out(c.width + 2, 'x');
    PutDigits(out.data() + 1, c.value, c.width);
    EXPECT_EQ(out, "x" + std::string(c.want) + "x") << c.value << " in " << c.width;
  }
}

TEST(Padded, AsPrintfWritesZeroPaddedNumbers) {
  struct Case {
    std::int64_t number;
    int width;
    std::string_view want;
  } cases[] = {
      {5, 4, "0005"},
      {2004, 4, "2004"},
      {12345, 4, "12345"},
      {0, 2, "00"},
      {0, 0, "0"},
      {7, -3, "7"},
      {-5, 4, "-005"},  // the sign counts towards the width
      {-12345, 2, "-12345"},
      {std::numeric_limits<std::int64_t>::min(), 1, "-9223372036854775808"},
  };
  for (const Case& c : cases) EXPECT_EQ(Padded(c.number, c.width), c.want) << c.number;
}

TEST(CheckRules, MatchPublishedExamples) {
  // GS1's own example article number, an ISBN printed in books, and the Luhn rule's examples.
  struct Case {
    int (*rule)(std::string_view);
    std::string_view body;
    int want;
  } cases[] = {
      {GS1Check, "400638133393", 1},
      {GS1Check, "978030640615", 7},
      {GS1Check, "000000000000", 0},
      {GS1Check, "", 0},
      {LuhnCheck, "7992739871", 3},
      {LuhnCheck, "49015420323751", 8},  // an IMEI of the GSM documents
      {LuhnCheck, "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rule(c.body), c.want) << c.body;
}

TEST(Calendar, LeapYearsAndTheDaysOfEachMonth) {
  struct Case {
    std::int64_t year;
    bool leap;
  } years[] = {
      {2000, true}, {1900, false}, {2100, false}, {2400, true}, {2004, true},
      {2001, false}, {1800, false}, {0, true},    {-4, true},   {-100, false},
  };
  for (const Case& c : years) {
    EXPECT_EQ(LeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(DaysIn(c.year, 2), c.leap ? 29 : 28) << c.year;
  }
  constexpr std::int64_t kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (std::int64_t month = 1; month <= 12; ++month)
    EXPECT_EQ(DaysIn(2001, month), kLengths[month - 1]) << month;
  for (const std::int64_t month : {std::int64_t{0}, std::int64_t{13}, std::int64_t{-1}})
    EXPECT_EQ(DaysIn(2004, month), 0) << month;
}

TEST(Calendar, ExistsOnlyForRealDays) {
  struct Case {
    Date date;
    bool exists;
  } cases[] = {
      {{2004, 2, 29}, true},  {{2003, 2, 29}, false}, {{1900, 2, 29}, false},
      {{2000, 2, 29}, true},  {{2001, 4, 30}, true},  {{2001, 4, 31}, false},
      {{2001, 12, 31}, true}, {{2001, 1, 1}, true},   {{2001, 1, 0}, false},
      {{2001, 0, 1}, false},  {{2001, 13, 1}, false}, {{2001, 1, 32}, false},
      {{2001, -1, 1}, false}, {{2001, 1, -1}, false}, {{0, 2, 29}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Exists(c.date), c.exists) << c.date.Year << '-' << c.date.Month << '-' << c.date.Day;
}

TEST(StrictDate, ReadsYYYYMMDDOfARealDayOnly) {
  struct Case {
    std::string_view text;
    std::optional<Date> want;
  } cases[] = {
      {"2004-02-29", Date{2004, 2, 29}},
      {"1944-05-14", Date{1944, 5, 14}},
      {"0000-02-29", Date{0, 2, 29}},  // the year 0 of the proleptic calendar is a leap year
      {"9999-12-31", Date{9999, 12, 31}},
      {"1900-02-29", std::nullopt},
      {"2004-04-31", std::nullopt},
      {"2004-13-01", std::nullopt},
      {"2004-00-10", std::nullopt},
      {"2004-01-00", std::nullopt},
      {"2004-2-29", std::nullopt},  // a missing zero
      {"04-02-29", std::nullopt},
      {"+004-02-29", std::nullopt},
      {"-004-02-29", std::nullopt},
      {"2004-+2-29", std::nullopt},
      {" 2004-02-29", std::nullopt},
      {"2004-02-29 ", std::nullopt},
      {"2004-02-2 ", std::nullopt},
      {"2004/02/29", std::nullopt},
      {"20040229", std::nullopt},
      {"2004-02-2\xd9", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(StrictDate(c.text), c.want) << '"' << c.text << '"';
}

// What a suffixed draw must equal: the same draw at a coordinate whose purpose is the two
// texts joined in a plain string.
void expectPlainlyJoined(const seed::Coordinate& at, std::string_view suffix) {
  const seed::Draws draws("toolkit-tests");
  const std::string joined = std::string(at.Purpose) + std::string(suffix);
  seed::Coordinate plain = at;
  plain.Purpose = joined;
  constexpr std::int64_t kBound = std::int64_t{1} << 62;

  EXPECT_EQ(draws.Bytes(at, suffix), draws.Bytes(plain));
  EXPECT_EQ(Draw(draws, at, suffix, kBound), draws.IntN(plain, kBound));
  const provider::Ask ask{.Draws = draws, .At = at, .Agrees = {}};
  EXPECT_EQ(Draw(ask, suffix, kBound), draws.IntN(plain, kBound));
}

TEST(Draw, AnEmptyPurposeAndAnEmptySuffixDrawAsAPlainlyJoinedPurpose) {
  // A default view holds no pointer at all: joining it copies nothing and reads nothing.
  const seed::Coordinate empty{"people", 4, "pesel", std::string_view()};
  expectPlainlyJoined(empty, std::string_view());
  expectPlainlyJoined(empty, "");
  expectPlainlyJoined(empty, ":pesel-year");
  expectPlainlyJoined({"people", 4, "pesel", "value"}, std::string_view());
}

TEST(Draw, APurposeOfAnyLengthDrawsAsAPlainlyJoinedPurpose) {
  // Every length from none to well past the message kept on the stack, with and without a
  // suffix, so that the lengths either side of every copy size and of the stack's room are
  // all among them.
  const std::string longSuffix = ":" + std::string(199, 's');
  const std::string purposes(400, 'p');
  for (std::size_t length = 0; length <= purposes.size(); ++length) {
    const seed::Coordinate at{"people", 9, "pesel", std::string_view(purposes).substr(0, length)};
    for (const std::string_view suffix : {std::string_view(), std::string_view(":pesel-serial"),
                                          std::string_view(longSuffix)}) {
      SCOPED_TRACE(testing::Message() << length << " + " << suffix.size());
      expectPlainlyJoined(at, suffix);
    }
  }
}

}  // namespace
}  // namespace rvane::toolkit
