/*
 * Tests the eleven digit PESEL scheme from both sides: numbers it generates from a seed, a
 * coordinate and agreed values, and numbers it is handed to judge, read or rewrite. requestFor
 * builds the requests for Generate, and the results are cut apart by position or fed back through
 * Validate, EncodedDate and EncodedGender. Positions 0 to 5 hold the year, month code and day, 6
 * to 8 the serial, 9 the gender digit and 10 the check digit. The seed is constant, so each run
 * sees the same numbers.
 */
#include "adapter/provider/pl/pesel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "adapter/provider/pl/test_print.h"
#include "domain/provider/gender.h"
#include "domain/provider/show.h"
#include "fault/error.h"

namespace rvane::pl {
namespace {

using provider::Date;
using provider::Gender;
using provider::Verdict;

// The coordinate holds views of its texts, so these live at namespace scope: a request returned by
// requestFor still points at them. They feed the draws too, so another spelling here gives other
// numbers.
const std::string kEntity = "person";
const std::string kField = "pesel";

// An empty agreed map leaves date and gender to the draws. The purpose is only viewed, so the
// caller's text has to outlive the returned request; the tests pass literals or strings that live
// as long as the request does.
provider::Ask requestFor(std::int64_t row, const std::map<std::string, std::string>& agreed = {},
                             std::string_view purpose = "value") {
  return {.Draws = seed::Draws("pesel-tests"),
          .At = {.Entity = kEntity, .Row = row, .Field = kField, .Purpose = purpose},
          .Agrees = provider::NewAgreement(agreed)};
}

TEST(PESEL, NamesItselfAndItsCapabilities) {
  const PESEL pesel;
  EXPECT_EQ(pesel.ID(), "PL.pesel");
  // Compared as an ordered list, so a changed order fails here just as a missing name does.
  const std::vector<capability::Name> want = {"identifier.check-digit", "identifier.encodes-date",
                                              "identifier.encodes-gender"};
  EXPECT_EQ(pesel.Capabilities(), want);
  // The interfaces are looked up from the base reference, as a caller that holds some scheme would
  // do it. RangeAware must come back null: the scheme may not claim an interface beyond the three
  // above.
  const provider::Scheme& p = pesel;
  EXPECT_NE(provider::As<provider::CheckDigited>(p), nullptr);
  EXPECT_NE(provider::As<provider::DateEncoder>(p), nullptr);
  EXPECT_NE(provider::As<provider::GenderEncoder>(p), nullptr);
  EXPECT_EQ(provider::As<provider::RangeAware>(p), nullptr);
}

// 1985 lies in the 1900s, where the month is written unshifted, so the first six digits are simply
// 850714. F asks for an even tenth digit. The second call must repeat the whole string, drawn
// serial included.
TEST(PESEL, EncodesTheAgreedDateAndGender) {
  const PESEL pesel;
  const auto request = requestFor(7, {{"birth_date", "1985-07-14"}, {"gender", "F"}});
  const fault::Result<std::string> got = pesel.Generate(request);
  ASSERT_TRUE(got.ok()) << got.error().Text();
  EXPECT_EQ(got->substr(0, 6), "850714");
  EXPECT_EQ(((*got)[9] - '0') % 2, 0) << *got;
  EXPECT_TRUE(pesel.Validate(*got).Valid) << *got;
  const fault::Result<std::string> again = pesel.Generate(request);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, *got);
}

// Every century row, at its edges and inside: the number holds the agreed date and gender, and
// reads back as them.
TEST(PESEL, AgreesWithTheBirthDateAndGenderInEveryCentury) {
  struct Case {
    std::string date;
    Date want;
    std::string monthCode;
  };
  // The month code is the month plus a century offset: 80 for the 1800s, 0 for the 1900s, then 20,
  // 40 and 60 for the 2000s, 2100s and 2200s. So 1899-12 is written 92, 2100-03 is 43 and 2250-01
  // is 61. The number keeps only two digits of the year, which leaves the month code as the one
  // place where the century is stored.
  const Case cases[] = {
      {"1800-01-01", {1800, 1, 1}, "81"},   {"1899-12-31", {1899, 12, 31}, "92"},
      {"1900-01-01", {1900, 1, 1}, "01"},   {"1900-02-28", {1900, 2, 28}, "02"},
      {"1999-12-31", {1999, 12, 31}, "12"}, {"2000-02-29", {2000, 2, 29}, "22"},
      {"2004-02-29", {2004, 2, 29}, "22"},  {"2099-12-31", {2099, 12, 31}, "32"},
      {"2100-03-01", {2100, 3, 1}, "43"},   {"2199-11-30", {2199, 11, 30}, "51"},
      {"2250-01-01", {2250, 1, 1}, "61"},   {"2299-12-31", {2299, 12, 31}, "72"},
  };
  const PESEL pesel;
  for (const Case& c : cases) {
    for (const auto& [spelling, gender] :
         {std::pair{"male", Gender::kMale}, std::pair{"female", Gender::kFemale}}) {
      // The serial and the gender digit are drawn per row and may vary; the agreed parts must hold
      // whatever they come to.
      for (std::int64_t row = 0; row < 5; ++row) {
        const fault::Result<std::string> got =
            pesel.Generate(requestFor(row, {{"birth_date", c.date}, {"gender", spelling}}));
        ASSERT_TRUE(got.ok()) << c.date << ": " << got.error().Text();
        EXPECT_EQ(got->substr(2, 2), c.monthCode) << c.date;
        // In a text written YYYY-MM-DD offset 2 is the short year and offset 8 the day. Both go
        // into the number unchanged; only the month is shifted.
        EXPECT_EQ(got->substr(0, 2), c.date.substr(2, 2)) << c.date;
        EXPECT_EQ(got->substr(4, 2), c.date.substr(8, 2)) << c.date;
        EXPECT_EQ(pesel.EncodedDate(*got), c.want) << *got;
        EXPECT_EQ(pesel.EncodedGender(*got), gender) << *got;
        EXPECT_EQ(pesel.Validate(*got), Verdict{.Valid = true}) << *got;
      }
    }
  }
}

// These dates are well formed, so they pass the parsing and fail when their century is sought;
// 1799-12-31 and 2300-01-01 are the nearest days outside the range. Unlike a malformed date, the
// failure has the kind kData, a hint, and the kErrOutOfRange mark, which can be tested for without
// reading the text.
TEST(PESEL, ADateNoCenturyHoldsIsADataFailureWithAHint) {
  const PESEL pesel;
  for (const std::string date : {"1799-12-31", "2300-01-01", "0000-01-01", "9999-12-31"}) {
    const fault::Result<std::string> got = pesel.Generate(requestFor(0, {{"birth_date", date}}));
    ASSERT_FALSE(got.ok()) << date;
    EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::kData);
    EXPECT_EQ(got.error().Text(), "pesel: " + date +
                                      " cannot be written: the scheme covers the years 1800 to "
                                      "2299 only");
    EXPECT_EQ(fault::InsteadOf(got.error()), "give a date of birth in those years");
    EXPECT_TRUE(fault::Carries(got.error(), kErrOutOfRange));
  }
}

