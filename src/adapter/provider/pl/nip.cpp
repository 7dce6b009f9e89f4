/*
 * Reads, checks and generates ten-digit NIP numbers. Text goes through read, which keeps the
 * digits together with the layout they were typed in, so that WithCheckDigits can hand them to
 * written and get the same layout back. The check arithmetic sits in remainderOf, shared by
 * checking and generating. A remainder of ten has no single digit to stand for it: Validate and
 * WithCheckDigits refuse such a number, while GenerateInto picks the ninth digit so that it cannot
 * arise.
 */
#include "adapter/provider/pl/nip.h"

#include <array>
#include <cstdint>

#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/toolkit/suffixed.h"
#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::pl {
namespace {

// One weight for each of the first nine digits. For 123456321 the products add up to 118, which
// leaves 8 after division by 11, so the full number is 1234563218.
constexpr std::array<int, 9> kNipWeights{6, 5, 7, 2, 3, 4, 5, 6, 7};
constexpr int kNipModulus = 11;
constexpr int kNipNoCheckDigit = 10;
constexpr std::int64_t kNipOfficeCodes = 729;  // three base-9 digits
constexpr std::int64_t kNipSerialCodes = 100000;

// The group sizes of a hyphenated form, tried in this order.
using Grouping = std::array<std::size_t, 4>;
constexpr std::array<Grouping, 2> kNipGroupings{{{3, 3, 2, 2}, {3, 2, 2, 3}}};

// A read number: its ten digits, and the grouping it was written in (none for bare digits).
struct nipValue {
  std::array<int, 10> digits{};
  const Grouping* grouping = nullptr;
};

bool readGrouped(std::string_view text, const Grouping& grouping, nipValue& out) {
  // Ten digits and three hyphens make 13 characters; checking this first keeps every index below
  // inside the text.
  if (text.size() != 10 + grouping.size() - 1) return false;
  std::size_t at = 0, digit = 0;
  for (std::size_t g = 0; g < grouping.size(); ++g) {
    if (g > 0 && text[at++] != '-') return false;
    for (std::size_t i = 0; i < grouping[g]; ++i, ++at) {
      if (!toolkit::IsDigit(text[at])) return false;
      out.digits[digit++] = toolkit::DigitValue(text[at]);
    }
  }
  // Set only on success. Digits left behind by a failed grouping do no harm, since a later
  // grouping that succeeds overwrites all ten.
  out.grouping = &grouping;
  return true;
}

std::optional<nipValue> read(std::string_view text) {
  nipValue value;
  if (text.size() == 10 && toolkit::AllDigits(text)) {
    for (std::size_t i = 0; i < 10; ++i) value.digits[i] = toolkit::DigitValue(text[i]);
    return value;
  }
  for (const Grouping& grouping : kNipGroupings)
    if (readGrouped(text, grouping, value)) return value;
  return std::nullopt;
}

// The tenth digit is not read, so callers may pass a number whose check digit is wrong or not yet
// filled in.
int remainderOf(const std::array<int, 10>& digits) {
  int sum = 0;
  for (std::size_t i = 0; i < kNipWeights.size(); ++i) sum += digits[i] * kNipWeights[i];
  return sum % kNipModulus;
}

std::string written(const nipValue& value) {
  std::string out;
  std::size_t digit = 0;
  if (!value.grouping) {
    for (const int d : value.digits) out += toolkit::DigitChar(d);
    return out;
  }
  for (std::size_t g = 0; g < value.grouping->size(); ++g) {
    if (g > 0) out += '-';
    for (std::size_t i = 0; i < (*value.grouping)[g]; ++i)
      out += toolkit::DigitChar(value.digits[digit++]);
  }
  return out;
}

}  // namespace

std::vector<capability::Name> NIP::Capabilities() const {
  return {capability::kIdentifierCheckDigit};
}

fault::Status NIP::GenerateInto(const provider::Ask& ask, std::string& value) const {
  std::array<int, 10> d{};
  const auto office = static_cast<int>(toolkit::Draw(ask, ":nip-office", kNipOfficeCodes));
  // Splits the draw into three base-9 digits and raises each by one, so no zero appears: 0 gives
  // 111, 100 gives 232 and 728 gives 999.
  d[0] = office / 81 + 1, d[1] = office / 9 % 9 + 1, d[2] = office % 9 + 1;
  auto serial = static_cast<int>(toolkit::Draw(ask, ":nip-body", kNipSerialCodes));
  // Fills positions 8 back to 4 from the lowest digit, which keeps leading zeros: 42 becomes
  // 00042.
  for (std::size_t i = 8; i > 3; --i, serial /= 10) d[i - 1] = serial % 10;

  // Seven, the ninth weight, is prime to eleven, so exactly one of 0 to 10 as the ninth digit
  // leaves ten: the allowed list is the ten digits less that one, when it is a digit at all.
  int partial = 0;
  for (std::size_t i = 0; i < 8; ++i) partial += d[i] * kNipWeights[i];
  std::array<int, 10> allowed{};
  std::int64_t count = 0;
  // After 12345632 the partial sum is 111, and a ninth digit of 6 would make 153, which leaves
  // ten; 6 is dropped and nine choices remain.
  for (int ninth = 0; ninth <= 9; ++ninth)
    if ((partial + ninth * kNipWeights[8]) % kNipModulus != kNipNoCheckDigit)
      allowed[static_cast<std::size_t>(count++)] = ninth;
  d[8] = allowed[static_cast<std::size_t>(toolkit::Draw(ask, ":nip-ninth", count))];
  d[9] = remainderOf(d);

  value.assign(10, '0');
  for (std::size_t i = 0; i < 10; ++i) value[i] = toolkit::DigitChar(d[i]);
  return fault::Ok();
}

std::string NIP::ID() const { return "PL.nip"; }

provider::Verdict NIP::Validate(std::string_view value) const {
  const std::optional<nipValue> number = read(value);
  if (!number)
    return {.Reason = "a NIP is ten digits, written 1234563218, 123-456-32-18 or 123-45-63-218"};
  const int remainder = remainderOf(number->digits);
  // This must come before the comparison below, which would otherwise report that the check digit
  // should be 10.
  if (remainder == kNipNoCheckDigit)
    return {.Reason = "the first nine digits leave a remainder of ten, and ten is not a digit, "
                      "so no NIP starts this way"};
  if (number->digits[9] != remainder)
    return {.Reason = "the check digit is " + shared::Decimal(number->digits[9]) +
                      " and should be " + shared::Decimal(remainder)};
  return {.Valid = true};
}

// Gives back the digit as written, right or wrong: 1234563219 yields "9".
std::optional<std::string> NIP::CheckDigits(std::string_view value) const {
  const std::optional<nipValue> number = read(value);
  if (!number) return std::nullopt;
  return std::string(1, toolkit::DigitChar(number->digits[9]));
}

fault::Result<std::string> NIP::WithCheckDigits(std::string_view value) const {
  std::optional<nipValue> number = read(value);
  if (!number)
    return fault::Error::Plain("nip: " + provider::Show(value) +
                               " is not written as 1234563218, 123-456-32-18 or 123-45-63-218");
  const int remainder = remainderOf(number->digits);
  if (remainder == kNipNoCheckDigit)
    return fault::Error::Plain("nip: the first nine digits of " + provider::Show(value) +
                               " leave a remainder of ten, so no check digit makes them a NIP");
  number->digits[9] = remainder;
  return written(*number);
}

}  // namespace rvane::pl
