/*
 * Generates, checks and corrects Polish identity card numbers. Given texts go through read, which
 * strips the optional space into a flag, so checkOf and the check position work on the same nine
 * characters for both written forms. WithCheckDigits then uses written to put the space back,
 * while GenerateInto fills the nine characters directly from two draws.
 */
#include "adapter/provider/pl/id_card.h"

#include <array>
#include <cstdint>

#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/toolkit/suffixed.h"
#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::pl {
namespace {

constexpr int kIdCardLetterValue = 10;  // the value of A; Z is 35
// The 0 stands at kIdCardCheckPosition, so the check digit never counts towards itself; the two
// must move together.
constexpr std::array<int, IDCard::kIdCardLength> kIdCardWeights{7, 3, 1, 0, 7, 3, 1, 7, 3};
constexpr int kIdCardModulus = 10;
constexpr char kIdCardSeparator = ' ';
constexpr std::int64_t kIdCardSeriesCodes = 26 * 26 * 26;
constexpr std::int64_t kIdCardSerialCodes = 100000;

// A read number: its nine characters, and whether it was written with the space.
struct idCardValue {
  // The space is never stored here, so index 3 is the check digit in either form.
  std::array<char, IDCard::kIdCardLength> chars{};
  bool spaced = false;
};

std::optional<idCardValue> read(std::string_view text) {
  idCardValue value;
  // The length is tested first, so text[3] is there to read. Ten bytes without a space at index 3
  // fall to the next test and are refused.
  if (text.size() == IDCard::kIdCardLength + 1 && text[3] == kIdCardSeparator) {
    value.spaced = true;
  } else if (text.size() != IDCard::kIdCardLength) {
    return std::nullopt;
  }
  for (std::size_t i = 0, at = 0; i < IDCard::kIdCardLength; ++i, ++at) {
    // From the fourth character on, at runs one ahead of i to step over the space, ending at 9
    // when i is 8.
    if (value.spaced && at == 3) ++at;
    const char c = text[at];
    if (i < 3 ? !toolkit::IsCapital(c) : !toolkit::IsDigit(c)) return std::nullopt;
    value.chars[i] = c;
  }
  return value;
}

int checkOf(const std::array<char, IDCard::kIdCardLength>& chars) {
  // AAA with the serial 00007 gives 10 x 11 + 7 x 3 = 131, so the check digit is 1 and the number
  // AAA100007.
  int sum = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const int v = toolkit::IsCapital(chars[i]) ? chars[i] - 'A' + kIdCardLetterValue
                                               : toolkit::DigitValue(chars[i]);
    sum += v * kIdCardWeights[i];
  }
  return sum % kIdCardModulus;
}

std::string written(const idCardValue& value) {
  std::string out(value.chars.data(), 3);
  if (value.spaced) out += kIdCardSeparator;
  out.append(value.chars.data() + 3, 6);
  return out;
}

}  // namespace

std::vector<capability::Name> IDCard::Capabilities() const {
  return {capability::kIdentifierCheckDigit};
}

fault::Status IDCard::GenerateInto(const provider::Ask& ask, std::string& value) const {
  std::array<char, kIdCardLength> c{};
  auto series = toolkit::Draw(ask, ":id-card-series", kIdCardSeriesCodes);
  // The last letter is taken first: 27 gives B, then B, then A, so "ABB". The bound of 26^3 leaves
  // nothing over after three letters.
  for (std::size_t i = 3; i > 0; --i, series /= 26) c[i - 1] = static_cast<char>('A' + series % 26);
  auto serial = toolkit::Draw(ask, ":id-card-serial", kIdCardSerialCodes);
  toolkit::PutDigits(c.data() + kIdCardCheckPosition + 1, static_cast<std::uint64_t>(serial),
                     kIdCardLength - kIdCardCheckPosition - 1);
  c[kIdCardCheckPosition] = '0';  // weighs nothing in its own sum
  // Has to come after both draws are written, since the sum reads the letters and the serial.
  c[kIdCardCheckPosition] = toolkit::DigitChar(checkOf(c));
  value.assign(c.data(), c.size());
  return fault::Ok();
}

std::string IDCard::ID() const { return "PL.id_card"; }

provider::Verdict IDCard::Validate(std::string_view value) const {
  const std::optional<idCardValue> number = read(value);
  if (!number)
    return {.Reason = "a Polish identity card number is three capital letters and six digits, "
                      "written ABC123456 or ABC 123456"};
  const int check = checkOf(number->chars);
  const int given = toolkit::DigitValue(number->chars[kIdCardCheckPosition]);
  if (given != check)
    return {.Reason = "the check digit is the first of the six digits, and it is " +
                      shared::Decimal(given) + " where it should be " + shared::Decimal(check)};
  return {.Valid = true};
}

std::optional<std::string> IDCard::CheckDigits(std::string_view value) const {
  const std::optional<idCardValue> number = read(value);
  if (!number) return std::nullopt;
  // The digit as it was written, even where Validate would refuse it.
  return std::string(1, number->chars[kIdCardCheckPosition]);
}

fault::Result<std::string> IDCard::WithCheckDigits(std::string_view value) const {
  std::optional<idCardValue> number = read(value);
  if (!number)
    return fault::Error::Plain("id_card: " + provider::Show(value) +
                               " is not written as ABC123456 or ABC 123456");
  // Only this place changes, and its old digit weighs nothing, so correcting a number twice gives
  // the same text as correcting it once.
  number->chars[kIdCardCheckPosition] = toolkit::DigitChar(checkOf(number->chars));
  return written(*number);
}

}  // namespace rvane::pl