// Whatever is wrong with an agreed value, the failure is a plain one the caller gives a kind.
TEST(PESEL, RefusesAgreedValuesItCannotEncodeWithPlainErrors) {
  // The message is compared whole, so the list and its order must match exactly. It runs in byte
  // order, which puts the accented spelling after mezczyzna: its second letter begins with a byte
  // above ASCII.
  const std::string spellings =
      "which are 1, 2, f, female, k, kobieta, m, male, man, mezczyzna, m\u0119\u017cczyzna, woman";
  struct Case {
    std::map<std::string, std::string> agreed;
    std::string text;
  };
  // A date needs exactly ten characters with plain digits in the digit places. Rows such as
  // +985-07-14 or 1985--7-14 have the right length and would slip past a number parser that takes
  // signs. Days that do not exist get the same text as a bad layout: 1900 is no leap year, so
  // 1900-02-29 fails. In the raw string the tab is a backslash and a t, which is how the message
  // shows it; the Arabic digit needs an ordinary literal, because raw ones leave character escapes
  // unconverted.
  const Case cases[] = {
      {{{"birth_date", "1985-7-14"}}, R"(pesel: "1985-7-14" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "14.07.1985"}}, R"(pesel: "14.07.1985" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "1985.07.14"}}, R"(pesel: "1985.07.14" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "2001-02-30"}}, R"(pesel: "2001-02-30" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "1900-02-29"}}, R"(pesel: "1900-02-29" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "1985-13-01"}}, R"(pesel: "1985-13-01" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "1985-00-10"}}, R"(pesel: "1985-00-10" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "1985-07-00"}}, R"(pesel: "1985-07-00" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "+985-07-14"}}, R"(pesel: "+985-07-14" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "-985-07-14"}}, R"(pesel: "-985-07-14" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "1985-+7-14"}}, R"(pesel: "1985-+7-14" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "1985--7-14"}}, R"(pesel: "1985--7-14" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", " 985-07-14"}}, R"(pesel: " 985-07-14" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "1985-07-14 "}}, R"(pesel: "1985-07-14 " is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "1985-07--5"}}, R"(pesel: "1985-07--5" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "+-85-07-14"}}, R"(pesel: "+-85-07-14" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "1985-07-+5"}}, R"(pesel: "1985-07-+5" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "\u0661985-07-14"}},
       "pesel: \"\u0661985-07-14\" is not a date written as YYYY-MM-DD"},
      {{{"birth_date", "01985-07-14"}}, R"(pesel: "01985-07-14" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", ""}}, R"(pesel: "" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "1985-07-1\t"}}, R"(pesel: "1985-07-1\t" is not a date written as YYYY-MM-DD)"},
      {{{"gender", "x"}}, R"(pesel: "x" is not a gender this scheme can encode, )" + spellings},
      {{{"gender", ""}}, R"(pesel: "" is not a gender this scheme can encode, )" + spellings},
      // The date is read before the gender, the gender before the century is sought.
      {{{"birth_date", "1985-7-14"}, {"gender", "x"}},
       R"(pesel: "1985-7-14" is not a date written as YYYY-MM-DD)"},
      {{{"birth_date", "1799-01-01"}, {"gender", "x"}},
       R"(pesel: "x" is not a gender this scheme can encode, )" + spellings},
  };
  const PESEL pesel;
  for (const Case& c : cases) {
    const fault::Result<std::string> got = pesel.Generate(requestFor(3, c.agreed));
    ASSERT_FALSE(got.ok()) << c.text;
    EXPECT_EQ(got.error().Text(), c.text);
    // Plain means both of these: the error is not a fault, and no kind is set on it, so KindOf
    // answers kUnknown.
    EXPECT_FALSE(got.error().IsFault()) << c.text;
    EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::kUnknown) << c.text;
  }
}

