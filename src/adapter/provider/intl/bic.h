#pragma once
// BIC, the business identifier code of a bank: generated in its test form (a "0" as the eighth
// character) for the country the record holds, and judged by its shape alone.
//
// Errors of this scheme's own operations are plain errors (fault::Error::Plain) whose text
// begins "bic: "; they carry no kind, and a caller wraps them with the kind its situation has
// (the value source passes a Generate error of a locale's country on), so that none reaches
// the command line as an internal defect.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/provider/scheme.h"

namespace rvane::intl {

inline constexpr std::size_t kBicShortLength = 8;
inline constexpr std::size_t kBicLongLength = 11;
inline constexpr std::size_t kBicPartyLength = 4;
inline constexpr std::size_t kBicCountryLength = 2;
inline constexpr std::size_t kBicLocationLength = 2;
inline constexpr std::size_t kBicBranchLength = 3;
inline constexpr std::size_t kBicTestMarkAt = 7;
inline constexpr char kBicTestMark = '0';

class BIC final : public provider::Scheme {
 public:
  BIC() = default;
  explicit BIC(std::string country) : Country(std::move(country)) {}

  // The country a generated code is placed in, two capital letters; used by Generate only.
  std::string Country;

  std::vector<capability::Name> Capabilities() const override { return {}; }
  // Four drawn capitals, Country, a drawn capital, "0", and either nothing or "XXX"; an error
  // when Country is not two capital letters.
  fault::Status GenerateInto(const provider::Ask& ask, std::string& value) const override;
  std::string ID() const override { return "bic"; }
  // The shape only: no country list, no test mark required, Country plays no part.
  provider::Verdict Validate(std::string_view value) const override;

  // Whether a valid code carries the test mark as its eighth character.
  bool InTestForm(std::string_view value) const;
};

}  // namespace rvane::intl
