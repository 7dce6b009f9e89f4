#include "adapter/values/composed.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#include "adapter/provider/toolkit/dates.h"
#include "adapter/provider/toolkit/suffixed.h"
#include "domain/provider/show.h"
#include "fault/bug.h"
#include "fault/error.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::values {
namespace {

constexpr std::array<std::string_view, 4> kPasswordClasses = {
    "abcdefghijklmnopqrstuvwxyz",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "0123456789",
    "!#$%&*+-=?@^_",
};

constexpr std::array<char, 75> joinClasses() {
  std::array<char, 75> out{};
  std::size_t at = 0;
  for (std::string_view part : kPasswordClasses) {
    for (char c : part) out[at++] = c;
  }
  return out;
}
constexpr std::array<char, 75> kPasswordAlphabet = joinClasses();
constexpr std::string_view kPasswordSymbols = kPasswordClasses[3];

// The second-level domains reserved for examples, in the order of their reservation; each is
// eleven characters, which kEmailShortest counts on.
constexpr std::array<std::string_view, 3> kEmailDomains = {"example.com", "example.net", "example.org"};
static_assert(kEmailShortest == static_cast<std::int64_t>(kEmailDomains[0].size()) + 2);
static_assert(kEmailDomains[0].size() == kEmailDomainLength && kEmailDomains[1].size() == kEmailDomainLength &&
              kEmailDomains[2].size() == kEmailDomainLength);

constexpr std::int64_t kShapeDotted = 0;
constexpr std::int64_t kShapeInitial = 1;
constexpr std::int64_t kShapeJoined = 2;
constexpr std::int64_t kShapeUnderline = 3;
constexpr std::int64_t kShapeReversed = 4;
constexpr std::int64_t kShapeCount = 5;

constexpr char kPatternDigit = '#';
constexpr char kPatternLetter = '?';
constexpr char kPatternAny = '*';
constexpr char kPatternReserved = '\\';

fault::Error config(std::string message, std::string instead) {
  return fault::Error::New(fault::Kind::kConfig, std::move(message)).DoInstead(std::move(instead));
}

std::string number(std::int64_t n) { return shared::Decimal(n); }

std::int64_t draw(const seed::Draws& seed, const generate::ValueSpec& spec, std::string_view suffix,
                  std::int64_t bound) {
  return toolkit::Draw(seed, spec.At, suffix, bound);
}

// A draw whose suffix ends in a position: ":char:" + 7. The suffix is built on the stack.
std::int64_t drawAt(const seed::Draws& seed, const generate::ValueSpec& spec, std::string_view suffix,
                    std::int64_t position, std::int64_t bound) {
  char room[40];
  std::memcpy(room, suffix.data(), suffix.size());
  const auto done = std::to_chars(room + suffix.size(), room + sizeof room, position);
  return draw(seed, spec, std::string_view(room, static_cast<std::size_t>(done.ptr - room)), bound);
}

bool formulaStart(char c) { return c == '=' || c == '+' || c == '-' || c == '@'; }

// The text a spreadsheet would read as a formula, in the wording of a message.
constexpr std::string_view kFormulaNote = "beginning with = + - or @ as a formula";

std::string quoted(std::string_view text) { return provider::Show(text); }

// One character of a text as a message shows it: in single quotes, with the escapes of Quote.
std::string singleQuoted(std::string_view character) {
  std::string inner = provider::Quote(character);
  inner.front() = '\'';
  inner.back() = '\'';
  return inner;
}

// The letters that keep no mark in canonical decomposition and are spelled in ASCII all the
// same. Sorted by code point.
struct Plain {
  char32_t letter;
  std::string_view spelling;
};
constexpr std::array<Plain, 8> kPlainLetters = {{
    {U'\u00DF', "ss"},  // ß
    {U'\u00E6', "ae"},  // æ
    {U'\u00F8', "o"},   // ø
    {U'\u00FE', "th"},  // þ
    {U'\u0111', "d"},   // đ
    {U'\u0131', "i"},   // ı
    {U'\u0142', "l"},   // ł
    {U'\u0153', "oe"},  // œ
}};

std::string_view plainSpelling(char32_t c) {
  for (const Plain& p : kPlainLetters) {
    if (p.letter == c) return p.spelling;
  }
  return {};
}

constexpr bool keptAscii(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// What each ASCII byte of a name becomes in its plain spelling: a kept letter or digit
// (capitals lower-cased), or 0 for a byte that is dropped; kBeyondAscii marks the bytes of
// longer characters.
constexpr unsigned char kBeyondAscii = 1;
constexpr std::array<unsigned char, 256> kPlainBytes = [] {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
    if (b >= 0x80) {
      table[static_cast<std::size_t>(b)] = kBeyondAscii;
    } else if (keptAscii(c)) {
      table[static_cast<std::size_t>(b)] = static_cast<unsigned char>(c);
    }
  }
  return table;
}();

// The name for one part of an address, viewed where it lives: in the row's agreement when the
// row has one, else in the list picked from, which held keeps alive. The list function is asked
// with nothing but the request's coordinate.
struct Name {
  std::string_view text;
  corpus::Held held;  // null for an agreed name
};

// The name into name; a row that agrees on it, as nearly every row of a table with names
// does, gives it without a list or a draw.
fault::Status nameFor(const seed::Draws& seed, const generate::ValueSpec& spec, std::string_view role,
                      const NameEntries& entries, std::string_view part, Name& name) {
  if (std::optional<std::string_view> agreed = spec.Agrees.Value(role)) {
    name.text = *agreed;
    return fault::Ok();
  }
  generate::ValueSpec bare;
  bare.At = spec.At;
  fault::Result<corpus::Held> list = entries(bare);
  if (!list) return std::move(list).error();
  corpus::Held held = std::move(*list);
  if (!held || held->empty()) {
    return fault::Error::New(fault::Kind::kConfig, "there are no names to make an e-mail address from for " +
                                                      std::string(spec.At.Field));
  }
  const auto at = draw(seed, spec, part, static_cast<std::int64_t>(held->size()));
  name.text = (*held)[static_cast<std::size_t>(at)];
  name.held = std::move(held);
  return fault::Ok();
}

// The refusal of a maximum length below the shortest address.
fault::Error belowShortest(const generate::ValueSpec& spec) {
  return config("an email address here is at least " + number(kEmailShortest) +
                    " characters, one letter, the at sign and a domain such as " + std::string(kEmailDomains[0]) +
                    ", and " + std::string(spec.At.Field) + " accepts " + number(spec.MaxLength),
                "raise max_length to " + number(kEmailShortest) + " or more");
}

// The local part cut to the room the maximum length leaves beside the domain, without a point
// or underline left hanging at the end, then the at sign and the domain.
void fitAddress(std::string& address, std::string_view domain, const generate::ValueSpec& spec) {
  if (spec.HasMaxLength) {
    const auto room = static_cast<std::size_t>(spec.MaxLength - 1 - static_cast<std::int64_t>(domain.size()));
    if (address.size() > room) {
      address.resize(room);
      while (!address.empty() && (address.back() == '.' || address.back() == '_')) address.pop_back();
    }
  }
  address.push_back('@');
  address.append(domain);
}

// AsciiName of a name holding a byte beyond ASCII, appended to out: lower-cased and decomposed
// by ICU, then walked for the letters and digits that remain and the plain spellings.
void appendUnicodePlain(std::string& out, std::string_view name) {
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  text.toLower(icu::Locale::getRoot());
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString decomposed;
  if (U_SUCCESS(status)) decomposed = nfd->normalize(text, status);
  // Without the normaliser's data the lower-cased text still yields its plain letters; marks
  // stay attached and are dropped with the letters they sit on.
  const icu::UnicodeString& walked = U_SUCCESS(status) ? decomposed : text;
  for (int32_t i = 0; i < walked.length();) {
    const UChar32 c = walked.char32At(i);
    i += U16_LENGTH(c);
    if (c < 0x80) {
      if (keptAscii(static_cast<char>(c))) out.push_back(static_cast<char>(c));
      continue;
    }
    out.append(plainSpelling(static_cast<char32_t>(c)));
  }
}

// The plain spellings of the letters from U+0080 to U+024F (Latin-1, Latin Extended-A and B),
// each worked out once by ICU on the letter alone. For a name of these letters and ASCII they
// give what ICU gives for the whole name: lower-casing in the root locale changes each of them
// on its own (only the Greek final sigma looks at its neighbours), and decomposition then only
// reorders marks, which are dropped, never moving a letter that is kept.
constexpr char32_t kLatinFirst = 0x80;
constexpr char32_t kLatinEnd = 0x250;

struct LatinPlain {
  char text[2];
  std::uint8_t size;
  bool fits;  // the spelling is at most the two bytes of the letter; ICU takes a name where not
};

const std::array<LatinPlain, kLatinEnd - kLatinFirst>& latinPlains() {
  static const std::array<LatinPlain, kLatinEnd - kLatinFirst> kTable = [] {
    std::array<LatinPlain, kLatinEnd - kLatinFirst> made{};
    for (char32_t c = kLatinFirst; c < kLatinEnd; ++c) {
      const char letter[2] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
      std::string plain;
      appendUnicodePlain(plain, std::string_view(letter, 2));
      LatinPlain& entry = made[c - kLatinFirst];
      entry.fits = plain.size() <= 2;
      if (!entry.fits) continue;
      std::memcpy(entry.text, plain.data(), plain.size());
      entry.size = static_cast<std::uint8_t>(plain.size());
    }
    return made;
  }();
  return kTable;
}

// Whether the bytes of the word are all ASCII letters, each byte tested apart from the others: a
// letter with 0x20 set is 'a' to 'z', and no sum below carries into the next byte.
template <typename Word>
bool asciiLetters(Word word) {
  constexpr Word kOnes = static_cast<Word>(~Word{0}) / 0xFF;  // 0x01 in every byte
  constexpr Word kHigh = kOnes * 0x80;
  if ((word & kHigh) != 0) return false;
  const Word lower = word | kOnes * 0x20;
  const Word fromA = lower + kOnes * (0x80 - 'a');      // the high bit set from 'a' on
  const Word pastZ = lower + kOnes * (0x80 - 'z' - 1);  // ... and from past 'z' on
  return (fromA & ~pastZ & kHigh) == kHigh;
}

// The word of letters at from lower-cased to to; false, writing nothing, when it holds anything
// else.
template <typename Word>
bool lowerLetters(const char* from, char* to) {
  Word word;
  std::memcpy(&word, from, sizeof word);
  if (!asciiLetters(word)) return false;
  word |= static_cast<Word>(~Word{0}) / 0xFF * 0x20;
  std::memcpy(to, &word, sizeof word);
  return true;
}

// AsciiName of a name of four or more ASCII letters, the common case, written to to a word at
// a time, the last word overlapping the one before it; false when the name is shorter or holds
// anything else, with some of to written.
bool lettersLowered(std::string_view name, char* to) {
  const char* from = name.data();
  const std::size_t n = name.size();
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      if (!lowerLetters<std::uint64_t>(from + i, to + i)) return false;
    }
    return lowerLetters<std::uint64_t>(from + n - 8, to + n - 8);
  }
  return n >= 4 && lowerLetters<std::uint32_t>(from, to) && lowerLetters<std::uint32_t>(from + n - 4, to + n - 4);
}

