#include "adapter/provider/toolkit/dates.h"

#include "adapter/provider/toolkit/digits.h"

namespace rvane::toolkit {
namespace {

// The value of a run of at most four bytes already checked to be digits: no sign, blank or
// overflow can reach it, and the sum is worked out here rather than parsed again.
std::int64_t wholeOf(std::string_view digits) {
  std::int64_t value = 0;
  for (const char c : digits) value = value * 10 + DigitValue(c);
  return value;
}

}  // namespace

std::optional<provider::Date> StrictDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::string_view year = text.substr(0, 4), month = text.substr(5, 2),
                         day = text.substr(8, 2);
  if (!AllDigits(year) || !AllDigits(month) || !AllDigits(day)) return std::nullopt;
  const provider::Date date{wholeOf(year), wholeOf(month), wholeOf(day)};
  if (!Exists(date)) return std::nullopt;
  return date;
}

}  // namespace rvane::toolkit
