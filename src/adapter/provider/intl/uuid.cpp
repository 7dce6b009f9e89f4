#include "adapter/provider/intl/uuid.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "adapter/provider/intl/verdicts.h"
#include "adapter/provider/toolkit/digits.h"
#include "domain/provider/ask.h"
#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::intl {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The two hexadecimal digits of every byte, and where the digits of each of the sixteen bytes
// of a value lie in its written form, between the hyphens at 8, 13, 18 and 23: a value is
// written as sixteen copies of two bytes.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
  std::array<std::array<char, 2>, 256> pairs{};
  for (std::size_t b = 0; b < pairs.size(); ++b) pairs[b] = {kHexDigits[b >> 4], kHexDigits[b & 0x0F]};
  return pairs;
}();
constexpr std::array<std::size_t, 16> kPairAt = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

bool hyphenAt(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

// The value of a hexadecimal digit of either case; -1 for anything else.
int hexValue(char c) {
  if (toolkit::IsDigit(c)) return toolkit::DigitValue(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The reason the written form is wrong, from the first character onward; none when it is right.
std::optional<std::string> formFault(std::string_view value) {
  if (value.size() != kUuidLength) {
    return "a UUID is 36 characters, 32 hexadecimal digits and 4 hyphens, and " + IsLong(value);
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    const std::string head =
        "character " + shared::Decimal(static_cast<std::int64_t>(i + 1)) + " of ";
    if (hyphenAt(i)) {
      if (value[i] != '-') {
        return head + provider::Show(value) +
               " should be a hyphen, which splits a UUID into groups of 8, 4, 4, 4 and 12 digits";
      }
    } else if (hexValue(value[i]) < 0) {
      return head + provider::Show(value) + " is not a hexadecimal digit, 0 to 9 or a to f";
    }
  }
  return std::nullopt;
}

// Every digit of a well-written value is the one digit given (either case for a letter).
bool allDigits(std::string_view value, int digit) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (!hyphenAt(i) && hexValue(value[i]) != digit) return false;
  }
  return true;
}

}  // namespace

fault::Status UUID::GenerateInto(const provider::Ask& ask, std::string& value) const {
  seed::Digest bytes = ask.Draws.Bytes(ask.At, ":uuid");
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // the standard variant
  value.resize(kUuidLength);  // written in place, every byte
  char* const out = value.data();
  for (std::size_t i = 0; i < kPairAt.size(); ++i) std::memcpy(out + kPairAt[i], kHexPairs[bytes[i]].data(), 2);
  out[8] = out[13] = out[18] = out[23] = '-';
  return fault::Ok();
}

provider::Verdict UUID::Validate(std::string_view value) const {
  if (auto wrong = formFault(value)) return Refused(std::move(*wrong));
  if (allDigits(value, 0) || allDigits(value, 15)) return Valid();
  const int variant = hexValue(value[kUuidVariantAt]);
  const char* tail = nullptr;
  if (variant < 8) {
    tail = " is the one kept for the old Network Computing System, which this build does not check";
  } else if (variant == 12 || variant == 13) {
    tail = " is the one kept for Microsoft's older identifiers, which this build does not check";
  } else if (variant >= 14) {
    tail = " is reserved for future definition, so this build does not check it";
  }
  if (tail != nullptr) return Unsupported("the variant of " + provider::Show(value) + tail);
  const int version = hexValue(value[kUuidVersionAt]);
  if (version < 1 || version > 8) {
    return Refused(provider::Show(value) + " says version " + shared::Decimal(version) +
                   ", and the versions of a UUID are 1 to 8");
  }
  return Valid();
}

bool UUID::Unissued(std::string_view value) const {
  return !formFault(value) && (allDigits(value, 0) || allDigits(value, 15));
}

}  // namespace rvane::intl
