/*
 * Reads, checks, generates and rewrites eleven-digit PESEL numbers. Text is turned into an array
 * of digits by read, the helpers work on that array, and written turns it back. encodeMonth and
 * decode are the two directions of folding the century into the month, both driven by the
 * kCenturies table. Every method that changes a digit works out the check digit last, because it
 * covers all ten digits before it. The only state kept between calls is the table of genders that
 * genderOf builds once.
 */
#include "adapter/provider/pl/pesel.h"

#include <algorithm>
#include <span>

#include "adapter/provider/toolkit/dates.h"
#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/toolkit/suffixed.h"
#include "domain/provider/gender.h"
#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::pl {

// Kept outside the unnamed namespace because the header declares it extern. encodeMonth wraps it,
// which lets a caller tell an uncovered year from the plain errors.
const fault::Sentinel kErrOutOfRange("the scheme covers the years 1800 to 2299 only");

namespace {

using provider::Date;
using provider::Gender;
using Digits = std::array<int, PESEL::kLength>;

// Eleven characters, each "0" to "9"; none for anything else.
std::optional<Digits> read(std::string_view text) {
  if (text.size() != PESEL::kLength || !toolkit::AllDigits(text)) return std::nullopt;
  Digits digits{};
  for (std::size_t i = 0; i < PESEL::kLength; ++i) digits[i] = toolkit::DigitValue(text[i]);
  return digits;
}

// Only the first ten digits are weighed, so an old or unset eleventh does not matter. For
// 4405140135 the sum is 101, and 10 - 1 gives 9. The outer remainder turns a 10 into 0 when the
// sum is a multiple of ten.
int checkOf(const Digits& digits) {
  int sum = 0;
  for (std::size_t i = 0; i < PESEL::kWeights.size(); ++i) sum += digits[i] * PESEL::kWeights[i];
  return (10 - sum % 10) % 10;
}

std::string written(const Digits& digits) {
  std::string out(PESEL::kLength, '0');
  for (std::size_t i = 0; i < PESEL::kLength; ++i) out[i] = toolkit::DigitChar(digits[i]);
  return out;
}

std::string dated(const Date& date) {
  return toolkit::Padded(date.Year, 4) + "-" + toolkit::Padded(date.Month, 2) + "-" +
         toolkit::Padded(date.Day, 2);
}

// The month code of the date's month in its century: the month is checked first, then the
// year; a year no century holds is the one failure of this scheme that has a kind.
fault::Result<std::int64_t> encodeMonth(const Date& date) {
  if (date.Month < 1 || date.Month > 12)
    return fault::Error::Plain("pesel: " + shared::Decimal(date.Month) + " is not a month");
  // The hundreds do not overlap, so at most one matches: December 1899 becomes 92 and February
  // 2000 becomes 22. The day is not looked at here.
  for (const PESEL::Century& c : PESEL::kCenturies)
    if (date.Year >= c.firstYear && date.Year < c.firstYear + 100) return date.Month + c.offset;
  return fault::Error::Wrap(fault::Kind::kData, fault::Error::Of(kErrOutOfRange),
                            "pesel: " + dated(date) + " cannot be written")
      .DoInstead("give a date of birth in those years");
}

// The date of positions 1 to 6; none when no century holds the month code. The date itself
// may not exist.
std::optional<Date> decode(const Digits& d) {
  // The code ranges 81-92, 1-12, 21-32, 41-52 and 61-72 are disjoint, so the order of the table
  // does not affect the result. Code 22 fits only the offset 20 and means February of a year from
  // 2000; codes such as 0, 13 or 93 fit none.
  const int code = d[2] * 10 + d[3];
  for (const PESEL::Century& c : PESEL::kCenturies) {
    const std::int64_t month = code - c.offset;
    if (month >= 1 && month <= 12)
      return Date{c.firstYear + d[0] * 10 + d[1], month, d[4] * 10 + d[5]};
  }
  return std::nullopt;
}

// Positions 1 to 6 of a date that exists and whose month code is known.
void putDate(Digits& d, const Date& date, std::int64_t code) {
  // Only the last two digits of the year are stored, so the code must come from encodeMonth for
  // the same date or the century is lost. 2004-02-29 with code 22 is stored as 042229.
  const auto year = static_cast<int>(date.Year % 100);
  const auto month = static_cast<int>(code);
  const auto day = static_cast<int>(date.Day);
  d[0] = year / 10, d[1] = year % 10;
  d[2] = month / 10, d[3] = month % 10;
  d[4] = day / 10, d[5] = day % 10;
}

fault::Error notEleven(std::string_view value) {
  return fault::Error::Plain("pesel: " + provider::Show(value) + " is not eleven digits");
}

// The agreed gender as ParseGender reads it. A gender column writes plain ASCII spellings
// ("female", "M"), and for a text of printable ASCII without blanks ParseGender's trimming does
// nothing and its Unicode lower-casing is ASCII's; so such a text is looked up here, sparing
// every row the conversions of a Unicode lower-casing. Any other text goes to ParseGender.
std::optional<Gender> genderOf(std::string_view given) {
  // Built on the first call, with one entry for each spelling in the same order, so that a
  // position in the spellings is also a position here.
  static const std::vector<Gender> kGenders = [] {
    std::vector<Gender> out;
    for (const std::string_view spelling : provider::GenderSpellings())
      out.push_back(provider::ParseGender(spelling).value_or(Gender::kFemale));
    return out;
  }();
  char lowered[16];
  if (given.empty() || given.size() > sizeof lowered) return provider::ParseGender(given);
  for (std::size_t i = 0; i < given.size(); ++i) {
    const char c = given[i];
    // Where char is signed, bytes above 127 are negative and the first test catches them; where it
    // is unsigned, the second does.
    if (c <= ' ' || c > '~') return provider::ParseGender(given);
    lowered[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view key(lowered, given.size());
  const std::span<const std::string_view> spellings = provider::GenderSpellings();
  // The binary search relies on the spellings being sorted by byte and in lower case. It returns
  // the first one not less than the key, hence the equality test that follows.
  const auto it = std::lower_bound(spellings.begin(), spellings.end(), key);
  if (it == spellings.end() || *it != key) return std::nullopt;
  return kGenders[static_cast<std::size_t>(it - spellings.begin())];
}

std::string spellingsListed() {
  std::string out;
  for (const std::string_view spelling : provider::GenderSpellings()) {
    if (!out.empty()) out += ", ";
    out += spelling;
  }
  return out;
}

}  // namespace

std::vector<capability::Name> PESEL::Capabilities() const {
  return {capability::kIdentifierCheckDigit, capability::kIdentifierEncodesDate,
          capability::kIdentifierEncodesGender};
}

fault::Status PESEL::GenerateInto(const provider::Ask& ask, std::string& value) const {
  Date date;
  if (const std::optional<std::string_view> agreed = ask.Agrees.Value("birth_date")) {
    const std::optional<Date> strict = toolkit::StrictDate(*agreed);
    if (!strict)
      return fault::Error::Plain("pesel: " + provider::Show(*agreed) +
                                 " is not a date written as YYYY-MM-DD");
    date = *strict;
  } else {
    date.Year = 1940 + toolkit::Draw(ask, ":pesel-year", 70);
    date.Month = 1 + toolkit::Draw(ask, ":pesel-month", 12);
    // The day comes last because its bound depends on the year and month already drawn: 29 for
    // February 2000, 28 for February 2001.
    date.Day = 1 + toolkit::Draw(ask, ":pesel-day", toolkit::DaysIn(date.Year, date.Month));
  }

  std::optional<Gender> gender;
  if (const std::optional<std::string_view> agreed = ask.Agrees.Value("gender")) {
    gender = genderOf(*agreed);
    if (!gender)
      return fault::Error::Plain("pesel: " + provider::Show(*agreed) +
                                 " is not a gender this scheme can encode, which are " +
                                 spellingsListed());
  }

  // A drawn year is always covered, but an agreed one may not be; the error is passed on unchanged
  // so that its kind and hint survive.
  const fault::Result<std::int64_t> code = encodeMonth(date);
  if (!code.ok()) return code.error();

  Digits d{};
  putDate(d, date, *code);
  const auto serial = static_cast<int>(toolkit::Draw(ask, ":pesel-serial", 1000));
  d[6] = serial / 100, d[7] = serial / 10 % 10, d[8] = serial % 10;
  int genderDigit = static_cast<int>(toolkit::Draw(ask, ":pesel-gender", 10));
  // Setting or clearing the lowest bit keeps the digit within 0 to 9: for a male 4 becomes 5, for
  // a female 9 becomes 8. With no agreed gender neither comparison holds and the drawn digit
  // stands.
  if (gender == Gender::kMale) genderDigit |= 1;
  if (gender == Gender::kFemale) genderDigit &= ~1;
  d[kGenderPosition] = genderDigit;
  d[kCheckPosition] = checkOf(d);
  // The output is written only here, so a failed call leaves the caller's string as it was.
  value = written(d);
  return fault::Ok();
}

std::string PESEL::ID() const { return "PL.pesel"; }

// The first failed check gives the reason, and each check relies on the ones before it. Length is
// counted in bytes, so a character outside ASCII counts more than once.
provider::Verdict PESEL::Validate(std::string_view value) const {
  if (value.size() != kLength)
    return {.Reason = "a PESEL has 11 digits, this one has " +
                      shared::Decimal(static_cast<std::int64_t>(value.size()))};
  const std::optional<Digits> d = read(value);
  if (!d) return {.Reason = "a PESEL is digits only"};
  const std::optional<Date> date = decode(*d);
  if (!date) return {.Reason = "the month does not belong to any century the scheme covers"};
  // decode only splits the digits, so 850230 comes out as 1985-02-30 and has to be refused here.
  if (!toolkit::Exists(*date))
    return {.Reason = "the encoded date " + dated(*date) + " does not exist"};
  const int check = checkOf(*d);
  if ((*d)[kCheckPosition] != check)
    return {.Reason = "the check digit is " + shared::Decimal((*d)[kCheckPosition]) +
                      " and should be " + shared::Decimal(check)};
  return {.Valid = true};
}

std::optional<std::string> PESEL::CheckDigits(std::string_view value) const {
  if (!read(value)) return std::nullopt;
  return std::string(1, value[kCheckPosition]);
}

// Neither the month code nor the date is checked, so the result can still be a number that
// Validate refuses.
fault::Result<std::string> PESEL::WithCheckDigits(std::string_view value) const {
  std::optional<Digits> d = read(value);
  if (!d) return notEleven(value);
  (*d)[kCheckPosition] = checkOf(*d);
  return written(*d);
}

std::optional<Date> PESEL::EncodedDate(std::string_view value) const {
  const std::optional<Digits> d = read(value);
  if (!d) return std::nullopt;
  const std::optional<Date> date = decode(*d);
  if (!date || !toolkit::Exists(*date)) return std::nullopt;
  return date;
}

fault::Result<std::string> PESEL::WithDate(std::string_view value, const Date& date) const {
  std::optional<Digits> d = read(value);
  if (!d) return notEleven(value);
  // Month and year are checked before the day, so a year such as 2300 gets the out-of-range
  // failure, while 1900-02-29 passes here and is refused by the next check. Both must pass before
  // putDate changes any digit.
  const fault::Result<std::int64_t> code = encodeMonth(date);
  if (!code.ok()) return code.error();
  if (!toolkit::Exists(date))
    return fault::Error::Plain("pesel: " + dated(date) + " is not a date");
  // Giving 44051401359 the date 2000-02-29 makes it 00222901352: the middle digits 0135 stay, and
  // the new sum of 88 gives the check digit 2.
  putDate(*d, date, *code);
  (*d)[kCheckPosition] = checkOf(*d);
  return written(*d);
}

std::optional<Gender> PESEL::EncodedGender(std::string_view value) const {
  const std::optional<Digits> d = read(value);
  if (!d) return std::nullopt;
  return (*d)[kGenderPosition] % 2 == 1 ? Gender::kMale : Gender::kFemale;
}

fault::Result<std::string> PESEL::WithGender(std::string_view value, Gender gender) const {
  std::optional<Digits> d = read(value);
  if (!d) return notEleven(value);
  // A reference into the array, so the change is already in place when the check digit is worked
  // out. Making 44051401359 female turns its tenth digit from 5 to 4 and the whole number into
  // 44051401342.
  int& digit = (*d)[kGenderPosition];
  switch (gender) {
    case Gender::kMale:
      digit |= 1;
      break;
    case Gender::kFemale:
      digit &= ~1;
      break;
    default:  // a value outside the enumeration, cast from a number somewhere
      return fault::Error::Plain("pesel: the scheme encodes female and male, not " +
                                 provider::Show(provider::String(gender)));
  }
  (*d)[kCheckPosition] = checkOf(*d);
  return written(*d);
}

}  // namespace rvane::pl
