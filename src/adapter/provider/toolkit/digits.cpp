#include "adapter/provider/toolkit/digits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <system_error>

namespace rvane::toolkit {

bool AllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

std::optional<std::size_t> FirstNonDigit(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return i;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> ReadWhole(std::string_view text) {
  // from_chars of an unsigned type takes no sign, but it would stop at the first byte it cannot
  // read and report what it had: the whole text must be digits, checked first.
  if (text.empty() || !AllDigits(text)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace {

// "00" to "99": two digits per division, the division on 32 bits.
constexpr auto kPairs = [] {
  std::array<char, 200> out{};
  for (int i = 0; i < 100; ++i) {
    out[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    out[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return out;
}();

// Writes value below 10^width, width at most 8, as exactly width digits.
void putSmall(char* at, std::uint32_t value, std::size_t width) {
  while (width >= 2) {
    const std::uint32_t q = value / 100;
    std::memcpy(at + width - 2, kPairs.data() + 2 * (value - q * 100), 2);
    value = q;
    width -= 2;
  }
  if (width == 1) at[0] = static_cast<char>('0' + value % 10);
}

}  // namespace

void PutDigits(char* at, std::uint64_t value, std::size_t width) {
  // Eight digits at a time from the right: each run fits 32 bits, and the runs do not wait on
  // one another as a digit-by-digit division of the whole number would.
  while (width > 8) {
    putSmall(at + width - 8, static_cast<std::uint32_t>(value % 100'000'000), 8);
    value /= 100'000'000;
    width -= 8;
  }
  putSmall(at, static_cast<std::uint32_t>(value % 100'000'000), width);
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

int GS1Check(std::string_view body) {
  int sum = 0;
  int weight = 3;
  for (std::size_t i = body.size(); i > 0; --i) {
    sum += weight * DigitValue(body[i - 1]);
    weight = 4 - weight;
  }
  return (10 - sum % 10) % 10;
}

int LuhnCheck(std::string_view body) {
  // A doubled digit with 9 taken off above 9, by table: the branch would go either way at
  // random on drawn digits.
  static constexpr int kDoubled[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
  // Two digits a step from the end: the doubled one and the one before it.
  const char* at = body.data() + body.size();
  std::size_t left = body.size();
  int sum = 0;
  for (; left >= 2; left -= 2, at -= 2) sum += kDoubled[DigitValue(at[-1])] + DigitValue(at[-2]);
  if (left == 1) sum += kDoubled[DigitValue(at[-1])];
  return (10 - sum % 10) % 10;
}

}  // namespace rvane::toolkit