// AsciiName of the name appended to out. A name of ASCII letters is lowered a word at a time;
// one of ASCII and the letters of latinPlains is folded in one pass, never growing; at the first
// byte of anything else what was folded is taken back and ICU does it all.
void appendPlain(std::string& out, std::string_view name) {
  const std::size_t start = out.size();
  out.resize(start + name.size());
  char* to = out.data() + start;
  if (lettersLowered(name, to)) return;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char plain = kPlainBytes[static_cast<unsigned char>(name[i])];
    if (plain != kBeyondAscii) {
      *to = static_cast<char>(plain);  // a dropped byte is overwritten by the next kept one
      to += plain != 0;
      continue;
    }
    // Two bytes C2 80 to C9 8F are the letters U+0080 to U+024F.
    const auto lead = static_cast<unsigned char>(name[i]);
    const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
    const char32_t c = static_cast<char32_t>((lead & 0x1F) << 6 | (next & 0x3F));
    if (lead >= 0xC2 && lead <= 0xC9 && (next & 0xC0) == 0x80 && c < kLatinEnd) {
      const LatinPlain& entry = latinPlains()[c - kLatinFirst];
      if (entry.fits) {
        std::memcpy(to, entry.text, 2);  // the two bytes of the letter are there to take them
        to += entry.size;
        ++i;
        continue;
      }
    }
    out.resize(start);
    appendUnicodePlain(out, name);
    return;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

}  // namespace

