#pragma once
// The digit arithmetic every identifier scheme shares: telling digits and capitals apart,
// reading and writing runs of decimal digits, and the check-digit rules (GS1 mod 10, Luhn)
// several schemes are built on. A byte of a longer UTF-8 character lies above 0x7f and is
// never a digit or a capital, so testing bytes refuses each non-ASCII character as a whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rvane::toolkit {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
// The value of a digit, and the digit of a value 0 to 9.
constexpr int DigitValue(char c) { return c - '0'; }
constexpr char DigitChar(int value) { return static_cast<char>('0' + value); }

// Whether every byte is '0' to '9'; true for the empty text.
bool AllDigits(std::string_view text);

// The zero-based place of the first byte that is not a digit; none when all are.
std::optional<std::size_t> FirstNonDigit(std::string_view text);

// The text as an unsigned whole number when it is one or more ASCII digits and nothing else
// (no sign, no blank, no second sign as in "+-5") and fits in 64 bits; none otherwise, so a
// value beyond 2^64 - 1 is refused rather than wrapped.
std::optional<std::uint64_t> ReadWhole(std::string_view text);

// Writes value as exactly width digits from at onwards, leading zeros kept; the digits above
// width are dropped, so callers pass a value below 10^width.
void PutDigits(char* at, std::uint64_t value, std::size_t width);

// The number as printf's %0<width>d writes it: the sign, then zeros up to width characters
// in all, then the digits.
std::string Padded(std::int64_t number, int width);

// The GS1 mod-10 check digit of a run of digits: weights 3 and 1 alternate from the last digit
// backwards (3 for the last), which is weights 1 and 3 from the first for an even run.
int GS1Check(std::string_view body);

// The Luhn check digit of a run of digits: from the last digit backwards every first, third,
// fifth ... digit is doubled and 9 taken off a doubled value above 9.
int LuhnCheck(std::string_view body);

}  // namespace rvane::toolkit
