#pragma once
// The three verdicts a scheme gives and the reasons more than one scheme words the same way,
// so that every scheme of this folder says them alike.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "domain/provider/values.h"
#include "fault/result.h"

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

// A scheme whose last digit checks the digits before it (the article and book numbers, the
// equipment identity): what makes a text one of the scheme at all (nullopt, or the reason it
// is not), and the check digit of the digits before the last. The three answers such a scheme
// gives about check digits follow from those two.
struct LastDigitChecks {
  std::string_view scheme;  // its name, the start of a refusal of WithCheckDigits
  std::optional<std::string> (*shapeFault)(std::string_view value);
  int (*check)(std::string_view body);

  provider::Verdict Validate(std::string_view value) const;
  std::optional<std::string> CheckDigits(std::string_view value) const;
  fault::Result<std::string> WithCheckDigits(std::string_view value) const;
};

}  // namespace rvane::intl
