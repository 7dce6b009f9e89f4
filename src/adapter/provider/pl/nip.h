#pragma once
// The Polish tax identification number: ten digits, the tenth a check digit over the first
// nine, written bare or hyphenated as 123-456-32-18 or 123-45-63-218.
//
// Failures. Generate cannot fail. WithCheckDigits returns a plain error (no kind of its own)
// whose text begins "nip: "; the caller wraps it with the kind its situation has. Validate
// never fails.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/provider/scheme.h"
#include "domain/provider/ask.h"

namespace rvane::pl {

// The digits of a NIP, which Generate writes bare.
inline constexpr std::size_t kNipLength = 10;

class NIP final : public provider::Scheme, public provider::CheckDigited {
 public:
  // identifier.check-digit.
  std::vector<capability::Name> Capabilities() const override;
  // Ten bare digits: a tax-office part of digits 1 to 9, a serial, and a ninth digit drawn
  // among those that leave the number a check digit.
  fault::Status GenerateInto(const provider::Ask& ask, std::string& value) const override;
  // "PL.nip".
  std::string ID() const override;
  provider::Verdict Validate(std::string_view value) const override;

  // The tenth digit of a NIP in any of its written forms; none for any other text.
  std::optional<std::string> CheckDigits(std::string_view value) const override;
  // The number in the form it was written in, its tenth digit computed anew.
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;
};

}  // namespace rvane::pl
