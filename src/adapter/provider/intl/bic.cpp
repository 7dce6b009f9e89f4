/*
 * Makes and judges bank identifier codes position by position. GenerateInto refuses a bad Country
 * before it draws anything, then fills a fixed buffer and copies out its first 8 or all 11
 * characters. Validate works from the value alone and reports the first fault it meets, length
 * before characters. InTestForm leans on Validate before it looks at the test mark.
 */
#include "adapter/provider/intl/bic.h"

#include <cstdint>
#include <cstring>

#include "adapter/provider/intl/verdicts.h"
#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/toolkit/suffixed.h"
#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::intl {
namespace {

constexpr std::string_view kShape =
    "A BIC is four capital letters for the bank, two for the country, two letters or digits for "
    "the location and, optionally, three letters or digits for the branch.";

// Takes the index as the loop has it and names it counted from one, so index 5 is reported as
// character 6.
std::string characterReason(std::size_t zeroBased, std::string_view value,
                            std::string_view should) {
  std::string out = "character " + shared::Decimal(static_cast<std::int64_t>(zeroBased + 1)) +
                    " of " + provider::Show(value) + " should be ";
  out += should;
  out += ". ";
  out += kShape;
  return out;
}

}  // namespace

fault::Status BIC::GenerateInto(const provider::Ask& ask, std::string& value) const {
  // The size is compared first, so a shorter Country is never indexed. On this error value is left
  // as it was.
  if (Country.size() != kBicCountryLength || !toolkit::IsCapital(Country[0]) ||
      !toolkit::IsCapital(Country[1])) {
    return fault::Error::Plain("bic: " + provider::Show(Country) +
                               " is not a country code of two capital letters, so there is no "
                               "country to place the bank in");
  }
  char out[kBicLongLength];
  // One draw covers all four letters as a number in base 26, written from the last place to the
  // first: 27 is 1 * 26 + 1 and gives "AABB".
  auto party = static_cast<std::uint64_t>(toolkit::Draw(ask, ":bic-party", 26 * 26 * 26 * 26));
  for (std::size_t i = kBicPartyLength; i > 0; --i) {
    out[i - 1] = static_cast<char>('A' + party % 26);
    party /= 26;
  }
  out[4] = Country[0];
  out[5] = Country[1];
  out[6] = static_cast<char>('A' + toolkit::Draw(ask, ":bic-location", 26));
  out[kBicTestMarkAt] = kBicTestMark;
  // The long form only appends "XXX" to the same eight characters. The buffer has no terminator,
  // so both assigns pass a length.
  if (toolkit::Draw(ask, ":bic-form", 2) == 1) {
    std::memcpy(out + kBicShortLength, "XXX", kBicBranchLength);
    value.assign(out, kBicLongLength);
    return fault::Ok();
  }
  value.assign(out, kBicShortLength);
  return fault::Ok();
}

provider::Verdict BIC::Validate(std::string_view value) const {
  if (value.size() != kBicShortLength && value.size() != kBicLongLength) {
    std::string reason = "a BIC is 8 or 11 characters, and " + IsLong(value) + ". ";
    reason += kShape;
    return Refused(std::move(reason));
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // The first six places take capitals only; from the seventh on a digit will do as well.
    if (i < kBicPartyLength + kBicCountryLength) {
      if (!toolkit::IsCapital(c)) return Refused(characterReason(i, value, "a capital letter"));
    } else if (!toolkit::IsCapital(c) && !toolkit::IsDigit(c)) {
      return Refused(characterReason(i, value, "a capital letter or a digit"));
    }
  }
  return Valid();
}

bool BIC::InTestForm(std::string_view value) const {
  // Validate must come first: it guarantees at least eight characters, so the index is in range.
  return Validate(value).Valid && value[kBicTestMarkAt] == kBicTestMark;
}

}  // namespace rvane::intl
