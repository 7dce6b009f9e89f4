#pragma once
// The small arithmetic the international schemes share: reading and writing runs of decimal
// digits, and the check-digit rules (GS1 mod 10, Luhn) several of them are built on.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace rvane::intl {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
inline int DigitValue(char c) { return c - '0'; }
inline char DigitChar(int value) { return static_cast<char>('0' + value); }

// The zero-based place of the first byte that is not a digit; none when all are.
std::optional<std::size_t> FirstNonDigit(std::string_view text);

// The text as an unsigned whole number when it is one or more ASCII digits and nothing else
// (no sign, no blank, no second sign as in "+-5") and fits in 64 bits; none otherwise, so a
// value beyond 2^64 - 1 is refused rather than wrapped.
std::optional<std::uint64_t> ReadWhole(std::string_view text);

// Writes value as exactly width digits ending just before end, leading zeros kept; the digits
// above width are dropped, so callers pass a value below 10^width.
void PutDigits(char* at, std::uint64_t value, std::size_t width);

// The GS1 mod-10 check digit of a run of digits: weights 3 and 1 alternate from the last digit
// backwards (3 for the last), which is weights 1 and 3 from the first for an even run.
int GS1Check(std::string_view body);

// The Luhn check digit of a run of digits: from the last digit backwards every first, third,
// fifth ... digit is doubled and 9 taken off a doubled value above 9.
int LuhnCheck(std::string_view body);

}  // namespace rvane::intl
