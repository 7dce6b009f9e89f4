/*
 * Hands out published test card numbers and judges numbers by length, prefix and Luhn check digit.
 * shapeFault is the common gate: Validate, CheckDigits and WithCheckDigits all ask it first, so
 * the Luhn sum only ever sees digits. Validate then separates a wrong number, which it refuses,
 * from a form it does not check, which it calls unsupported. InTestForm and Published use the
 * table alone.
 */
#include "adapter/provider/intl/card.h"

#include <cstdint>

#include "adapter/provider/intl/verdicts.h"
#include "adapter/provider/toolkit/digits.h"
#include "domain/provider/ask.h"
#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::intl {
namespace {

std::string digitsOf(std::size_t n) { return shared::Decimal(static_cast<std::int64_t>(n)); }

bool amex(std::string_view value) {
  for (const std::string_view prefix : kCardAmexPrefixes) {
    if (value.starts_with(prefix)) return true;
  }
  return false;
}

// What makes a text a card number of any form: some digits, nothing else, and no more of them
// than the longest card has. Validate asks this before it looks for the number's scheme.
std::optional<std::string> shapeFault(std::string_view value) {
  // Needs its own test, because a search for the first non-digit finds nothing in an empty text.
  if (value.empty()) return "an empty value is not a card number";
  if (const auto at = toolkit::FirstNonDigit(value)) {
    return NotADigit(*at, value, "a card number is digits throughout");
  }
  if (value.size() > kCardLongest) {
    return IsLong(value) + " digits, and no card number this build knows of is longer than " +
           digitsOf(kCardLongest);
  }
  return std::nullopt;
}

}  // namespace

std::vector<capability::Name> Card::Capabilities() const {
  return {capability::kIdentifierCheckDigit};
}

fault::Status Card::GenerateInto(const provider::Ask& ask, std::string& value) const {
  // The table's size is the bound of the draw, so a row added to kCardPublished can be picked
  // without a change here.
  const auto at = ask.Draws.IntN(ask.At, static_cast<std::int64_t>(kCardPublished.size()));
  value.assign(kCardPublished[static_cast<std::size_t>(at)].number);
  return fault::Ok();
}

provider::Verdict Card::Validate(std::string_view value) const {
  if (auto wrong = shapeFault(value)) return Refused(std::move(*wrong));
  // Sixteen digits pass with any beginning, fifteen only with 34 or 37. A 15-digit number
  // beginning 36 is therefore unsupported, not refused, whatever its last digit.
  if (value.size() != kCardLength && !(value.size() == kCardAmexLength && amex(value))) {
    return Unsupported(IsLong(value) + " digits, and this build checks a card number of " +
                       digitsOf(kCardLength) + " digits, or of " + digitsOf(kCardAmexLength) +
                       " beginning " + std::string(kCardAmexPrefixes[0]) + " or " +
                       std::string(kCardAmexPrefixes[1]) +
                       " for American Express. Other forms exist and are passed over rather "
                       "than called wrong");
  }
  const char last = value.back();
  // The check digit is computed from all digits but the last. For 4242424242424242 the eight 4s
  // are doubled to 64, the seven 2s left add 14, and 78 needs a 2 to reach 80.
  const char computed = toolkit::DigitChar(toolkit::LuhnCheck(value.substr(0, value.size() - 1)));
  if (last != computed) return Refused(WrongCheck(last, computed));
  return Valid();
}

std::vector<std::string> Card::Published() const {
  std::vector<std::string> out;
  out.reserve(kCardPublished.size());
  for (const auto& row : kCardPublished) out.emplace_back(row.number);
  return out;
}

std::optional<std::string> Card::CheckDigits(std::string_view value) const {
  // Returns the last digit as it stands, right or wrong, and at any length from 2 to 19, including
  // those Validate calls unsupported.
  if (shapeFault(value) || value.size() < 2) return std::nullopt;
  return std::string(1, value.back());
}

fault::Result<std::string> Card::WithCheckDigits(std::string_view value) const {
  if (auto wrong = shapeFault(value)) return fault::Error::Plain("card: " + *wrong);
  if (value.size() < 2) {
    return fault::Error::Plain("card: " + provider::Show(value) +
                               " is a single digit, which leaves nothing for a check digit to "
                               "guard");
  }
  std::string out(value);
  // Replaces the last digit rather than adding one, so the length stays the same: 4242424242424240
  // becomes 4242424242424242.
  out.back() = toolkit::DigitChar(toolkit::LuhnCheck(value.substr(0, value.size() - 1)));
  return out;
}

// Compares the whole text exactly, so a published number written with spaces does not match.
bool Card::InTestForm(std::string_view value) const {
  for (const auto& row : kCardPublished) {
    if (row.number == value) return true;
  }
  return false;
}

}  // namespace rvane::intl
