#pragma once
// IBAN, the international bank account number: generated and fully checked in its Polish form
// only; any other country's number whose mod 97-10 check digits agree is passed over.
//
// Errors of this scheme's own operations are plain errors (fault::Error::Plain) whose text
// begins "iban: "; they carry no kind, and a caller wraps them with the kind its situation has,
// so that none reaches the command line as an internal defect.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/provider/scheme.h"

namespace rvane::intl {

inline constexpr int kIbanLowestCheckNumber = 2;
inline constexpr int kIbanHighestCheckNumber = 98;
inline constexpr int kIbanValidRemainder = 1;
inline constexpr std::size_t kIbanShortest = 5;
inline constexpr std::size_t kPolishLength = 28;
inline constexpr std::size_t kPolishNationalLength = 26;
inline constexpr std::size_t kPolishSettlementLength = 8;
inline constexpr std::size_t kPolishAccountLength = 16;
inline constexpr std::array<int, kPolishSettlementLength> kPolishSettlementWeights = {3, 9, 7, 1,
                                                                                    3, 9, 7, 1};
inline constexpr int kPolishSettlementModulus = 10;

// A read IBAN: the text as written, the same without spaces, and for each character of text
// its place in original, so that a mended number keeps the grouping it was written in.
struct IbanValue {
  std::string original;
  std::string text;
  std::vector<std::size_t> offsets;
};

class IBAN final : public provider::Scheme,
                   public provider::CheckDigited,
                   public provider::CountryScoped {
 public:
  std::vector<capability::Name> Capabilities() const override;
  // A Polish number of 28 characters without spaces whose settlement number closes; cannot fail.
  fault::Status GenerateInto(const provider::Ask& ask, std::string& value) const override;
  std::string ID() const override { return "iban"; }
  provider::Verdict Validate(std::string_view value) const override;

  // The two check digits (third and fourth characters without spaces) of a readable number.
  std::optional<std::string> CheckDigits(std::string_view value) const override;
  // The number, spaces where they were, with its check digits computed again; in a Polish
  // number the last digit of the settlement number is made right first, since it is a check
  // digit too. An error for a text that cannot be read, or a Polish one of the wrong shape.
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;

  // {"PL"}.
  std::vector<std::string> Countries() const override;
};

}  // namespace rvane::intl
