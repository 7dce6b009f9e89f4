#include "adapter/infer/closed.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "adapter/infer/classify.h"
#include "adapter/infer/schema.h"
#include "domain/provider/show.h"
#include "shared/prose.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::infer {

namespace {

// Without the C library's classes, which follow the process's locale.
bool asciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool allOf(const dataset::Sample& sample, bool (*holds)(std::string_view)) {
  return std::all_of(sample.Values.begin(), sample.Values.end(),
                     [&](const std::string& value) { return holds(value); });
}

bool sameAsFirst(const dataset::Sample& sample) {
  return std::all_of(sample.Values.begin(), sample.Values.end(),
                     [&](const std::string& value) { return value == sample.Values.front(); });
}

// The one shape every sampled value has; none when two differ.
std::optional<std::string> oneShape(const dataset::Sample& sample) {
  std::string first = ShapeOf(sample.Values.front());
  for (const std::string& value : sample.Values)
    if (ShapeOf(value) != first) return std::nullopt;
  return first;
}

// A sign, digits with at most one decimal point among or before them, then perhaps an exponent:
// "12", "-3.5", ".5", "1.5e-12", "2E+06".
bool writtenAsNumber(std::string_view value) {
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < value.size() && value[at] >= '0' && value[at] <= '9') ++at;
    return at - from;
  };
  if (at < value.size() && (value[at] == '+' || value[at] == '-')) ++at;
  std::size_t mantissa = digits();
  if (at < value.size() && value[at] == '.') {
    ++at;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (at < value.size() && (value[at] == 'e' || value[at] == 'E')) {
    ++at;
    if (at < value.size() && (value[at] == '+' || value[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  return at == value.size();
}

// One run of letters of a value, between characters that are no letters, as it is read: it reads
// as a word of a language once a capital is followed by lower case (Anna, Li, McDonald), three
// letters in lower case stand in a row (drizzle, nad), or a letter of a script without case
// comes (Chinese, Arabic, Hebrew). A run of capitals (JFK, SW1A), a letter or two in lower case
// (kg, lb, x) and a letter before a digit (A9) read as parts of a code or a unit.
struct wordRun {
  std::size_t lowerInARow = 0;
  bool word = false;
  bool afterCapital = false;

  void letter(UChar32 c) {
    if (u_isupper(c)) {
      afterCapital = true;
      lowerInARow = 0;
      return;
    }
    if (!u_islower(c)) {
      word = true;  // a script without case
      return;
    }
    if (afterCapital) word = true;
    if (++lowerInARow >= 3) word = true;
    afterCapital = false;
  }
  void end() { *this = wordRun{}; }
};

// What the characters of one value are made of, as the rules below ask it.
struct makeUp {
  bool letter = false;      // a letter of any script
  bool lower = false;       // a letter that is not a capital: lower case, or of a script without case
  bool blank = false;       // a blank between two other characters
  bool hexadecimal = true;  // nothing but 0 to 9, A to F and a to f
  bool digit = false;
  bool word = false;        // a run of letters that reads as a word of a language (wordRun)
  std::size_t characters = 0;
};

makeUp makeUpOf(std::string_view value) {
  makeUp out;
  bool seenOther = false, blankAfterOther = false;
  wordRun run;
  for (std::size_t at = 0; at < value.size();) {
    const shared::Decoded one = shared::DecodeAt(value, at);
    at += one.width;
    ++out.characters;
    const bool valid = one.rune != shared::kInvalidRune;
    const auto c = static_cast<UChar32>(one.rune);
    const bool white = valid && u_isUWhiteSpace(c);
    const bool alpha = valid && u_isalpha(c);
    if (!alpha) run.end();
    if (white) {
      if (seenOther) blankAfterOther = true;
      out.hexadecimal = false;
      continue;
    }
    if (blankAfterOther) out.blank = true;
    seenOther = true;
    const bool isDigit = one.rune >= '0' && one.rune <= '9';
    const bool isHexLetter = (one.rune >= 'A' && one.rune <= 'F') || (one.rune >= 'a' && one.rune <= 'f');
    if (isDigit) out.digit = true;
    if (!isDigit && !isHexLetter) out.hexadecimal = false;
    if (alpha) {
      out.letter = true;
      if (!u_isupper(c)) out.lower = true;
      run.letter(c);
      out.word = out.word || run.word;
    }
  }
  // The exponent of a number written as 1.5e-12 is no letter of a word.
  if (out.letter && writtenAsNumber(value)) out.letter = out.lower = out.word = false;
  return out;
}

// The longest unit written after a number, in characters: "kg", "lb", "km/h", "°C", "kWh".
constexpr std::size_t kLongestUnit = 5;

// The unit of a value written as a number and then a unit, perhaps after one blank ("129 lb",
// "2.55 kg", "12kg", "3,5 l"): up to kLongestUnit characters, none of them a digit or a blank, at
// least one a letter. None for any other value.
std::optional<std::string_view> unitOf(std::string_view value) {
  std::size_t at = 0;
  if (at < value.size() && (value[at] == '+' || value[at] == '-')) ++at;
  const std::size_t from = at;
  while (at < value.size() && ((value[at] >= '0' && value[at] <= '9') || value[at] == '.' || value[at] == ',')) ++at;
  if (at == from || value[from] < '0' || value[from] > '9') return std::nullopt;
  if (value[at - 1] == '.' || value[at - 1] == ',') return std::nullopt;
  if (at < value.size() && value[at] == ' ') ++at;
  const std::string_view unit = value.substr(at);
  std::size_t characters = 0;
  bool letter = false;
  for (std::size_t i = 0; i < unit.size();) {
    const shared::Decoded one = shared::DecodeAt(unit, i);
    i += one.width;
    if (one.rune == shared::kInvalidRune) return std::nullopt;
    const auto c = static_cast<UChar32>(one.rune);
    if (u_isUWhiteSpace(c) || (one.rune >= '0' && one.rune <= '9')) return std::nullopt;
    letter = letter || u_isalpha(c);
    if (++characters > kLongestUnit) return std::nullopt;
  }
  // mph and kWh are units, pears and limes are words.
  if (!letter || (characters > 3 && makeUpOf(unit).word)) return std::nullopt;
  return unit;
}

// What the makeUpOf the sampled values share, and how many hold a blank between two characters.
struct columnMakeUp {
  bool anyLetter = false;
  bool anyLower = false;
  bool anyBlank = false;
  bool allHexadecimal = true;
  bool anyDigit = false;
  bool anyWord = false;
  bool allDigit = true;  // every value holds a digit
  bool oneLength = true;
  std::size_t longest = 0;  // characters
};

columnMakeUp columnMakeUpOf(const dataset::Sample& sample) {
  columnMakeUp out;
  std::size_t length = 0;
  for (std::size_t i = 0; i < sample.Values.size(); ++i) {
    const makeUp one = makeUpOf(sample.Values[i]);
    out.anyLetter = out.anyLetter || one.letter;
    out.anyLower = out.anyLower || one.lower;
    out.anyBlank = out.anyBlank || one.blank;
    out.allHexadecimal = out.allHexadecimal && one.hexadecimal;
    out.anyDigit = out.anyDigit || one.digit;
    out.anyWord = out.anyWord || one.word;
    out.allDigit = out.allDigit && one.digit;
    if (i == 0) length = one.characters;
    out.oneLength = out.oneLength && one.characters == length;
    out.longest = std::max(out.longest, one.characters);
  }
  return out;
}

// The distinct units of a column every sampled value of which is a number with a unit after it;
// none when a value is not.
std::optional<std::set<std::string_view>> unitsOf(const dataset::Sample& sample) {
  std::set<std::string_view> out;
  for (const std::string& value : sample.Values) {
    const std::optional<std::string_view> unit = unitOf(value);
    if (!unit) return std::nullopt;
    out.insert(*unit);
  }
  return out;
}

// The distinct shapes of the sampled values, stopping once there are more than most.
std::size_t shapesOf(const dataset::Sample& sample, std::size_t most) {
  std::set<std::string> seen;
  for (const std::string& value : sample.Values) {
    seen.insert(ShapeOf(value));
    if (seen.size() > most) break;
  }
  return seen.size();
}

bool hexadecimalDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string counted(std::size_t n) { return shared::Decimal(static_cast<std::int64_t>(n)); }

// At most one value in this many may break a column of e-mail addresses that is still closed.
constexpr std::size_t kOneInMany = 8;

// The most shapes, or units, that a column of codes, or of measures, is written in.
constexpr std::size_t kFewShapes = 6;

// The longest code written in a few shapes, in characters: a postcode, a plate, AB-123-CD.
constexpr std::size_t kLongestCode = 10;

// How often each distinct value of a column of words must come back on average for the column to
// be read as a closed set, when its distinct values are more than the square root of twice their
// count.
constexpr std::size_t kWordRepeats = 8;

// The characters an address holds unquoted besides letters and digits: in its local part, and
// in a label of its domain.
constexpr std::string_view kLocalMarks = ".!#$%&'*+/=?^_`{|}~-";

bool localPart(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || asciiLetterOrDigit(c) || kLocalMarks.find(c) != std::string_view::npos;
  });
}

bool domainPart(std::string_view text) {
  std::size_t labels = 0;
  for (std::size_t from = 0;;) {
    const std::size_t dot = text.find('.', from);
    const std::string_view label = text.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from);
    if (label.empty() || label.front() == '-' || label.back() == '-') return false;
    const bool fine = std::all_of(label.begin(), label.end(), [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return u >= 0x80 || asciiLetterOrDigit(c) || c == '-';
    });
    if (!fine) return false;
    ++labels;
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  return labels >= 2;
}

}  // namespace

std::string ShapeOf(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t at = 0; at < value.size();) {
    const shared::Decoded one = shared::DecodeAt(value, at);
    if (one.rune >= '0' && one.rune <= '9') {
      if (out.empty() || out.back() != '9') out.push_back('9');
    } else if (one.rune != shared::kInvalidRune && u_isalpha(static_cast<UChar32>(one.rune))) {
      out.push_back(u_isupper(static_cast<UChar32>(one.rune)) ? 'A' : 'a');
    } else {
      out.append(value.substr(at, one.width));
    }
    at += one.width;
  }
  return out;
}

