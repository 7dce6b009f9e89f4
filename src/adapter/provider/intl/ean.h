#pragma once
// EAN-13, the thirteen-digit article number: generated only under the prefix 952, which GS1
// keeps for demonstrations and examples, and judged by its GS1 mod-10 check digit.
//
// Errors of this scheme's own operations are plain errors (fault::Error::Plain) whose text
// begins "ean: "; they carry no kind, and a caller wraps them with the kind its situation has
// (a damage step, a recipe check), so that none reaches the command line as an internal defect.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/provider/scheme.h"

namespace rvane::intl {

inline constexpr std::size_t kEanLength = 13;
inline constexpr std::size_t kEanDrawnLength = 9;

class EAN final : public provider::Scheme,
                  public provider::CheckDigited,
                  public provider::RangeAware {
 public:
  std::vector<capability::Name> Capabilities() const override;
  // "952", nine drawn digits and the check digit; cannot fail.
  fault::Status GenerateInto(const provider::Ask& ask, std::string& value) const override;
  std::string ID() const override { return "ean"; }
  // Any thirteen digits with a right check digit; the prefix is not judged.
  provider::Verdict Validate(std::string_view value) const override;

  // The thirteenth digit of thirteen digits.
  std::optional<std::string> CheckDigits(std::string_view value) const override;
  // Thirteen digits with the thirteenth made right; an error for anything else.
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;

  // Thirteen digits beginning 952, the demonstration prefix (check digit not judged).
  bool InReservedRange(std::string_view value) const override;
  // "952".
  std::vector<std::string> ReservedRanges() const override;
};

}  // namespace rvane::intl
