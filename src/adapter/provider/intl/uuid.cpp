#include "adapter/provider/intl/uuid.h"

#include <cstdint>
#include <optional>

#include "adapter/provider/intl/verdicts.h"
#include "adapter/provider/toolkit/digits.h"
#include "domain/provider/ask.h"
#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::intl {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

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
  std::size_t o = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out[o++] = '-';
    out[o++] = kHexDigits[bytes[i] >> 4];
    out[o++] = kHexDigits[bytes[i] & 0x0F];
  }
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
