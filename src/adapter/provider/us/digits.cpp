// Digits, whole numbers and suffixed draw purposes for the US schemes.

#include "adapter/provider/us/digits.h"

#include <algorithm>
#include <charconv>

namespace rvane::us {

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint64_t> Whole(std::string_view text) {
  // from_chars alone would accept a leading '-' for a signed type and stop at the first
  // non-digit; requiring digits only and the whole text consumed refuses every sign and blank.
  if (text.empty() || !AllDigits(text)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void PutDigits(char* out, std::uint64_t number, std::size_t width) {
  for (std::size_t i = width; i-- > 0;) {
    out[i] = static_cast<char>('0' + number % 10);
    number /= 10;
  }
}

Draw::Draw(const seed::Coordinate& at, std::string_view suffix) : at_(at) {
  const std::size_t length = at.Purpose.size() + suffix.size();
  if (length <= room_.size()) {
    // std::copy, not memcpy: an empty view may have a null pointer.
    char* end = std::copy(at.Purpose.begin(), at.Purpose.end(), room_.data());
    std::copy(suffix.begin(), suffix.end(), end);
    at_.Purpose = std::string_view(room_.data(), length);
  } else {
    spill_.reserve(length);
    spill_.append(at.Purpose).append(suffix);
    at_.Purpose = spill_;
  }
}

}  // namespace rvane::us