TEST(PESEL, ReadsEveryAcceptedGenderSpelling) {
  struct Case {
    std::string written;
    Gender want;
  };
  // Blanks around the word and letter case do not count, and the case rule covers the accented
  // Polish capitals as well. The digits stand for a gender here: 1 is male, 2 is female.
  const Case cases[] = {
      {"kobieta", Gender::kFemale},   {" Kobieta\t", Gender::kFemale}, {"  MALE  ", Gender::kMale},
      {"M\u0118\u017bCZYZNA", Gender::kMale}, {"1", Gender::kMale},     {"2", Gender::kFemale},
      {"woman", Gender::kFemale},     {"F", Gender::kFemale},          {"m", Gender::kMale},
  };
  const PESEL pesel;
  for (const Case& c : cases) {
    // A scheme that ignored the agreed gender would draw the tenth digit, and its parity could
    // match by luck on a single row. Matching on all twenty has about one chance in a million if
    // the draw is even.
    for (std::int64_t row = 0; row < 20; ++row) {
      const fault::Result<std::string> got = pesel.Generate(requestFor(row, {{"gender", c.written}}));
      ASSERT_TRUE(got.ok()) << c.written << ": " << got.error().Text();
      EXPECT_EQ(pesel.EncodedGender(*got), c.want) << c.written << " " << *got;
    }
  }
}

