/*
 * Makes and checks nine digit REGON numbers. checkOf is the shared core: GenerateInto uses it to
 * finish a drawn body, Validate to compare and WithCheckDigits to overwrite. It looks at the first
 * eight digits only, so the ninth may hold anything when it is called, but the text must already
 * be known to be digits and long enough.
 */
#include "adapter/provider/pl/regon.h"

#include <array>
#include <cstdint>

#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/toolkit/suffixed.h"
#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::pl {
namespace {

constexpr std::array<int, 8> kRegonWeights{8, 9, 2, 3, 4, 5, 6, 7};
constexpr int kRegonModulus = 11;
constexpr int kRegonFoldedRemainder = 10;  // written as 0
constexpr std::int64_t kRegonBodyCodes = 100000000;

// The check digit of the first eight digits of text.
char checkOf(std::string_view text) {
  int sum = 0;
  for (std::size_t i = 0; i < kRegonWeights.size(); ++i)
    sum += toolkit::DigitValue(text[i]) * kRegonWeights[i];
  const int remainder = sum % kRegonModulus;
  // For 12345678 the sum is 192, which leaves 5. For 10000005 it is 43, which leaves 10, and one
  // character cannot hold that.
  return toolkit::DigitChar(remainder == kRegonFoldedRemainder ? 0 : remainder);
}

bool nineDigits(std::string_view text) {
  return text.size() == REGON::kRegonLength && toolkit::AllDigits(text);
}

}  // namespace

std::vector<capability::Name> REGON::Capabilities() const {
  return {capability::kIdentifierCheckDigit};
}

fault::Status REGON::GenerateInto(const provider::Ask& ask, std::string& value) const {
  const auto body =
      static_cast<std::uint64_t>(toolkit::Draw(ask, ":regon-body", kRegonBodyCodes));
  // Replaces whatever the caller's string held and sizes it, since PutDigits writes through the
  // bare pointer and cannot grow it.
  value.assign(kRegonLength, '0');
  toolkit::PutDigits(value.data(), body, kRegonLength - 1);
  value[kRegonLength - 1] = checkOf(value);
  return fault::Ok();
}

std::string REGON::ID() const { return "PL.regon"; }

provider::Verdict REGON::Validate(std::string_view value) const {
  // Digits come before length, so a number with hyphens is told about separators and not about its
  // size. Empty text passes here and fails on length.
  if (!toolkit::AllDigits(value))
    return {.Reason = "a REGON is written as bare digits with no separators"};
  if (value.size() == kRegonLocalUnitLength)
    return {.Unsupported = true,
            .Reason = "this is the fourteen digit number of a local unit, and this build "
                      "checks only the nine digit form"};
  if (value.size() != kRegonLength) return {.Reason = "a REGON of an entity is nine digits"};
  const char check = checkOf(value);
  if (value[kRegonLength - 1] != check)
    return {.Reason = "the check digit is " + std::string(1, value[kRegonLength - 1]) +
                      " and should be " + std::string(1, check)};
  return {.Valid = true};
}

std::optional<std::string> REGON::CheckDigits(std::string_view value) const {
  if (!nineDigits(value)) return std::nullopt;
  // Returned as written, without judging it.
  return std::string(1, value[kRegonLength - 1]);
}

fault::Result<std::string> REGON::WithCheckDigits(std::string_view value) const {
  if (!nineDigits(value))
    return fault::Error::Plain("regon: " + provider::Show(value) +
                               " is not the nine digits of an entity's number");
  std::string out(value);
  out[kRegonLength - 1] = checkOf(out);
  return out;
}

}  // namespace rvane::pl