std::string_view PatternAlphabet(char c) {
  switch (c) {
    case kPatternDigit:
      return kPatternDigits;
    case kPatternLetter:
      return kPatternLetters;
    case kPatternAny:
      return kPatternEither;
    default:
      return {};
  }
}

int DaysInMonth(std::int64_t year, int month) {
  const std::int64_t days = toolkit::DaysIn(year, month);
  if (days == 0) throw fault::Bug("DaysInMonth: month " + number(month) + " out of range");
  return static_cast<int>(days);
}

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The days of the years before the given year, counted from the start of year 0 (a leap year
// of the proleptic calendar).
std::int64_t daysBeforeYear(std::int64_t year) {
  const std::int64_t leaps = floorDiv(year + 3, 4) - floorDiv(year + 99, 100) + floorDiv(year + 399, 400);
  return 365 * year + leaps;
}

// Days from the start of year 0 to 1970-01-01.
constexpr std::int64_t kUnixFromZero = 719528;

}  // namespace

std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  std::int64_t days = daysBeforeYear(year);
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  return days + (day - 1) - kUnixFromZero;
}

void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day) {
  const std::int64_t fromZero = days + kUnixFromZero;
  // A 400-year cycle holds 146097 days; the estimate is off by at most one year either way.
  year = floorDiv(fromZero * 400, 146097);
  while (daysBeforeYear(year) > fromZero) --year;
  while (daysBeforeYear(year + 1) <= fromZero) ++year;
  std::int64_t left = fromZero - daysBeforeYear(year);
  month = 1;
  while (left >= DaysInMonth(year, month)) {
    left -= DaysInMonth(year, month);
    ++month;
  }
  day = static_cast<int>(left) + 1;
}