// The scheme reads plain ASCII spellings on a quicker path of its own; whatever the text, the
// gender it encodes is the one ParseGender reads, and it refuses what ParseGender refuses.
TEST(PESEL, ReadsEveryGenderExactlyAsParseGenderDoes) {
  // The texts mix letter case, padding, near misses such as males and femal, no-break spaces, a
  // combining mark and bytes that are not valid UTF-8. No result is listed, since ParseGender
  // supplies it; a text added here needs no expected gender.
  const std::string written[] = {
      "female", "FEMALE", "Female", "fEmAlE", "MAN", "Woman", "K", "KOBIETA", "MEZCZYZNA",
      "1", "2", "3", "0", "x", "males", "femal", "f ", " f", "\tm\n", "f\u00a0", "\u00a0m",
      "M\u0118\u017bCZYZNA", "m\u0119\u017cczyzna", "MAN\u0307", "ma\u00f1", "\xff", "f\x80",
      "verylongspellingthatisnotagender", "-", "m-", "\u0130", "k\u0131"};
  const PESEL pesel;
  for (const std::string& w : written) {
    const std::optional<Gender> want = provider::ParseGender(w);
    const fault::Result<std::string> got = pesel.Generate(requestFor(11, {{"gender", w}}));
    // Ends the test on a disagreement, so the number below is read only when both sides accepted
    // the text.
    ASSERT_EQ(got.ok(), want.has_value()) << provider::Show(w);
    if (want) {
      EXPECT_EQ(pesel.EncodedGender(*got), want) << provider::Show(w);
    }
  }
}

// Without agreements: dates across 1940-01-01 to 2009-12-31 and every tenth digit.
TEST(PESEL, DrawsTheDateAndGenderDigitWithoutAgreements) {
  const PESEL pesel;
  // Sets keep distinct values, so their sizes at the end tell what was reached. 3000 rows make
  // about 43 for each of the 70 years on average. With a fixed seed the coverage is the same at
  // each run and not a matter of luck.
  std::set<char> genderDigits;
  std::set<std::int64_t> years, months, days;
  for (std::int64_t row = 0; row < 3000; ++row) {
    const fault::Result<std::string> got = pesel.Generate(requestFor(row));
    ASSERT_TRUE(got.ok()) << got.error().Text();
    ASSERT_TRUE(pesel.Validate(*got).Valid) << *got;
    const std::optional<Date> date = pesel.EncodedDate(*got);
    ASSERT_TRUE(date) << *got;
    EXPECT_GE(date->Year, 1940);
    EXPECT_LE(date->Year, 2009);
    years.insert(date->Year);
    months.insert(date->Month);
    days.insert(date->Day);
    genderDigits.insert((*got)[9]);
  }
  // 1940 to 2009 is 70 years with both ends counted. A year bound one too small leaves 69 here,
  // and one too large is caught by the limit on the year above.
  EXPECT_EQ(years.size(), 70u);
  EXPECT_EQ(months.size(), 12u);
  EXPECT_EQ(days.size(), 31u);
  EXPECT_EQ(genderDigits.size(), 10u);
}

// The number is made of exactly these draws, each at the request's coordinate with its own
// purpose suffix; nothing else is drawn, and no date is drawn when one is agreed.
TEST(PESEL, DrawsWithItsOwnPurposesOnly) {
  const PESEL pesel;
  const seed::Draws draws("pesel-tests");
  // An empty purpose, and one that already holds a colon, must be suffixed like any other: the
  // year is then drawn under ":pesel-year" or "pesel:extra:pesel-year".
  for (const std::string purpose : {"value", "", "pesel:extra"}) {
    for (std::int64_t row = 0; row < 50; ++row) {
      auto draw = [&](const std::string& suffix, std::int64_t bound) {
        // Held in a named string because the coordinate only views it, and the view must last
        // through the IntN call.
        const std::string p = purpose + suffix;
        return draws.IntN({.Entity = kEntity, .Row = row, .Field = kField, .Purpose = p}, bound);
      };
      const std::int64_t year = 1940 + draw(":pesel-year", 70);
      const std::int64_t month = 1 + draw(":pesel-month", 12);
      // Division by four is leap rule enough here: 2000 is the only century year between 1940 and
      // 2009, and it is a leap year. The bound for the day depends on year and month, so those two
      // are worked out first.
      const std::int64_t days = month == 2 ? (year % 4 == 0 ? 29 : 28)
                                : (month == 4 || month == 6 || month == 9 || month == 11) ? 30 : 31;
      const std::int64_t day = 1 + draw(":pesel-day", days);
      const std::int64_t serial = draw(":pesel-serial", 1000);
      const std::int64_t gender = draw(":pesel-gender", 10);

      const fault::Result<std::string> drawn = pesel.Generate(requestFor(row, {}, purpose));
      ASSERT_TRUE(drawn.ok());
      EXPECT_EQ(pesel.EncodedDate(*drawn), (Date{year, month, day}));
      // Comparing as numbers lets the leading zeros drop out: a serial drawn as 7 is written 007
      // and reads back as 7.
      EXPECT_EQ(std::stoll(drawn->substr(6, 3)), serial);
      EXPECT_EQ((*drawn)[9] - '0', gender);

      // The coordinate is the same, now with agreements. The serial must not move, because each
      // draw has its own suffix and leaving out the date draws shifts nothing. Male sets the
      // lowest bit of the drawn gender digit: 4 becomes 5, and 5 stays 5. The agreed date is
      // written 042229, its month 2 plus 20 for the 2000s.
      const fault::Result<std::string> agreed =
          pesel.Generate(requestFor(row, {{"birth_date", "2004-02-29"}, {"gender", "male"}}, purpose));
      ASSERT_TRUE(agreed.ok());
      EXPECT_EQ(agreed->substr(0, 6), "042229");
      EXPECT_EQ(std::stoll(agreed->substr(6, 3)), serial);
      EXPECT_EQ((*agreed)[9] - '0', gender | 1);
    }
  }
}

