/*
 * Words the refusals and answers the check-digit questions of schemes whose check digit comes
 * last. Each LastDigitChecks method calls shapeFault first and goes on only with a text it
 * accepts, so check is handed the body of a text already found to be in shape. The object holds a
 * name and two function pointers, and both pointers must be set before a call.
 */
#include "adapter/provider/intl/verdicts.h"

#include <cstdint>

#include "adapter/provider/toolkit/digits.h"
#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::intl {

std::string NotADigit(std::size_t zeroBased, std::string_view value, std::string_view tail) {
  std::string out = "position " + shared::Decimal(static_cast<std::int64_t>(zeroBased + 1)) +
                    " of " + provider::Show(value) + " is not a digit, and ";
  out += tail;
  return out;
}

std::string IsLong(std::string_view value) {
  return provider::Show(value) + " is " + shared::Decimal(static_cast<std::int64_t>(value.size()));
}

std::string WrongCheck(char written, char computed) {
  return "the check digit is " + provider::Show(std::string_view(&written, 1)) +
         " and should be " + provider::Show(std::string_view(&computed, 1));
}

provider::Verdict LastDigitChecks::Validate(std::string_view value) const {
  if (auto wrong = shapeFault(value)) return Refused(std::move(*wrong));
  // shapeFault has to refuse the empty text, because size() - 1 would wrap round to a huge index
  // here.
  const std::size_t last = value.size() - 1;
  const char computed = toolkit::DigitChar(check(value.substr(0, last)));
  if (value[last] != computed) return Refused(WrongCheck(value[last], computed));
  return Valid();
}

std::optional<std::string> LastDigitChecks::CheckDigits(std::string_view value) const {
  if (shapeFault(value)) return std::nullopt;
  // The digit as written, right or wrong; only Validate compares it.
  return std::string(value.substr(value.size() - 1));
}

fault::Result<std::string> LastDigitChecks::WithCheckDigits(std::string_view value) const {
  if (auto wrong = shapeFault(value)) return fault::Error::Plain(std::string(scheme) + ": " + *wrong);
  std::string out(value);
  out.back() = toolkit::DigitChar(check(value.substr(0, value.size() - 1)));
  return out;
}

}  // namespace rvane::intl
