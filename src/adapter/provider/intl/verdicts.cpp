#include "adapter/provider/intl/verdicts.h"

#include <cstdint>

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

}  // namespace rvane::intl