// A long purpose does not fit the draws' buffer; it must draw the same numbers all the same.
TEST(PESEL, DrawsTheSameWithAPurposeTooLongForTheBuffer) {
  const PESEL pesel;
  // With the suffix ":pesel-serial" the purpose comes to 413 bytes. A purpose cut short to fit
  // would name another coordinate and so miss the serial expected below.
  const std::string purpose(400, 'p');
  const seed::Draws draws("pesel-tests");
  const std::string p = purpose + ":pesel-serial";
  const std::int64_t serial =
      draws.IntN({.Entity = kEntity, .Row = 9, .Field = kField, .Purpose = p}, 1000);
  const fault::Result<std::string> got = pesel.Generate(requestFor(9, {}, purpose));
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(std::stoll(got->substr(6, 3)), serial);
  EXPECT_TRUE(pesel.Validate(*got).Valid);
}

// The check digit weighs the first ten digits by 1, 3, 7, 9, 1, 3, 7, 9, 1, 3 and is what the last
// digit of the sum lacks to ten. For 4405140135 the sum is 101, so 9 is due and 44051401358 is
// refused. For 0422290012 it is 80, and then the check digit is 0, not ten.
TEST(PESEL, Validates) {
  struct Case {
    std::string value;
    Verdict want;
  };
  // The reasons show the order of the checks: length, digits, month, date, and the check digit
  // last. 44130100000 has a wrong check digit too, 0 where 7 is due, yet the month is what gets
  // named. Length is counted in bytes, so ten digits and an accented letter make 12, while nine
  // digits and the same letter make 11 and fail as not digits only.
  const Case cases[] = {
      {"44051401359", {.Valid = true}},
      {"02222900126", {.Reason = "the encoded date 2002-02-29 does not exist"}},
      {"04222900120", {.Valid = true}},
      {"4405140135", {.Reason = "a PESEL has 11 digits, this one has 10"}},
      {"440514013590", {.Reason = "a PESEL has 11 digits, this one has 12"}},
      {"", {.Reason = "a PESEL has 11 digits, this one has 0"}},
      {"4405140135\u00e9", {.Reason = "a PESEL has 11 digits, this one has 12"}},
      {"440514013\u00e9", {.Reason = "a PESEL is digits only"}},
      {"4405140135X", {.Reason = "a PESEL is digits only"}},
      {"44051 01359", {.Reason = "a PESEL is digits only"}},
      {"-4405140135", {.Reason = "a PESEL is digits only"}},
      {"44130100000", {.Reason = "the month does not belong to any century the scheme covers"}},
      {"44000100000", {.Reason = "the month does not belong to any century the scheme covers"}},
      {"44930100000", {.Reason = "the month does not belong to any century the scheme covers"}},
      {"85023000013", {.Reason = "the encoded date 1985-02-30 does not exist"}},
      {"02003000018", {.Reason = "the month does not belong to any century the scheme covers"}},
      {"00810000000", {.Reason = "the encoded date 1800-01-00 does not exist"}},
      {"44051401358", {.Reason = "the check digit is 8 and should be 9"}},
      {"92123103458", {.Valid = true}},
      {"61010100702", {.Valid = true}},
  };
  const PESEL pesel;
  for (const Case& c : cases) EXPECT_EQ(pesel.Validate(c.value), c.want) << c.value;
}