namespace {

constexpr std::size_t kDateLength = 10;  // YYYY-MM-DD

// WriteDate's text in out, in place of what it held.
void putDate(std::string& out, std::int64_t year, int month, int day) {
  if (year < 0 || year > 9999) throw fault::Bug("WriteDate: year " + number(year) + " out of range");
  out.resize(kDateLength);  // every byte written below
  out[4] = '-';
  out[7] = '-';
  const auto y = static_cast<int>(year);
  out[0] = static_cast<char>('0' + y / 1000);
  out[1] = static_cast<char>('0' + y / 100 % 10);
  out[2] = static_cast<char>('0' + y / 10 % 10);
  out[3] = static_cast<char>('0' + y % 10);
  out[5] = static_cast<char>('0' + month / 10);
  out[6] = static_cast<char>('0' + month % 10);
  out[8] = static_cast<char>('0' + day / 10);
  out[9] = static_cast<char>('0' + day % 10);
}

}  // namespace

std::string WriteDate(std::int64_t year, int month, int day) {
  std::string out;
  putDate(out, year, month, day);
  return out;
}

fault::Status BirthDate(const seed::Draws& seed, const generate::ValueSpec& spec, std::string& out) {
  const std::int64_t year = kEarliestBirth + draw(seed, spec, ":year", kLatestBirth - kEarliestBirth + 1);
  const int month = static_cast<int>(draw(seed, spec, ":month", 12)) + 1;
  const int day = static_cast<int>(draw(seed, spec, ":day", DaysInMonth(year, month))) + 1;
  putDate(out, year, month, day);
  return fault::Ok();
}

std::string AsciiName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  appendPlain(out, name);
  return out;
}

