/*
 * Builds vehicle identification numbers from seeded draws and checks or corrects the ninth
 * character of given ones. Validate, CheckDigits and WithCheckDigits pass the text through
 * shapeFault first, because checkOf reads seventeen places and looks each one up without testing
 * it. GenerateInto needs no such test, as it fills the places from the alphabet itself and works
 * out the check character last.
 */
#include "adapter/provider/intl/vin.h"

#include <cstdint>

#include "adapter/provider/intl/verdicts.h"
#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/toolkit/suffixed.h"
#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::intl {
namespace {

constexpr std::int64_t kAlphabetSize = 33;
// A draw below 33^8 fits eight base 33 characters exactly, so putBase33 drops no high digit.
constexpr std::int64_t kFrontSpace = 1'406'408'618'241;  // 33^8
static_assert(kFrontSpace == kAlphabetSize * kAlphabetSize * kAlphabetSize * kAlphabetSize *
                                kAlphabetSize * kAlphabetSize * kAlphabetSize * kAlphabetSize);

bool inAlphabet(char c) {
  return toolkit::IsDigit(c) || (toolkit::IsCapital(c) && c != 'I' && c != 'O' && c != 'Q');
}

// The value of a character of the alphabet.
int valueOf(char c) {
  // The character must have passed inAlphabet: a small letter, for one, would index past the 26
  // entries.
  return toolkit::IsDigit(c) ? toolkit::DigitValue(c)
                             : kVinLetterValues[static_cast<std::size_t>(c - 'A')];
}

// The check character of seventeen characters of the alphabet; the ninth weighs 0.
char checkOf(std::string_view value) {
  // Seventeen ones add up to the sum of the weights, 89, and 89 % 11 = 1, so the check character
  // is 1.
  int sum = 0;
  for (std::size_t i = 0; i < kVinLength; ++i) sum += valueOf(value[i]) * kVinWeights[i];
  const int r = sum % 11;
  return r == 10 ? 'X' : toolkit::DigitChar(r);
}

// Writes value in base 33 as width characters of the alphabet, most significant first.
void putBase33(char* at, std::uint64_t value, std::size_t width) {
  // Filled from the right, with 0 in the places left over: 43 at width 2 gives 43 % 33 = 10, an A,
  // then 1, so "1A".
  for (std::size_t i = width; i > 0; --i) {
    at[i - 1] = kVinAlphabet[value % kAlphabetSize];
    value /= kAlphabetSize;
  }
}

std::optional<std::string> shapeFault(std::string_view value) {
  if (value.size() != kVinLength) {
    return "a vehicle identification number is seventeen characters and " + IsLong(value);
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (!inAlphabet(value[i])) {
      return "position " + shared::Decimal(static_cast<std::int64_t>(i + 1)) + " of " +
             provider::Show(value) +
             " is not one of the characters this scheme uses. The letters I, O and Q are left "
             "out so that nothing can be read as a one or a nought";
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<capability::Name> VIN::Capabilities() const {
  return {capability::kIdentifierCheckDigit};
}

fault::Status VIN::GenerateInto(const provider::Ask& ask, std::string& value) const {
  char out[kVinLength];
  putBase33(out, static_cast<std::uint64_t>(toolkit::Draw(ask, ":vin-front", kFrontSpace)),
            kVinFrontLength);
  // The bound is the size of the table, so the index stays inside it if the table changes.
  out[9] = kVinYears[static_cast<std::size_t>(
      toolkit::Draw(ask, ":vin-year", static_cast<std::int64_t>(kVinYears.size())))];
  putBase33(out + 10, static_cast<std::uint64_t>(toolkit::Draw(ask, ":vin-middle", 33 * 33)),
            kVinMiddleLength);
  toolkit::PutDigits(out + 12,
                     static_cast<std::uint64_t>(toolkit::Draw(ask, ":vin-tail", 100'000)),
                     kVinTailLength);
  // The array starts uninitialised and checkOf looks up this place too, whatever its weight, so it
  // needs a character of the alphabet first.
  out[kVinCheckPosition] = '0';  // weighs nothing in the sum
  out[kVinCheckPosition] = checkOf(std::string_view(out, kVinLength));
  value.assign(out, kVinLength);
  return fault::Ok();
}

provider::Verdict VIN::Validate(std::string_view value) const {
  if (auto wrong = shapeFault(value)) return Refused(std::move(*wrong));
  const char computed = checkOf(value);
  // Another letter of the alphabet in this place, such as A, passes shapeFault and is refused here
  // as a wrong check character.
  if (value[kVinCheckPosition] != computed) {
    return Refused(WrongCheck(value[kVinCheckPosition], computed));
  }
  return Valid();
}

std::optional<std::string> VIN::CheckDigits(std::string_view value) const {
  if (shapeFault(value)) return std::nullopt;
  return std::string(value.substr(kVinCheckPosition, 1));
}

fault::Result<std::string> VIN::WithCheckDigits(std::string_view value) const {
  if (auto wrong = shapeFault(value)) return fault::Error::Plain("vin: " + *wrong);
  std::string out(value);
  // The old ninth character has weight 0, so the result is the same whatever stood there.
  out[kVinCheckPosition] = checkOf(value);
  return out;
}

}  // namespace rvane::intl
