#pragma once
// The text rules the record's checks lean on: what counts as blank, and how a whole number is
// printed in a problem.

#include <cstdint>
#include <string>
#include <string_view>

namespace rvane::response {

// True when the text is empty after trimming white space, white space being the Unicode
// White_Space characters. A byte that is not valid UTF-8 is not white space.
bool Blank(std::string_view text);

// The number in decimal, with a leading "-" when negative; the same on every machine.
std::string Decimal(std::int64_t number);

}  // namespace rvane::response
