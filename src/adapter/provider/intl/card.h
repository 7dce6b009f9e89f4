#pragma once
// Payment card numbers: generated only from the test numbers the card networks' processors
// publish, so that no generated number can charge anybody; judged by the Luhn check digit in
// the 16-digit form and the 15-digit American Express form.
//
// Errors of this scheme's own operations are plain errors (fault::Error::Plain) whose text
// begins "card: "; they carry no kind, and a caller wraps them with the kind its situation has,
// so that none reaches the command line as an internal defect.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/provider/scheme.h"

namespace rvane::intl {

inline constexpr std::size_t kCardLength = 16;
inline constexpr std::size_t kCardAmexLength = 15;
inline constexpr std::size_t kCardLongest = 19;
inline constexpr std::array<std::string_view, 2> kCardAmexPrefixes = {"34", "37"};

// A published test number and the brand it belongs to.
struct CardTestNumber {
  std::string_view number;
  std::string_view brand;
};

inline constexpr std::array<CardTestNumber, 8> kCardPublished = {{
    {"4242424242424242", "Visa"},
    {"4111111111111111", "Visa"},
    {"5555555555554444", "Mastercard"},
    {"378282246310005", "American Express"},
    {"371449635398431", "American Express"},
    {"6011111111111117", "Discover"},
    {"3530111333300000", "JCB"},
    {"6243030000000001", "UnionPay"},
}};

class Card final : public provider::Scheme, public provider::CheckDigited {
 public:
  std::vector<capability::Name> Capabilities() const override;
  // One of the published test numbers, picked by a draw at the request's coordinate with its
  // purpose unchanged; cannot fail.
  fault::Status GenerateInto(const provider::Ask& ask, std::string& value) const override;
  std::string ID() const override { return "card"; }
  provider::Verdict Validate(std::string_view value) const override;

  // The eight numbers of kCardPublished, in table order.
  std::vector<std::string> Published() const;

  // The last digit of a run of 2 to 19 digits.
  std::optional<std::string> CheckDigits(std::string_view value) const override;
  // The number with its last digit made right by the Luhn rule, which every card length uses;
  // an error for anything but a run of 2 to 19 digits.
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;

  // Whether the value is one of the published test numbers.
  bool InTestForm(std::string_view value) const;
};

}  // namespace rvane::intl
