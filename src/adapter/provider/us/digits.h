#pragma once
// Small pieces the US schemes share: reading digits and whole numbers from written values, and
// the purpose of a draw with a scheme's own suffix, built without allocating.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/seed/source.h"

namespace rvane::us {

// Whether every byte is '0' to '9'; true for the empty text. A byte of a longer UTF-8 character
// is never a digit, so reading bytes is reading characters here.
bool AllDigits(std::string_view text);

// The text as an unsigned whole number: digits only, no sign, no blank, no more than 64 bits.
// "--5", "+-5", "+5", " 5", "5 " and 18446744073709551616 are none.
std::optional<std::uint64_t> Whole(std::string_view text);

// Writes the number as exactly `width` decimal digits with leading zeros into out; the number
// must be below 10^width.
void PutDigits(char* out, std::uint64_t number, std::size_t width);

// The coordinate of a draw: the request's coordinate with its purpose followed by the scheme's
// suffix (":ssn-group"). The joined purpose lives in this object, in place when it fits, so a
// draw costs no allocation in the common case.
class Draw {
 public:
  Draw(const seed::Coordinate& at, std::string_view suffix);
  Draw(const Draw&) = delete;
  Draw& operator=(const Draw&) = delete;

  const seed::Coordinate& At() const { return at_; }

 private:
  std::array<char, 160> room_;  // left unset: only the joined bytes are read
  std::string spill_;
  seed::Coordinate at_;
};

}  // namespace rvane::us
