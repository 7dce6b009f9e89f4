// The ABA scheme: generation in the series 01 to 12, the check digit, the two written forms and
// the spare series.

#include "adapter/provider/us/aba.h"

#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/toolkit/suffixed.h"
#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::us {
namespace {

// The target names in table order, so the refusal in WithUnassigned follows kAbaSpareSeries
// without a second list to keep in step.
std::string choices() {
  std::string out;
  for (const auto& [name, series] : kAbaSpareSeries) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

fault::Error unreadable(std::string_view value) {
  return fault::Error::Plain("aba: " + provider::Show(value) + " is not nine digits");
}

}  // namespace

std::optional<AbaValue> ReadABA(std::string_view text) {
  AbaValue value;
  std::string_view bare;
  char joined[kAbaLength];
  if (text.size() == kAbaLength) {
    bare = text;
  } else if (text.size() == kAbaGroupedLength && text[4] == '-' && text[9] == '-') {
    // Dropping two hyphens from eleven bytes leaves nine, which exactly fills joined: 0110-0001-5
    // becomes 011000015.
    for (std::size_t i = 0, j = 0; i < text.size(); ++i) {
      if (i != 4 && i != 9) joined[j++] = text[i];
    }
    bare = std::string_view(joined, kAbaLength);
    value.grouped = true;
  } else {
    return std::nullopt;
  }
  // Both forms meet here, so a nine-byte text holding a hyphen, such as 01-100001, is refused. The
  // digits are then copied out as numbers, so the result keeps no view of joined.
  if (!toolkit::AllDigits(bare)) return std::nullopt;
  for (std::size_t i = 0; i < kAbaLength; ++i) value.digits[i] = toolkit::DigitValue(bare[i]);
  return value;
}

// The ninth digit is not read, so callers may pass it as zero or still wrong. For 01100001 the sum
// is 7 + 1 + 7 = 15 and the digit 10 - 5 = 5; the outer remainder turns the 10 that a sum such as
// 50 leaves into 0.
int AbaCheckDigit(const std::array<int, 9>& digits) {
  int sum = 0;
  for (std::size_t i = 0; i < kAbaBodyWeights.size(); ++i) sum += digits[i] * kAbaBodyWeights[i];
  return (10 - sum % 10) % 10;
}

std::string WriteABA(const AbaValue& value) {
  std::string out;
  out.reserve(kAbaGroupedLength);
  for (std::size_t i = 0; i < kAbaLength; ++i) {
    // Here i counts digits, not characters: the second hyphen goes before digit 8, though ReadABA
    // looks for it at byte 9 of the text.
    if (value.grouped && (i == 4 || i == 8)) out += '-';
    out += toolkit::DigitChar(value.digits[i]);
  }
  return out;
}

std::vector<capability::Name> ABA::Capabilities() const {
  return {capability::kIdentifierCheckDigit, capability::kIdentifierUnassignedTarget};
}

fault::Status ABA::GenerateInto(const provider::Ask& ask, std::string& value) const {
  // Adding 1 moves the draw from 0..11 to 1..12. Series and body have suffixes of their own, so
  // they are keyed apart; changing a suffix or a bound changes the values a seed gives.
  const auto series = static_cast<std::uint64_t>(1 + toolkit::Draw(ask, ":aba-series", 12));
  const auto body = static_cast<std::uint64_t>(toolkit::Draw(ask, ":aba-body", 1'000'000));
  value.assign(kAbaLength, '0');
  toolkit::PutDigits(value.data(), series, kAbaSeriesDigits);
  toolkit::PutDigits(value.data() + kAbaSeriesDigits, body, 6);
  std::array<int, 9> digits{};
  // The check digit comes last because it is computed from the eight characters just written:
  // series 11 and body 342131 sum to 56, which gives 4.
  for (std::size_t i = 0; i < kAbaCheckPosition; ++i) digits[i] = toolkit::DigitValue(value[i]);
  value[kAbaCheckPosition] = toolkit::DigitChar(AbaCheckDigit(digits));
  return fault::Ok();
}

provider::Verdict ABA::Validate(std::string_view value) const {
  const auto read = ReadABA(value);
  if (!read) {
    return {.Reason = "an ABA routing number is nine digits, written 123456789 or 1234-5678-9"};
  }
  const int want = AbaCheckDigit(read->digits);
  const int written = read->digits[kAbaCheckPosition];
  if (written != want) {
    return {.Reason = "the check digit is " + shared::Decimal(written) + " and should be " +
                      shared::Decimal(want)};
  }
  return {.Valid = true};
}

std::optional<std::string> ABA::CheckDigits(std::string_view value) const {
  const auto read = ReadABA(value);
  if (!read) return std::nullopt;
  return std::string(1, toolkit::DigitChar(read->digits[kAbaCheckPosition]));
}

fault::Result<std::string> ABA::WithCheckDigits(std::string_view value) const {
  auto read = ReadABA(value);
  if (!read) return unreadable(value);
  // The grouped flag read with the number is left alone, so WriteABA gives back the form that came
  // in.
  read->digits[kAbaCheckPosition] = AbaCheckDigit(read->digits);
  return WriteABA(*read);
}

std::vector<std::string> ABA::UnassignedTargets() const {
  std::vector<std::string> out;
  for (const auto& [name, series] : kAbaSpareSeries) out.emplace_back(name);
  return out;
}

fault::Result<std::string> ABA::WithUnassigned(std::string_view value,
                                               std::string_view target) const {
  const auto read = ReadABA(value);
  if (!read) return unreadable(value);
  const auto* spare = &kAbaSpareSeries.front();
  for (; spare != kAbaSpareSeries.data() + kAbaSpareSeries.size(); ++spare) {
    if (spare->first == target) break;
  }
  // A pointer one past the table means no name matched; this must return before spare is
  // dereferenced below.
  if (spare == kAbaSpareSeries.data() + kAbaSpareSeries.size()) {
    return fault::Error::Plain("aba: " + provider::Show(target) +
                               " is not a block this scheme has, the choices are " + choices());
  }
  AbaValue moved = *read;
  moved.digits[0] = spare->second / 10;
  moved.digits[1] = spare->second % 10;
  moved.digits[kAbaCheckPosition] = AbaCheckDigit(moved.digits);
  // Compared after the check digit is renewed, so a number already in the series with a wrong
  // check digit still counts as a change: 131000010 becomes 131000018, while 131000018 is refused.
  if (moved.digits == read->digits) {
    return fault::Error::Plain("aba: " + std::string(value) + " already sits in " +
                               std::string(target) + ", so moving it there would change nothing");
  }
  return WriteABA(moved);
}

std::vector<std::string> ABA::Masks() const { return {"#########", "####-####-#"}; }

}  // namespace rvane::us
