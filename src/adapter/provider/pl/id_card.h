#pragma once
// The number of a Polish identity card: three capital letters (the series) and six digits, the
// first of them a check digit over the other eight characters; written bare or as ABC 123456.
//
// Failures. Generate cannot fail. WithCheckDigits returns a plain error (no kind of its own)
// whose text begins "id_card: "; the caller wraps it with the kind its situation has. Validate
// never fails.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/provider/scheme.h"
#include "domain/provider/ask.h"

namespace rvane::pl {

class IDCard final : public provider::Scheme, public provider::CheckDigited {
 public:
  static constexpr std::size_t kIdCardLength = 9;
  static constexpr std::size_t kIdCardCheckPosition = 3;  // zero-based

  // identifier.check-digit.
  std::vector<capability::Name> Capabilities() const override;
  // Nine characters with no space: a drawn series, the check digit and a drawn serial.
  fault::Status GenerateInto(const provider::Ask& ask, std::string& value) const override;
  // "PL.id_card".
  std::string ID() const override;
  provider::Verdict Validate(std::string_view value) const override;

  // The check digit of a number in either written form; none for any other text.
  std::optional<std::string> CheckDigits(std::string_view value) const override;
  // The number in the form it was written in, its check digit computed anew.
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;
};

}  // namespace rvane::pl
