#include "adapter/provider/intl/iban.h"

#include <cstdint>
#include <cstring>

#include "adapter/provider/intl/verdicts.h"
#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/toolkit/suffixed.h"

namespace rvane::intl {
namespace {

constexpr std::string_view kUnreadable =
    "an account number is two letters naming the country, two check digits and then the "
    "national part, in capitals, optionally written in groups of four";
constexpr std::string_view kPolishLengthReason =
    "a Polish account number is twenty eight characters, the country code and twenty six digits";
constexpr std::string_view kPolishLetterReason =
    "a Polish account number carries digits after the country code, and this one carries a "
    "letter";

// Folds the characters of text into a running mod 97-10 remainder; false on a character that
// is neither a digit nor a capital.
bool fold(int& r, std::string_view text) {
  for (const char c : text) {
    if (toolkit::IsDigit(c)) {
      r = (r * 10 + toolkit::DigitValue(c)) % 97;
    } else if (toolkit::IsCapital(c)) {
      r = (r * 100 + (c - 'A' + 10)) % 97;
    } else {
      return false;
    }
  }
  return true;
}

// The check digits for a national part and a country: 98 less the remainder of the national
// part, the country and "00". Both are read already, so the remainder is defined.
int checkNumber(std::string_view national, std::string_view country) {
  int r = 0;
  fold(r, national);
  fold(r, country);
  fold(r, "00");
  return 98 - r;
}

// The remainder of the whole text rotated: the characters after the first four, then those.
std::optional<int> rotatedRemainder(std::string_view text) {
  int r = 0;
  if (!fold(r, text.substr(4)) || !fold(r, text.substr(0, 4))) return std::nullopt;
  return r;
}

// The weighted sum of the first seven settlement digits, to close it with an eighth.
int settlementCheck(std::string_view seven) {
  int sum = 0;
  for (std::size_t i = 0; i < 7; ++i)
    sum += toolkit::DigitValue(seven[i]) * kPolishSettlementWeights[i];
  return (kPolishSettlementModulus - sum % kPolishSettlementModulus) % kPolishSettlementModulus;
}

bool settlementCloses(std::string_view eight) {
  int sum = 0;
  for (std::size_t i = 0; i < kPolishSettlementLength; ++i) {
    sum += toolkit::DigitValue(eight[i]) * kPolishSettlementWeights[i];
  }
  return sum % kPolishSettlementModulus == 0;
}

// Reading a written IBAN: spaces dropped, then the shape every IBAN has. The original and the
// offsets are kept only for a caller that writes the number back (places).
std::optional<IbanValue> read(std::string_view written, bool places = false) {
  IbanValue v;
  v.text.reserve(written.size());
  if (places) {
    v.original = std::string(written);
    v.offsets.reserve(written.size());
  }
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == ' ') continue;
    v.text += written[i];
    if (places) v.offsets.push_back(i);
  }
  const std::string_view t = v.text;
  if (t.size() < kIbanShortest || !toolkit::IsCapital(t[0]) || !toolkit::IsCapital(t[1]) ||
      !toolkit::IsDigit(t[2]) || !toolkit::IsDigit(t[3])) {
    return std::nullopt;
  }
  for (const char c : t.substr(4)) {
    if (!toolkit::IsDigit(c) && !toolkit::IsCapital(c)) return std::nullopt;
  }
  return v;
}

bool polish(std::string_view text) { return text.starts_with("PL"); }

// The Polish shape, asked once the shape of every IBAN holds; none when the number is not
// Polish or has it.
std::optional<std::string_view> polishFault(std::string_view text) {
  if (!polish(text)) return std::nullopt;
  if (text.size() != kPolishLength) return kPolishLengthReason;
  if (toolkit::FirstNonDigit(text.substr(2))) return kPolishLetterReason;
  return std::nullopt;
}

}  // namespace

std::vector<capability::Name> IBAN::Capabilities() const {
  return {capability::kIdentifierCheckDigit};
}