TEST(PESEL, ReadsTheDateAndGenderWithoutLookingAtTheCheckDigit) {
  struct Case {
    std::string value;
    std::optional<Date> date;
    std::optional<Gender> gender;
  };
  // Date and gender are read apart from each other. 02222900126 names a day that does not exist
  // and gives no date, but its tenth digit 2 still reads as female. Text that is not eleven ASCII
  // digits gives neither.
  const Case cases[] = {
      {"44051401359", Date{1944, 5, 14}, Gender::kMale},
      {"44051401350", Date{1944, 5, 14}, Gender::kMale},  // check digit wrong
      {"02222900126", std::nullopt, Gender::kFemale},  // 2002-02-29 does not exist
      {"04222900120", Date{2004, 2, 29}, Gender::kFemale},
      {"92123103458", Date{1992, 12, 31}, Gender::kMale},
      {"92923103452", Date{1892, 12, 31}, Gender::kMale},
      {"44130100000", std::nullopt, Gender::kFemale},  // no century
      {"4405140135", std::nullopt, std::nullopt},
      {"4405140135X", std::nullopt, std::nullopt},
      {"4405140135\u0661", std::nullopt, std::nullopt},
  };
  const PESEL pesel;
  for (const Case& c : cases) {
    EXPECT_EQ(pesel.EncodedDate(c.value), c.date) << c.value;
    EXPECT_EQ(pesel.EncodedGender(c.value), c.gender) << c.value;
  }
}

TEST(PESEL, RewritesTheGender) {
  struct Case {
    std::string before;
    Gender gender;
    std::string after;  // or the error text
    bool ok;
  };
  // Only the lowest bit of the tenth digit changes, and then the check digit. Making 44051401359
  // female turns the 5 into 4, the weighted sum falls from 101 to 98, and the result ends in 42. A
  // digit that already fits is kept, but the check digit is computed anew even then. A gender
  // outside the two is refused, and its name comes out empty in the text.
  const Case cases[] = {
      {"85071401200", Gender::kFemale, "85071401200", true},
      {"85071401200", Gender::kMale, "85071401217", true},
      {"44051401359", Gender::kMale, "44051401359", true},
      {"44051401359", Gender::kFemale, "44051401342", true},
      {"44051401350", Gender::kMale, "44051401359", true},  // check digit put right
      {"4405140135", Gender::kMale, R"(pesel: "4405140135" is not eleven digits)", false},
      {"44051401359 ", Gender::kMale, R"(pesel: "44051401359 " is not eleven digits)", false},
      {"44051401359", static_cast<Gender>(7),
       R"(pesel: the scheme encodes female and male, not "")", false},
  };
  const PESEL pesel;
  for (const Case& c : cases) {
    const fault::Result<std::string> got = pesel.WithGender(c.before, c.gender);
    // Must end the test on a mismatch: the branches below read the value or the error, and just
    // one of them is there.
    ASSERT_EQ(got.ok(), c.ok) << c.before;
    if (c.ok) {
      EXPECT_EQ(*got, c.after) << c.before;
      EXPECT_TRUE(pesel.Validate(*got).Valid) << *got;
    } else {
      EXPECT_EQ(got.error().Text(), c.after);
      EXPECT_FALSE(got.error().IsFault());
    }
  }
}