bool HoldsWords(const dataset::Sample& sample) {
  return std::any_of(sample.Values.begin(), sample.Values.end(),
                     [](const std::string& value) { return makeUpOf(value).word; });
}

std::size_t DistinctOf(const dataset::Sample& sample) {
  const std::set<std::string_view> seen(sample.Values.begin(), sample.Values.end());
  return seen.size();
}

bool ShapedAsUuid(std::string_view value) {
  if (value.size() != 36) return false;
  bool upper = false, lower = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
      continue;
    }
    if (!hexadecimalDigit(c)) return false;
    upper = upper || (c >= 'A' && c <= 'F');
    lower = lower || (c >= 'a' && c <= 'f');
  }
  return !(upper && lower);
}

bool ShapedAsEmail(std::string_view value) {
  const std::size_t at = value.find('@');
  if (at == std::string_view::npos || value.find('@', at + 1) != std::string_view::npos) return false;
  return localPart(value.substr(0, at)) && domainPart(value.substr(at + 1));
}

std::optional<std::string> ClosedBy(const dataset::Sample& sample) {
  const std::size_t sampled = sample.Values.size();
  if (sampled == 0) return std::nullopt;
  const bool enough = sampled >= kMinimumEvidence;
  const std::string amount = AmountOf(sample);
  constexpr std::string_view kShape = ", so it is read as values of one fixed shape";
  constexpr std::string_view kSet = ", so it is read as a closed set of values";
  if (enough && sameAsFirst(sample))
    return "every one of " + amount + " of this column is " + provider::Show(sample.Values.front()) + std::string(kSet);
  // A stray value among addresses is a fault of the file an importer refuses, not free text.
  const auto emails = static_cast<std::size_t>(
      std::count_if(sample.Values.begin(), sample.Values.end(), [](const std::string& v) { return ShapedAsEmail(v); }));
  if (emails == sampled)
    return "every one of " + amount + " of this column is written as an e-mail address" + std::string(kShape);
  if (enough && (sampled - emails) * kOneInMany <= sampled) {
    return counted(emails) + " of " + amount + " of this column are written as e-mail addresses, all but " +
           counted(sampled - emails) + (sampled - emails == 1 ? " stray one" : " stray ones") + std::string(kShape);
  }
  if (allOf(sample, ShapedAsUuid))
    return "every one of " + amount + " of this column is written as a UUID" + std::string(kShape);
  const columnMakeUp made = columnMakeUpOf(sample);
  // One shape or one length says code only of values that read as no word or hold digits: names of
  // a script without case are mostly of two or three characters, all of one shape.
  const bool codeLike = !made.anyWord || made.allDigit;
  if (enough && codeLike) {
    if (const std::optional<std::string> shape = oneShape(sample)) {
      return "every one of " + amount + " of this column is written in the one shape " + provider::Show(*shape) +
             " (9 standing for digits, A for a capital letter and a for another letter)" + std::string(kShape);
    }
  }
  if (!made.anyLetter) {
    return "none of " + amount + " of this column holds a letter outside the exponent of a number (1.5e-12), as "
           "numbers, amounts and dates do not" + std::string(kShape);
  }
  if (made.allHexadecimal && made.anyDigit) {
    return "every one of " + amount + " of this column is written in hexadecimal digits alone, 0 to 9 and A to F" +
           std::string(kShape);
  }
  if (const auto units = unitsOf(sample); units && units->size() <= kFewShapes) {
    std::vector<std::string> shown;
    for (const std::string_view unit : *units) shown.push_back(provider::Show(unit));
    return "every one of " + amount + " of this column is a number with a unit after it (" +
           shared::Joined(shown, ", ") + "), as measures are written" + std::string(kShape);
  }
  if (!made.anyLower && !made.anyBlank) {
    return "every one of " + amount + " of this column is written without a blank and without a lower-case "
           "letter, as codes and acronyms are" + std::string(kShape);
  }
  // Letters that never make a word of a language are parts of codes, whatever their case.
  if (!made.anyWord && !made.anyBlank) {
    return "none of " + amount + " of this column holds a blank or reads as a word of a language, as codes do" +
           std::string(kShape);
  }
  if (enough && made.oneLength && codeLike) {
    return "every one of " + amount + " of this column is " +
           shared::Counted(static_cast<std::int64_t>(makeUpOf(sample.Values.front()).characters), "character") +
           " long" + std::string(kShape);
  }
  if (!made.anyWord && made.allDigit && made.longest <= kLongestCode && enough) {
    if (const std::size_t shapes = shapesOf(sample, kFewShapes); shapes <= kFewShapes) {
      return "none of " + amount + " of this column reads as a word of a language, and all hold a digit, are at "
             "most " + counted(kLongestCode) + " characters long and are written in " + counted(shapes) +
             " shapes, as codes and postcodes are" +
             std::string(kShape);
    }
  }
  const std::size_t kinds = DistinctOf(sample);
  if (enough && !made.anyWord && 2 * kinds < sampled) {
    return amount + " of this column hold only " + counted(kinds) +
           " distinct ones, fewer than half their number, where free text of that many values hardly repeats" +
           std::string(kSet);
  }
  // Words repeat in free text too, names above all, so a set of words must repeat far more: a
  // state's name in every fortieth row does, a first name in every third row does not.
  if (enough && made.anyWord && (kinds * kinds <= 2 * sampled || kinds * kWordRepeats <= sampled)) {
    return amount + " of this column hold only " + counted(kinds) + " distinct ones, each coming back " +
           counted(sampled / kinds) + " times on average, where names, places and prose of that many values "
           "repeat far less" + std::string(kSet);
  }
  return std::nullopt;
}

}  // namespace rvane::infer
