#pragma once
// The US bank routing number: generated well formed with a correct check digit in the series
// 01 to 12, read in its two written forms, and moved into series that are never assigned.
//
// WithUnassigned and WithCheckDigits fail with plain errors whose text begins "aba: ". They
// have no kind of their own: the caller wraps them with the kind of its situation, so no
// kindless error reaches the command line as an internal defect.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/provider/scheme.h"
#include "domain/provider/ask.h"

namespace rvane::us {

// A routing number read from text.
struct AbaValue {
  std::array<int, 9> digits{};
  bool grouped = false;  // written 1234-5678-9
};

inline constexpr std::size_t kAbaLength = 9;
inline constexpr std::size_t kAbaGroupedLength = 11;
inline constexpr std::size_t kAbaCheckPosition = 8;
inline constexpr std::array<int, 8> kAbaBodyWeights = {3, 7, 1, 3, 7, 1, 3, 7};
inline constexpr std::size_t kAbaSeriesDigits = 2;
inline constexpr int kGeneratedSeriesLow = 1;
inline constexpr int kGeneratedSeriesHigh = 12;

// The blocks a routing number can be moved into, by target name in byte order, each with the
// two-digit series it sets.
inline constexpr std::array<std::pair<std::string_view, int>, 4> kAbaSpareSeries = {{
    {"spare_series_high", 73},
    {"spare_series_low", 13},
    {"spare_series_middle", 33},
    {"structurally_never_issued", 13},
}};

// Nine digits, or dddd-dddd-d; none for anything else.
std::optional<AbaValue> ReadABA(std::string_view text);
// The check digit of the first eight digits: (10 - S mod 10) mod 10, S their weighted sum.
int AbaCheckDigit(const std::array<int, 9>& digits);
// The number written grouped or bare, as its form says.
std::string WriteABA(const AbaValue& value);

class ABA final : public provider::Scheme,
                  public provider::CheckDigited,
                  public provider::UnassignedWritable {
 public:
  std::vector<capability::Name> Capabilities() const override;
  // Nine bare digits: series 01..12, six drawn digits, the check digit; two draws, never fails.
  fault::Status GenerateInto(const provider::Ask& ask, std::string& value) const override;
  std::string ID() const override { return "US.aba"; }
  provider::Verdict Validate(std::string_view value) const override;

  // The ninth digit as written, for a number in either form.
  std::optional<std::string> CheckDigits(std::string_view value) const override;
  // The number with its ninth digit computed anew, in the form it was written in.
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;

  // The keys of kAbaSpareSeries, in byte order.
  std::vector<std::string> UnassignedTargets() const override;
  fault::Result<std::string> WithUnassigned(std::string_view value,
                                            std::string_view target) const override;

  // The written forms, '#' for a digit.
  std::vector<std::string> Masks() const;
};

}  // namespace rvane::us