TEST(PESEL, RewritesTheDate) {
  struct Case {
    std::string before;
    Date date;
    std::string after;  // or the error text
    // Looked at for failures only; in the rows that succeed it is a filler.
    fault::Kind kind;
  };
  // The century is judged before the day, so year -5 with 30 February is reported as out of range
  // and not as no date. The INT64 rows expect the value printed whole, so year, month and day may
  // not be narrowed before they are checked. In 04222901350 the 0135 of the old number survives,
  // the weighted sum is 100 and the check digit becomes 0.
  const Case cases[] = {
      {"44051401359", {2004, 2, 29}, "04222901350", fault::Kind::kUnknown},
      {"44051401359", {1899, 12, 31}, "99923101350", fault::Kind::kUnknown},
      {"44051401350", {1944, 5, 14}, "44051401359", fault::Kind::kUnknown},
      {"44051401359", {2250, 1, 1}, "50610101354", fault::Kind::kUnknown},
      {"4405140135", {2004, 2, 29}, R"(pesel: "4405140135" is not eleven digits)",
       fault::Kind::kUnknown},
      {"44051401359", {2001, 2, 30}, "pesel: 2001-02-30 is not a date", fault::Kind::kUnknown},
      {"44051401359", {2001, 4, 31}, "pesel: 2001-04-31 is not a date", fault::Kind::kUnknown},
      {"44051401359", {2001, 4, 0}, "pesel: 2001-04-00 is not a date", fault::Kind::kUnknown},
      {"44051401359", {2001, 13, 1}, "pesel: 13 is not a month", fault::Kind::kUnknown},
      {"44051401359", {2001, -1, 1}, "pesel: -1 is not a month", fault::Kind::kUnknown},
      {"44051401359", {2300, 1, 1},
       "pesel: 2300-01-01 cannot be written: the scheme covers the years 1800 to 2299 only",
       fault::Kind::kData},
      {"44051401359", {-5, 2, 30},
       "pesel: -005-02-30 cannot be written: the scheme covers the years 1800 to 2299 only",
       fault::Kind::kData},
      {"44051401359", {INT64_MAX, 1, 1},
       "pesel: 9223372036854775807-01-01 cannot be written: the scheme covers the years 1800 to "
       "2299 only",
       fault::Kind::kData},
      {"44051401359", {2000, 2, INT64_MIN}, "pesel: 2000-02--9223372036854775808 is not a date",
       fault::Kind::kUnknown},
      {"44051401359", {2000, INT64_MIN, 1}, "pesel: -9223372036854775808 is not a month",
       fault::Kind::kUnknown},
      {"44051401359", {12, 1, 1},
       "pesel: 0012-01-01 cannot be written: the scheme covers the years 1800 to 2299 only",
       fault::Kind::kData},
  };
  const PESEL pesel;
  for (const Case& c : cases) {
    const fault::Result<std::string> got = pesel.WithDate(c.before, c.date);
    // The row has no flag of its own: an error text begins "pesel: " and so holds a colon, while a
    // number never does.
    const bool wantOk = c.after.find(':') == std::string::npos;
    ASSERT_EQ(got.ok(), wantOk) << c.before << " " << c.after;
    if (wantOk) {
      EXPECT_EQ(*got, c.after) << c.before;
      // Serial and gender digit belong to the person and must survive a new date.
      EXPECT_EQ(got->substr(6, 4), c.before.substr(6, 4));
      EXPECT_EQ(pesel.EncodedDate(*got), c.date);
      EXPECT_TRUE(pesel.Validate(*got).Valid) << *got;
    } else {
      EXPECT_EQ(got.error().Text(), c.after);
      EXPECT_EQ(fault::KindOf(got.error()), c.kind) << c.after;
    }
  }
}

TEST(PESEL, RewritesTheCheckDigit) {
  // Each row gives the text, the check digit as it stands there, right or wrong, and the rewritten
  // number or the error. For 4413010000 the weighted sum is 53, so 7 is due although month 13 fits
  // no century. The last row is eleven bytes long, so length alone must not let it through.
  const provider::CheckDigitCase cases[] = {
      {"44051401359", "9", "44051401359", true},
      {"44051401350", "0", "44051401359", true},
      {"44130100000", "0", "44130100007", true},  // no century: the digits alone count
      {"4405140135", std::nullopt, R"(pesel: "4405140135" is not eleven digits)", false},
      {"4405140135\t", std::nullopt, R"(pesel: "4405140135\t" is not eleven digits)", false},
  };
  provider::ExpectCheckDigits(PESEL(), cases);
}

}  // namespace
}  // namespace rvane::pl
