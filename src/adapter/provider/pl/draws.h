#pragma once
// What the Polish schemes share inside the folder: seed draws keyed on the request's purpose
// with a suffix of each scheme's own, and the digit and date rules their numbers are built on.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/provider/request.h"
#include "domain/provider/values.h"

namespace rvane::pl {

// The draws of one Generate call. The request's purpose is copied once into a buffer of the
// caller's stack and each draw writes only its own suffix after it, so a value costs no
// allocation however many draws it takes; only a purpose too long for the buffer spills into
// a string.
class Draws {
 public:
  explicit Draws(const provider::Request& request);
  Draws(const Draws&) = delete;
  Draws& operator=(const Draws&) = delete;

  // IntN of the request's source at its coordinate, the purpose followed by suffix.
  std::int64_t IntN(std::string_view suffix, std::int64_t bound);

 private:
  static constexpr std::size_t room = 160;

  const provider::Request& request_;
  std::array<char, room> buffer_;
  std::string spill_;
};

// Whether the byte is one of "0" to "9". Every byte of a multi-byte UTF-8 character lies above
// 0x7f, so testing bytes refuses each non-ASCII character as a whole, as reading characters
// would.
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether every byte of the text is a digit (true for the empty text).
bool AllDigits(std::string_view text);

// The number as printf's %0<width>d writes it: the sign, then zeros up to width characters
// in all, then the digits.
std::string Padded(std::int64_t number, int width);

// Gregorian leap years: divisible by 4 and not by 100, or by 400.
constexpr bool LeapYear(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The days of the month (1 to 12) in the year; 0 for any other month.
std::int64_t DaysIn(std::int64_t year, std::int64_t month);

// Whether the month is 1 to 12 and the day 1 to the days of that month.
bool Exists(const provider::Date& date);

// A date written strictly as YYYY-MM-DD (ten bytes, hyphens at the fifth and eighth, eight
// digits) that exists; none for anything else, a sign, a blank or a missing zero included.
std::optional<provider::Date> StrictDate(std::string_view text);

}  // namespace rvane::pl
