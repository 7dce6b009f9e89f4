/*
 * Builds and judges fifteen-digit equipment identities. Generation computes the last digit from
 * the fourteen before it; judging and mending hand over to one constant holding the shape test and
 * the check rule. Validate and WithCheckDigits take sixteen-digit texts out ahead of that, with an
 * answer of their own.
 */
#include "adapter/provider/intl/imei.h"

#include "adapter/provider/intl/verdicts.h"
#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/toolkit/suffixed.h"

namespace rvane::intl {
namespace {

constexpr std::string_view kSoftwareForm =
    "this is the sixteen digit form carrying a software version number, and the standard "
    "does not apply a check digit to it, so there is nothing here to check";

bool isSoftwareForm(std::string_view value) {
  // Sixteen characters with a letter among them are not this form; they go on to the shape test
  // and fail on length.
  return value.size() == kImeiSoftwareLength && !toolkit::FirstNonDigit(value);
}

// The steps of Validate after the software form and before the check digit.
std::optional<std::string> shapeFault(std::string_view value) {
  if (value.size() != kImeiLength) {
    return "an equipment identity is fifteen digits and " + IsLong(value);
  }
  if (const auto at = toolkit::FirstNonDigit(value)) {
    return NotADigit(*at, value, "this scheme is numeric throughout");
  }
  return std::nullopt;
}

constexpr LastDigitChecks kChecks{"imei", shapeFault, toolkit::LuhnCheck};

}  // namespace

std::vector<capability::Name> IMEI::Capabilities() const {
  return {capability::kIdentifierCheckDigit};
}

fault::Status IMEI::GenerateInto(const provider::Ask& ask, std::string& value) const {
  char out[kImeiLength];
  out[0] = '0';
  out[1] = '0';
  toolkit::PutDigits(
      out + 2, static_cast<std::uint64_t>(toolkit::Draw(ask, ":imei-body", 1'000'000'000'000)),
      kImeiDrawnLength);
  // A draw of 1 gives 00000000000001; Luhn doubles that last 1 to 2, so the check digit is 8.
  out[14] = toolkit::DigitChar(toolkit::LuhnCheck(std::string_view(out, 14)));
  value.assign(out, kImeiLength);
  return fault::Ok();
}

provider::Verdict IMEI::Validate(std::string_view value) const {
  // Asked first, because the shape test would refuse sixteen digits for their length.
  if (isSoftwareForm(value)) return Unsupported(std::string(kSoftwareForm));
  return kChecks.Validate(value);
}

std::optional<std::string> IMEI::CheckDigits(std::string_view value) const { return kChecks.CheckDigits(value); }

fault::Result<std::string> IMEI::WithCheckDigits(std::string_view value) const {
  if (isSoftwareForm(value)) return fault::Error::Plain("imei: " + std::string(kSoftwareForm));
  return kChecks.WithCheckDigits(value);
}

}  // namespace rvane::intl
