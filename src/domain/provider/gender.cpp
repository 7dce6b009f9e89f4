#include "domain/provider/gender.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <string>

#include "shared/text.h"

namespace rvane::provider {

namespace {

struct Spelling {
  std::string_view written;
  Gender gender;
};

// In byte order of the spellings, so that lookups are a binary search and the list of
// spellings comes straight from the table.
constexpr std::array<Spelling, 12> kSpellings{{
    {"1", Gender::kMale},
    {"2", Gender::kFemale},
    {"f", Gender::kFemale},
    {"female", Gender::kFemale},
    {"k", Gender::kFemale},
    {"kobieta", Gender::kFemale},
    {"m", Gender::kMale},
    {"male", Gender::kMale},
    {"man", Gender::kMale},
    {"mezczyzna", Gender::kMale},
    {"m\u0119\u017cczyzna", Gender::kMale},
    {"woman", Gender::kFemale},
}};

static_assert(std::is_sorted(kSpellings.begin(), kSpellings.end(),
                             [](const Spelling& a, const Spelling& b) {
                               return a.written < b.written;
                             }));

constexpr std::array<std::string_view, kSpellings.size()> kWritten = [] {
  std::array<std::string_view, kSpellings.size()> out{};
  for (std::size_t i = 0; i < kSpellings.size(); ++i) out[i] = kSpellings[i].written;
  return out;
}();

// Lower case by the root locale's rules: the same on every machine, whatever its locale.
std::string lowered(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

}  // namespace

std::optional<Gender> ParseGender(std::string_view given) {
  const std::string key = lowered(shared::Trimmed(given));
  const auto it =
      std::lower_bound(kSpellings.begin(), kSpellings.end(), key,
                       [](const Spelling& s, const std::string& k) { return s.written < k; });
  if (it == kSpellings.end() || it->written != key) return std::nullopt;
  return it->gender;
}

std::span<const std::string_view> GenderSpellings() { return kWritten; }

}  // namespace rvane::provider
