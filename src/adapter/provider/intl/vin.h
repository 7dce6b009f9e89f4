#pragma once
// VIN, the seventeen-character vehicle identification number: drawn characters around a
// model-year character, guarded by the weighted mod-11 check character in the ninth place.
//
// Errors of this scheme's own operations are plain errors (fault::Error::Plain) whose text
// begins "vin: "; they carry no kind, and a caller wraps them with the kind its situation has,
// so that none reaches the command line as an internal defect.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/provider/scheme.h"

namespace rvane::intl {

inline constexpr std::size_t kVinLength = 17;
inline constexpr std::size_t kVinCheckPosition = 8;
inline constexpr std::size_t kVinFrontLength = 8;
inline constexpr std::size_t kVinMiddleLength = 2;
inline constexpr std::size_t kVinTailLength = 5;
// Digits and capitals without I, O and Q, which could be read as a one or a nought.
inline constexpr std::string_view kVinAlphabet = "0123456789ABCDEFGHJKLMNPRSTUVWXYZ";
// The model-year characters: the alphabet without 0, U and Z.
inline constexpr std::string_view kVinYears = "123456789ABCDEFGHJKLMNPRSTVWXY";
inline constexpr std::array<int, kVinLength> kVinWeights = {8, 7, 6, 5, 4, 3, 2, 10, 0,
                                                          9, 8, 7, 6, 5, 4, 3, 2};
// By letter A to Z; 0 for I, O and Q, which have no value.
inline constexpr std::array<int, 26> kVinLetterValues = {1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, 3, 4,
                                                        5, 0, 7, 0, 9, 2, 3, 4, 5, 6, 7, 8, 9};

class VIN final : public provider::Scheme, public provider::CheckDigited {
 public:
  std::vector<capability::Name> Capabilities() const override;
  // Eight drawn characters, the check character, a model year, two drawn characters and five
  // drawn digits; cannot fail.
  fault::Status GenerateInto(const provider::Ask& ask, std::string& value) const override;
  std::string ID() const override { return "vin"; }
  provider::Verdict Validate(std::string_view value) const override;

  // The ninth character of seventeen characters of the alphabet.
  std::optional<std::string> CheckDigits(std::string_view value) const override;
  // The number with its ninth character made right; an error for a text of another length or
  // with a character outside the alphabet.
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;
};

}  // namespace rvane::intl
