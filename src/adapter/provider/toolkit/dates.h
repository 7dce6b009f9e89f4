#pragma once
// Days of the proleptic Gregorian calendar, as the schemes that encode a date (PESEL), the
// value domains that draw one and the mutators that move one need them: whether a year is a
// leap year, how many days a month has, whether a date is a real calendar day, and a date read
// strictly as YYYY-MM-DD.

#include <cstdint>
#include <optional>
#include <string_view>

#include "domain/provider/values.h"

namespace rvane::toolkit {

// Gregorian leap years: divisible by 4 and not by 100, or by 400.
constexpr bool LeapYear(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The days of the month (1 to 12) in the year; 0 for any other month.
constexpr std::int64_t DaysIn(std::int64_t year, std::int64_t month) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      return 31;
    case 4: case 6: case 9: case 11:
      return 30;
    case 2:
      return LeapYear(year) ? 29 : 28;
    default:
      return 0;
  }
}

// Whether the month is 1 to 12 and the day 1 to the days of that month; any year is taken.
constexpr bool Exists(const provider::Date& date) {
  return date.Month >= 1 && date.Month <= 12 && date.Day >= 1 &&
         date.Day <= DaysIn(date.Year, date.Month);
}

// A date written strictly as YYYY-MM-DD (ten bytes, hyphens at the fifth and eighth, eight
// digits) that exists; none for anything else, a sign, a blank or a missing zero included.
// Year 0000 is read as the year 0, a leap year of the proleptic calendar.
std::optional<provider::Date> StrictDate(std::string_view text);

}  // namespace rvane::toolkit
