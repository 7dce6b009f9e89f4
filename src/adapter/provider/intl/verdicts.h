#pragma once
// The three verdicts a scheme gives and the reasons more than one scheme words the same way,
// so that every scheme of this folder says them alike.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "domain/provider/values.h"

namespace rvane::intl {

inline provider::Verdict Valid() { return {.Valid = true}; }
inline provider::Verdict Refused(std::string reason) { return {.Reason = std::move(reason)}; }
inline provider::Verdict Unsupported(std::string reason) {
  return {.Unsupported = true, .Reason = std::move(reason)};
}

// "position %d of %s is not a digit, and " + tail; position counted from 1.
std::string NotADigit(std::size_t zeroBased, std::string_view value, std::string_view tail);

// "%s is %d" with the value shown and its length in bytes, the end of every length reason.
std::string IsLong(std::string_view value);

// "the check digit is %s and should be %s", each one character shown in double quotes.
std::string WrongCheck(char written, char computed);

}  // namespace rvane::intl
