/*
 * Builds and judges thirteen-digit article numbers. Generation lays down a fixed prefix, nine
 * drawn digits and a check digit computed over those twelve. Validate, CheckDigits and
 * WithCheckDigits all go through one constant that pairs the shape test with the check rule, so a
 * change to either reaches all three.
 */
#include "adapter/provider/intl/ean.h"

#include <cstring>

#include "adapter/provider/intl/verdicts.h"
#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/toolkit/suffixed.h"

namespace rvane::intl {
namespace {

constexpr std::string_view kDemonstrationPrefix = "952";

// The steps of Validate before the check digit: what makes a text an article number at all.
std::optional<std::string> shapeFault(std::string_view value) {
  if (value.size() != kEanLength) {
    return "an article number is thirteen digits and " + IsLong(value);
  }
  if (const auto at = toolkit::FirstNonDigit(value)) {
    return NotADigit(*at, value, "this scheme is numeric throughout");
  }
  return std::nullopt;
}

constexpr LastDigitChecks kChecks{"ean", shapeFault, toolkit::GS1Check};

}  // namespace

std::vector<capability::Name> EAN::Capabilities() const {
  return {capability::kIdentifierCheckDigit, capability::kIdentifierReservedRange};
}

fault::Status EAN::GenerateInto(const provider::Ask& ask, std::string& value) const {
  char out[kEanLength];
  std::memcpy(out, kDemonstrationPrefix.data(), kDemonstrationPrefix.size());
  // The bound of 10^9 keeps the draw within the nine places between prefix and check digit; a draw
  // of 42 fills them as 000000042.
  toolkit::PutDigits(out + 3,
                     static_cast<std::uint64_t>(toolkit::Draw(ask, ":ean-body", 1'000'000'000)),
                     kEanDrawnLength);
  // Needs the first twelve places filled. For a draw of 0 they read 952000000000, which weighs 9 +
  // 5*3 + 2 = 26, so the digit is 4.
  out[12] = toolkit::DigitChar(toolkit::GS1Check(std::string_view(out, 12)));
  value.assign(out, kEanLength);
  return fault::Ok();
}

provider::Verdict EAN::Validate(std::string_view value) const { return kChecks.Validate(value); }

std::optional<std::string> EAN::CheckDigits(std::string_view value) const { return kChecks.CheckDigits(value); }

fault::Result<std::string> EAN::WithCheckDigits(std::string_view value) const { return kChecks.WithCheckDigits(value); }

bool EAN::InReservedRange(std::string_view value) const {
  return !shapeFault(value) && value.starts_with(kDemonstrationPrefix);
}

std::vector<std::string> EAN::ReservedRanges() const {
  return {std::string(kDemonstrationPrefix)};
}

}  // namespace rvane::intl
