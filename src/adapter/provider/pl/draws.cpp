#include "adapter/provider/pl/draws.h"

#include <charconv>
#include <cstring>

namespace rvane::pl {

Draws::Draws(const provider::Request& request) : request_(request) {
  const std::string_view purpose = request.At.Purpose;
  // An empty purpose may view no bytes at all; memcpy is not given a null pointer.
  if (!purpose.empty() && purpose.size() <= room)
    std::memcpy(buffer_.data(), purpose.data(), purpose.size());
}

std::int64_t Draws::IntN(std::string_view suffix, std::int64_t bound) {
  const std::string_view purpose = request_.At.Purpose;
  seed::Coordinate at = request_.At;
  if (purpose.size() + suffix.size() <= room) {
    if (!suffix.empty()) std::memcpy(buffer_.data() + purpose.size(), suffix.data(), suffix.size());
    at.Purpose = std::string_view(buffer_.data(), purpose.size() + suffix.size());
  } else {
    spill_.assign(purpose);
    spill_.append(suffix);
    at.Purpose = spill_;
  }
  return request_.Source.IntN(at, bound);
}

bool AllDigits(std::string_view text) {
  for (const char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

std::string Padded(std::int64_t number, int width) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  std::string_view written(digits, static_cast<std::size_t>(end - digits));
  std::string out;
  if (!written.empty() && written.front() == '-') {
    out += '-';
    written.remove_prefix(1);
  }
  const std::size_t wanted = width > 0 ? static_cast<std::size_t>(width) : 0;
  const std::size_t used = out.size() + written.size();
  if (used < wanted) out.append(wanted - used, '0');
  out += written;
  return out;
}

std::int64_t DaysIn(std::int64_t year, std::int64_t month) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      return 31;
    case 4: case 6: case 9: case 11:
      return 30;
    case 2:
      return LeapYear(year) ? 29 : 28;
    default:
      return 0;
  }
}

bool Exists(const provider::Date& date) {
  return date.Month >= 1 && date.Month <= 12 && date.Day >= 1 &&
         date.Day <= DaysIn(date.Year, date.Month);
}

namespace {

// The value of a run of at most four bytes already checked to be digits: no sign, blank or
// overflow can reach it, and the sum is worked out here rather than parsed again.
std::int64_t wholeOf(std::string_view digits) {
  std::int64_t value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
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

}  // namespace rvane::pl
