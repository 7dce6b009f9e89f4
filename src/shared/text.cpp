#include "shared/text.h"

#include <charconv>

#include "shared/utf8.h"

namespace rvane::shared {

namespace {

// The White_Space property, spelt out: the set is small and closed, and a few comparisons
// cost less than a character-property look-up for every character of every value.
bool white(char32_t rune) {
  return (rune >= 0x09 && rune <= 0x0D) || rune == 0x20 || rune == 0x85 || rune == 0xA0 ||
         rune == 0x1680 || (rune >= 0x2000 && rune <= 0x200A) || rune == 0x2028 ||
         rune == 0x2029 || rune == 0x202F || rune == 0x205F || rune == 0x3000;
}

}  // namespace

bool Blank(std::string_view text) {
  // Every character white, scanning from the front: a value that is not blank almost always
  // says so at its first byte.
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if (!white(byte)) return false;
      ++at;
      continue;
    }
    const shared::Decoded d = shared::DecodeAt(text, at);
    if (d.rune == shared::kInvalidRune || !white(d.rune)) return false;
    at += d.width;
  }
  return true;
}

namespace {
constexpr std::string_view kASCIISpace = " \t\n\r\v\f";
}  // namespace

bool BlankASCII(std::string_view text) { return text.find_first_not_of(kASCIISpace) == std::string_view::npos; }

std::string_view TrimmedASCII(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kASCIISpace);
  if (first == std::string_view::npos) return text.substr(text.size());
  return text.substr(first, text.find_last_not_of(kASCIISpace) - first + 1);
}

std::string_view Trimmed(std::string_view text) {
  std::size_t first = text.size(), last = 0;  // the bytes of the first and past the last kept
  for (std::size_t at = 0; at < text.size();) {
    const shared::Decoded d = shared::DecodeAt(text, at);
    if (d.rune == shared::kInvalidRune || !white(d.rune)) {
      if (first == text.size()) first = at;
      last = at + d.width;
    }
    at += d.width;
  }
  if (first == text.size()) return text.substr(text.size());
  return text.substr(first, last - first);
}

std::string Decimal(std::int64_t number) {
  std::string out;
  AppendDecimal(out, number);
  return out;
}

void AppendDecimal(std::string& out, std::int64_t number) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  (void)ec;  // 24 characters hold every int64
  out.append(digits, end);
}

}  // namespace rvane::shared