fault::Status IBAN::GenerateInto(const provider::Ask& ask, std::string& value) const {
  const auto seven =
      static_cast<std::uint64_t>(toolkit::Draw(ask, ":iban-settlement", 10'000'000));
  const auto account =
      static_cast<std::uint64_t>(toolkit::Draw(ask, ":iban-account", 10'000'000'000'000'000));
  value.resize(kPolishLength);  // written in place, every byte
  char* const out = value.data();
  out[0] = 'P';
  out[1] = 'L';
  char* const settlement = out + 4;
  toolkit::PutDigits(settlement, seven, 7);
  const int closing = settlementCheck(std::string_view(settlement, 7));
  settlement[7] = toolkit::DigitChar(closing);
  toolkit::PutDigits(settlement + kPolishSettlementLength, account, kPolishAccountLength);
  // The remainder of the national part, "PL" and "00" worked out on the drawn numbers rather
  // than digit by digit, a generated value's one long loop: r < 97, so r * 10^16 plus a
  // sixteen-digit account stays below 2^64.
  std::uint64_t r = (seven * 10 + static_cast<std::uint64_t>(closing)) % 97;
  r = (r * 10'000'000'000'000'000 + account) % 97;
  r = (r * 100 + ('P' - 'A' + 10)) % 97;
  r = (r * 100 + ('L' - 'A' + 10)) % 97;
  r = r * 100 % 97;
  toolkit::PutDigits(out + 2, 98 - r, 2);
  return fault::Ok();
}

provider::Verdict IBAN::Validate(std::string_view value) const {
  const auto read_ = read(value);
  if (!read_) return Refused(std::string(kUnreadable));
  const std::string_view text = read_->text;
  if (const auto wrong = polishFault(text)) return Refused(std::string(*wrong));
  const int check = toolkit::DigitValue(text[2]) * 10 + toolkit::DigitValue(text[3]);
  if (check < kIbanLowestCheckNumber || check > kIbanHighestCheckNumber) {
    return Refused(
        "no calculation produces these check digits: the rule takes a remainder modulo ninety "
        "seven away from ninety eight, so they run from 02 to 98");
  }
  if (rotatedRemainder(text) != kIbanValidRemainder) {
    return Refused("the check digits do not agree with the rest of the account number");
  }
  if (polish(text)) {
    if (!settlementCloses(text.substr(4, kPolishSettlementLength))) {
      return Refused(
          "the settlement number does not close under its own check digit, so it is not one "
          "the central bank could have assigned");
    }
    return Valid();
  }
  return Unsupported("the check digits agree, and the length and national structure of an "
                     "account number for " +
                     std::string(text.substr(0, 2)) +
                     " are not checked by this build. Only the Polish form was read at a "
                     "primary source, so a value from anywhere else is passed over rather than "
                     "approved");
}

std::optional<std::string> IBAN::CheckDigits(std::string_view value) const {
  const auto read_ = read(value);
  if (!read_) return std::nullopt;
  return read_->text.substr(2, 2);
}

fault::Result<std::string> IBAN::WithCheckDigits(std::string_view value) const {
  auto read_ = read(value, true);
  if (!read_) return fault::Error::Plain("iban: " + std::string(kUnreadable));
  IbanValue& v = *read_;
  if (const auto wrong = polishFault(v.text)) {
    return fault::Error::Plain("iban: " + std::string(*wrong));
  }
  if (polish(v.text)) {
    const char closing = toolkit::DigitChar(settlementCheck(std::string_view(v.text).substr(4, 7)));
    v.text[11] = closing;
    v.original[v.offsets[11]] = closing;
  }
  const std::string_view text = v.text;
  const int check = checkNumber(text.substr(4), text.substr(0, 2));
  v.original[v.offsets[2]] = toolkit::DigitChar(check / 10);
  v.original[v.offsets[3]] = toolkit::DigitChar(check % 10);
  return std::move(v.original);
}

std::vector<std::string> IBAN::Countries() const { return {"PL"}; }

}  // namespace rvane::intl
