#pragma once
// The Polish statistical number of an entity: nine digits, the ninth a check digit over the
// first eight. The fourteen-digit number of a local unit is recognised and not judged.
//
// Failures. Generate cannot fail. WithCheckDigits returns a plain error (no kind of its own)
// whose text begins "regon: "; the caller wraps it with the kind its situation has. Validate
// never fails.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/provider/scheme.h"
#include "domain/provider/ask.h"

namespace rvane::pl {

class REGON final : public provider::Scheme, public provider::CheckDigited {
 public:
  static constexpr std::size_t kRegonLength = 9;
  static constexpr std::size_t kRegonLocalUnitLength = 14;

  // identifier.check-digit.
  std::vector<capability::Name> Capabilities() const override;
  // Nine bare digits: eight drawn, then the check digit.
  fault::Status GenerateInto(const provider::Ask& ask, std::string& value) const override;
  // "PL.regon".
  std::string ID() const override;
  // Valid or not for nine digits; unsupported for the fourteen digits of a local unit.
  provider::Verdict Validate(std::string_view value) const override;

  // The ninth of nine digits; none for any other text, the fourteen-digit form included.
  std::optional<std::string> CheckDigits(std::string_view value) const override;
  // Nine digits with the ninth computed anew.
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;
};

}  // namespace rvane::pl
