#pragma once
// IMEI, the fifteen-digit equipment identity of a mobile device: generated under the reporting
// body prefix 00, judged by its Luhn check digit; the sixteen-digit form carrying a software
// version has no check digit and is passed over.
//
// Errors of this scheme's own operations are plain errors (fault::Error::Plain) whose text
// begins "imei: "; they carry no kind, and a caller wraps them with the kind its situation has,
// so that none reaches the command line as an internal defect.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/provider/scheme.h"

namespace rvane::intl {

inline constexpr std::size_t kImeiLength = 15;
inline constexpr std::size_t kImeiSoftwareLength = 16;
inline constexpr std::size_t kImeiDrawnLength = 12;

class IMEI final : public provider::Scheme, public provider::CheckDigited {
 public:
  std::vector<capability::Name> Capabilities() const override;
  // "00", twelve drawn digits and the check digit; cannot fail.
  fault::Status GenerateInto(const provider::Ask& ask, std::string& value) const override;
  std::string ID() const override { return "imei"; }
  provider::Verdict Validate(std::string_view value) const override;

  // The fifteenth digit of fifteen digits.
  std::optional<std::string> CheckDigits(std::string_view value) const override;
  // Fifteen digits with the fifteenth made right; an error for anything else, the sixteen-digit
  // form included, which has no check digit to make right.
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;
};

}  // namespace rvane::intl
