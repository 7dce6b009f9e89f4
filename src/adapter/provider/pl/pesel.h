#pragma once
// The Polish national identification number: eleven digits holding the date of birth (the
// century folded into the month), a serial, a gender digit and a check digit.
//
// Failures. Every operation that can fail returns a plain error (no kind of its own) whose text
// begins "pesel: "; the caller wraps it with the kind its situation has (a value source
// generating a column, a mutator damaging one). The one exception is a date outside 1800 to
// 2299, which no PESEL can hold: Generate and WithDate give a DATA failure for it, wrapping
// kErrOutOfRange, with a hint to give a date of birth in those years. Validate never fails.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/provider/scheme.h"
#include "domain/provider/ask.h"
#include "fault/error.h"

namespace rvane::pl {

// The cause of the DATA failure for a year no century of the scheme covers.
extern const fault::Sentinel kErrOutOfRange;

class PESEL final : public provider::Scheme,
                    public provider::CheckDigited,
                    public provider::DateEncoder,
                    public provider::GenderEncoder {
 public:
  static constexpr std::size_t kLength = 11;
  static constexpr std::size_t kGenderPosition = 9;  // zero-based
  static constexpr std::size_t kCheckPosition = 10;  // zero-based

  // A century of birth years and what it adds to the month.
  struct Century {
    std::int64_t firstYear;
    std::int64_t offset;
  };
  static constexpr std::array<Century, 5> kCenturies{{
      {1800, 80}, {1900, 0}, {2000, 20}, {2100, 40}, {2200, 60}}};
  static constexpr std::array<int, 10> kWeights{1, 3, 7, 9, 1, 3, 7, 9, 1, 3};

  // identifier.check-digit, identifier.encodes-date, identifier.encodes-gender.
  std::vector<capability::Name> Capabilities() const override;
  // A number agreeing with the row's "birth_date" and "gender" where they are agreed; without
  // a birth date the date is drawn from 1940-01-01 to 2009-12-31.
  fault::Status GenerateInto(const provider::Ask& ask, std::string& value) const override;
  // "PL.pesel".
  std::string ID() const override;
  provider::Verdict Validate(std::string_view value) const override;

  // The eleventh digit of eleven digits; none for any other text.
  std::optional<std::string> CheckDigits(std::string_view value) const override;
  // Eleven digits with the eleventh computed anew.
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;

  // The date of eleven digits whose month code a century holds and whose date exists; the
  // check digit is not looked at.
  std::optional<provider::Date> EncodedDate(std::string_view value) const override;
  // The date rewritten into positions 1 to 6; serial and gender digit kept, check digit anew.
  fault::Result<std::string> WithDate(std::string_view value,
                                      const provider::Date& date) const override;

  // Male for an odd tenth digit, female for an even one; none unless eleven digits.
  std::optional<provider::Gender> EncodedGender(std::string_view value) const override;
  // The tenth digit moved by at most one to the gender's parity, check digit anew.
  fault::Result<std::string> WithGender(std::string_view value,
                                        provider::Gender gender) const override;
};

}  // namespace rvane::pl