fault::Status Email(const seed::Draws& seed, const generate::ValueSpec& spec, const NameEntries& givenNames,
                    const NameEntries& surnames, std::string& address) {
  Name given;
  if (fault::Status named = nameFor(seed, spec, "given_name", givenNames, ":given", given); !named) return named;
  Name surname;
  if (fault::Status named = nameFor(seed, spec, "surname", surnames, ":surname", surname); !named) return named;
  if (fault::Status fits = EmailFits(spec); !fits) return fits;

  // The plain names side by side in the one string the address is built in, then put in the
  // order of the shape. A plain name is no longer than the name it comes from, so the reserve
  // covers a separator, a two-digit number, the at sign and the domain as well. The shape is
  // drawn only when both names are there; no draw depends on another, so leaving it out
  // changes no other.
  address.clear();
  address.reserve(given.text.size() + surname.text.size() + 4 + kEmailDomainLength);
  appendPlain(address, given.text);
  const std::size_t g = address.size();
  appendPlain(address, surname.text);
  const std::size_t s = address.size() - g;
  if (g == 0 && s == 0) {
    address = "user";
  } else if (g != 0 && s != 0) {
    switch (draw(seed, spec, ":shape", kShapeCount)) {
      case kShapeDotted:
        address.insert(g, 1, '.');
        break;
      case kShapeInitial:
        address.erase(1, g - 1);
        break;
      case kShapeJoined:
        break;
      case kShapeUnderline:
        address.insert(g, 1, '_');
        break;
      case kShapeReversed:
      default:
        std::rotate(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(g), address.end());
        address.insert(s, 1, '.');
        break;
    }
  }
  if (draw(seed, spec, ":numbered", 2) == 1) {
    const auto n = static_cast<int>(draw(seed, spec, ":number", 100));
    address.push_back(static_cast<char>('0' + n / 10));
    address.push_back(static_cast<char>('0' + n % 10));
  }
  const std::string_view domain = kEmailDomains[static_cast<std::size_t>(draw(seed, spec, ":domain", 3))];
  fitAddress(address, domain, spec);
  return fault::Ok();
}

fault::Status EmailFits(const generate::ValueSpec& spec) {
  if (spec.HasMaxLength && spec.MaxLength < kEmailShortest) return belowShortest(spec);
  return fault::Ok();
}

namespace {

std::int64_t longestPassword(const generate::ValueSpec& spec) {
  return spec.HasMaxLength && spec.MaxLength < kPasswordLongest ? spec.MaxLength : kPasswordLongest;
}

}  // namespace

fault::Status PasswordFits(const generate::ValueSpec& spec) {
  const std::int64_t longest = longestPassword(spec);
  if (longest >= kPasswordFloor) return fault::Ok();
  return config("a password holds a lowercase letter, an uppercase letter, a digit and a symbol, so it needs at "
                "least " +
                    number(kPasswordFloor) + " characters, and " + std::string(spec.At.Field) + " accepts " +
                    number(longest),
                "raise max_length to " + number(kPasswordFloor) + " or more");
}

fault::Result<std::string> Password(const seed::Draws& seed, const generate::ValueSpec& spec) {
  const std::int64_t longest = longestPassword(spec);
  if (fault::Status fits = PasswordFits(spec); !fits) return std::move(fits).error();
  const std::int64_t shortest = std::min(longest, kPasswordShortest);
  const std::int64_t length = shortest + draw(seed, spec, ":length", longest - shortest + 1);
  std::string out(static_cast<std::size_t>(length), ' ');
  for (std::size_t i = 0; i < kPasswordClasses.size(); ++i) {
    const std::string_view part = kPasswordClasses[i];
    out[i] = part[static_cast<std::size_t>(
        drawAt(seed, spec, ":class:", static_cast<std::int64_t>(i), static_cast<std::int64_t>(part.size())))];
  }
  for (std::int64_t i = kPasswordFloor; i < length; ++i) {
    out[static_cast<std::size_t>(i)] = kPasswordAlphabet[static_cast<std::size_t>(
        drawAt(seed, spec, ":char:", i, static_cast<std::int64_t>(kPasswordAlphabet.size())))];
  }
  for (std::int64_t i = length - 1; i >= 1; --i) {
    const std::int64_t j = drawAt(seed, spec, ":shuffle:", i, i + 1);
    std::swap(out[static_cast<std::size_t>(i)], out[static_cast<std::size_t>(j)]);
  }
  if (formulaStart(out.front())) {
    // The lower-case letter, the capital and the digit are there, so a swap partner exists.
    for (std::size_t i = 1; i < out.size(); ++i) {
      if (kPasswordSymbols.find(out[i]) == std::string_view::npos) {
        std::swap(out[0], out[i]);
        break;
      }
    }
  }
  return out;
}

