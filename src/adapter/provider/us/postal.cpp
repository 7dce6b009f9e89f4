// The Postal scheme: a code drawn to fit the row's place, the two written forms and the links
// between codes and places.

#include "adapter/provider/us/postal.h"

#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/toolkit/suffixed.h"
#include "domain/provider/show.h"

namespace rvane::us {
namespace {

constexpr std::size_t kZip = kZipLength;
constexpr std::size_t kZipPlusFour = 10;

bool wellFormed(std::string_view value) {
  if (value.size() == kZip) return toolkit::AllDigits(value);
  return value.size() == kZipPlusFour && value[kZip] == '-' &&
         toolkit::AllDigits(value.substr(0, kZip)) && toolkit::AllDigits(value.substr(kZip + 1));
}

}  // namespace

std::vector<capability::Name> Postal::Capabilities() const {
  return {capability::kReferencePostalToPlace};
}

fault::Status Postal::GenerateInto(const provider::Ask& ask, std::string& value) const {
  CodeInto(ask.Draws, ask.At, ask.Agrees, value);
  return fault::Ok();
}

void Postal::CodeInto(const seed::Draws& draws, const seed::Coordinate& at, const provider::Agreement& agreed,
                      std::string& value) const {
  const PostalRegistry& r = registry();
  provider::Origin from;  // of a city picked from the register, its entry
  const auto city = agreed.Value("city", from);
  const auto region = agreed.Value("region");
  PostalRegistry::CodeSpan pool;
  if (city && region) pool = r.CodesByPlace(*city, *region, from);
  if (pool.empty() && region) pool = r.CodesByRegion(*region);
  if (pool.empty() && city) pool = r.CodesByName(*city, from);
  if (pool.empty()) pool = r.Codes();
  if (pool.empty()) {  // only a register without lines; never built in
    value.clear();
    return;
  }
  // A place has a code or two as a rule, and they lie where the draw's hashing cannot reach
  // the cache; fetching them meanwhile takes the wait for them off the value. Their numbers
  // take an eighth of the room of their texts, so a place's codes are a line or two.
  const std::span<const std::uint32_t> zips = r.ZipsOf(pool);
  if (!zips.empty()) {
    __builtin_prefetch(zips.data());
    __builtin_prefetch(zips.data() + zips.size() - 1);
  } else {
    __builtin_prefetch(pool.data());
  }
  const auto drawn = static_cast<std::size_t>(
      toolkit::Draw(draws, at, ":postal-code", static_cast<std::int64_t>(pool.size())));
  if (zips.empty()) {
    value = pool[drawn];
    return;
  }
  value.resize(kZip);  // every byte written below; most often the size it had
  toolkit::PutDigits(value.data(), zips[drawn], kZip);
}

provider::Verdict Postal::Validate(std::string_view value) const {
  if (wellFormed(value)) return {.Valid = true};
  return {.Reason = "a postal code is five digits, written 12345 or 12345-6789"};
}

std::vector<std::string> Postal::CodesFor(const provider::Place& place) const {
  const PostalRegistry& r = registry();
  const PostalRegistry::CodeSpan codes =
      place.Region.empty() ? r.CodesByName(place.Name) : r.CodesByPlace(place.Name, place.Region);
  return {codes.begin(), codes.end()};
}

std::optional<provider::Place> Postal::PlaceFor(std::string_view code) const {
  if (!wellFormed(code)) return std::nullopt;
  const PostalRegistry& r = registry();
  const auto at = r.IndexOf(code.substr(0, kZip));
  if (!at) return std::nullopt;
  return r.PlaceOf(*at);
}

fault::Result<std::string> Postal::WithDifferentPlace(std::string_view code) const {
  if (!wellFormed(code)) {
    return fault::Error::Plain("postal: " + provider::Show(code) +
                               " is not a postal code, written 12345 or 12345-6789");
  }
  const PostalRegistry& r = registry();
  const auto at = r.IndexOf(code.substr(0, kZip));
  if (!at) {
    return fault::Error::Plain("postal: " + provider::Show(code) +
                               " is not a code of the postal register");
  }
  const std::vector<std::string>& names = r.PlaceNames();
  const std::vector<std::string>& regions = r.Regions();
  const std::size_t entries = names.size();
  for (std::size_t step = 1; step < entries; ++step) {
    const std::size_t other = (*at + step) % entries;
    if (names[other] != names[*at] || regions[other] != regions[*at]) {
      return r.Codes()[other] + std::string(code.substr(kZip));
    }
  }
  return fault::Error::Plain("postal: every code of the postal register belongs to " +
                             provider::Show(names[*at]) + ", " + regions[*at]);
}

std::vector<std::string> Postal::Masks() const { return {"#####", "#####-####"}; }

}  // namespace rvane::us
