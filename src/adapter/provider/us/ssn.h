#pragma once
// The US social security number: generated only in the area 666, which is never issued, so no
// generated number can belong to anybody; read in its two written forms and moved into blocks.
//
// WithUnassigned fails with plain errors whose text begins "ssn: ". They have no kind of their
// own: the caller wraps them with the kind of its situation (the damage of a cell, say), so no
// kindless error reaches the command line as an internal defect.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/provider/scheme.h"
#include "domain/provider/ask.h"

namespace rvane::us {

// An SSN read from text.
struct Number {
  int area = 0;     // three digits
  int group = 0;    // two digits
  int serial = 0;   // four digits
  bool hyphenated = false;
};

inline constexpr std::size_t kAreaDigits = 3;
inline constexpr std::size_t kGroupDigits = 2;
inline constexpr std::size_t kSerialDigits = 4;
inline constexpr std::size_t kBareLength = 9;
inline constexpr std::size_t kWrittenLength = 11;
inline constexpr int kGeneratedArea = 666;

// Nine digits, or ddd-dd-dddd; none for anything else.
std::optional<Number> ReadSSN(std::string_view text);
// The number written bare or with hyphens, as its form says.
std::string WriteSSN(const Number& number);

class SSN final : public provider::Scheme,
                  public provider::RangeAware,
                  public provider::UnassignedWritable {
 public:
  std::vector<capability::Name> Capabilities() const override;
  // 666-gg-ssss with group 01..99 and serial 0001..9999; two draws, never fails.
  fault::Status GenerateInto(const provider::Ask& ask, std::string& value) const override;
  std::string ID() const override { return "US.ssn"; }
  provider::Verdict Validate(std::string_view value) const override;

  // A readable number whose area is 000, 666 or 900 to 999, or whose group is 00 or serial
  // 0000: none of these is ever issued.
  bool InReservedRange(std::string_view value) const override;
  // "area_666", "area_900_999", "zero_area", "zero_group", "zero_serial".
  std::vector<std::string> ReservedRanges() const override;

  // "structurally_never_issued", "zero_area", "zero_group", "zero_serial".
  std::vector<std::string> UnassignedTargets() const override;
  fault::Result<std::string> WithUnassigned(std::string_view value,
                                            std::string_view target) const override;

  // The written forms, '#' for a digit.
  std::vector<std::string> Masks() const;
};

}  // namespace rvane::us