fault::Status CheckPattern(std::string_view pattern) {
  if (pattern.empty()) {
    return config("the pattern is empty",
                  "write a pattern such as \"" + std::string(kPatternFallback) +
                      "\", in quotes. Unquoted in a recipe, a # after a space starts a comment, so pattern: ### "
                      "is read as nothing");
  }
  const auto characters = static_cast<std::int64_t>(shared::CountRunes(pattern));
  if (characters > kPatternLongest) {
    return config("the pattern is " + number(characters) + " characters long, and a pattern takes at most " +
                      number(kPatternLongest),
                  "shorten it to " + number(kPatternLongest) + " characters or fewer");
  }
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == kPatternReserved) {
      return config("the pattern " + quoted(pattern) + " holds a backslash, which a pattern does not take",
                    "leave the backslash out. A pattern takes # for a digit, ? for a capital letter, * for "
                    "either, and any other printable ASCII character as it is written");
    }
    if (c < ' ' || c > '~') {
      const shared::Decoded one = shared::DecodeAt(pattern, i);
      return config("the pattern " + quoted(pattern) + " holds " + singleQuoted(pattern.substr(i, one.width)) +
                        ", which a pattern does not take",
                    "write it with # for a digit, ? for a capital letter, * for either, and any other printable "
                    "ASCII character as it is written");
    }
  }
  if (pattern.find_first_of("#?*") == std::string_view::npos) {
    return config("the pattern " + quoted(pattern) + " has no #, ? or *, so every value would be " +
                      quoted(pattern),
                  "put # for a digit, ? for a capital letter or * for either where the value should change");
  }
  if (formulaStart(pattern.front())) {
    return config("the pattern " + quoted(pattern) + " begins with " + quoted(pattern.substr(0, 1)) +
                      ", and a spreadsheet opening the data reads a value " + std::string(kFormulaNote),
                  "begin the pattern with a letter, a digit, #, ? or *");
  }
  return fault::Ok();
}

fault::Status PatternFits(std::string_view pattern, const generate::ValueSpec& spec) {
  // An accepted pattern is ASCII, so every unit counts its values alike.
  const auto length = static_cast<std::int64_t>(pattern.size());
  if (spec.HasMaxLength && spec.MaxLength < length) {
    return config("every value of the pattern " + quoted(pattern) + " is " + number(length) +
                      " characters long, and " + std::string(spec.At.Field) + " accepts " +
                      number(spec.MaxLength),
                  "raise max_length to " + number(length) + " or more, or write a shorter pattern");
  }
  return fault::Ok();
}

std::string DrawPattern(const seed::Draws& seed, const generate::ValueSpec& spec, std::string_view pattern) {
  std::string out(pattern);
  for (std::size_t p = 0; p < out.size(); ++p) {
    const std::string_view alphabet = PatternAlphabet(out[p]);
    if (alphabet.empty()) continue;
    out[p] = alphabet[static_cast<std::size_t>(
        drawAt(seed, spec, ":place:", static_cast<std::int64_t>(p), static_cast<std::int64_t>(alphabet.size())))];
  }
  return out;
}

fault::Status SkuFits(const generate::ValueSpec& spec) {
  const std::string_view pattern = spec.Setting(kPatternSetting).value_or(kPatternFallback);
  // A pattern refused on its own is told where the setting is written.
  if (!CheckPattern(pattern)) return fault::Ok();
  return PatternFits(pattern, spec);
}

fault::Result<std::string> Sku(const seed::Draws& seed, const generate::ValueSpec& spec) {
  const std::string_view pattern = spec.Setting(kPatternSetting).value_or(kPatternFallback);
  if (fault::Status checked = CheckPattern(pattern); !checked) return std::move(checked).error();
  if (fault::Status fits = PatternFits(pattern, spec); !fits) return std::move(fits).error();
  return DrawPattern(seed, spec, pattern);
}

}  // namespace rvane::values
