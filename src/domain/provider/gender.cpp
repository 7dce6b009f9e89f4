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
constexpr std::array<Spelling, 12> spellings{{
    {"1", Gender::Male},
    {"2", Gender::Female},
    {"f", Gender::Female},
    {"female", Gender::Female},
    {"k", Gender::Female},
    {"kobieta", Gender::Female},
    {"m", Gender::Male},
    {"male", Gender::Male},
    {"man", Gender::Male},
    {"mezczyzna", Gender::Male},
    {"m\u0119\u017cczyzna", Gender::Male},
    {"woman", Gender::Female},
}};

static_assert(std::is_sorted(spellings.begin(), spellings.end(),
                             [](const Spelling& a, const Spelling& b) {
                               return a.written < b.written;
                             }));

constexpr std::array<std::string_view, spellings.size()> written = [] {
  std::array<std::string_view, spellings.size()> out{};
  for (std::size_t i = 0; i < spellings.size(); ++i) out[i] = spellings[i].written;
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
      std::lower_bound(spellings.begin(), spellings.end(), key,
                       [](const Spelling& s, const std::string& k) { return s.written < k; });
  if (it == spellings.end() || it->written != key) return std::nullopt;
  return it->gender;
}

std::span<const std::string_view> GenderSpellings() { return written; }

}  // namespace rvane::provider
