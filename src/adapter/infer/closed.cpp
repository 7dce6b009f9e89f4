#include "adapter/infer/closed.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <set>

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

// What the characters of one value are made of, as the rules below ask it.
struct makeUp {
  bool letter = false;      // a letter of any script
  bool lower = false;       // a letter that is not a capital: lower case, or of a script without case
  bool blank = false;       // a blank between two other characters
  bool hexadecimal = true;  // nothing but 0 to 9, A to F and a to f
  bool digit = false;
  std::size_t characters = 0;
};

makeUp makeUpOf(std::string_view value) {
  makeUp out;
  bool seenOther = false, blankAfterOther = false;
  for (std::size_t at = 0; at < value.size();) {
    const shared::Decoded one = shared::DecodeAt(value, at);
    at += one.width;
    ++out.characters;
    const bool valid = one.rune != shared::kInvalidRune;
    const auto c = static_cast<UChar32>(one.rune);
    const bool white = valid && u_isUWhiteSpace(c);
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
    if (valid && u_isalpha(c)) {
      out.letter = true;
      if (!u_isupper(c)) out.lower = true;
    }
  }
  // The exponent of a number written as 1.5e-12 is no letter of a word.
  if (out.letter && writtenAsNumber(value)) out.letter = out.lower = false;
  return out;
}

// What the makeUpOf the sampled values share, and how many hold a blank between two characters.
struct columnMakeUp {
  bool anyLetter = false;
  bool anyLower = false;
  bool anyBlank = false;
  bool allHexadecimal = true;
  bool anyDigit = false;
  bool oneLength = true;
  std::size_t withBlanks = 0;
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
    if (i == 0) length = one.characters;
    out.oneLength = out.oneLength && one.characters == length;
    if (one.blank) ++out.withBlanks;
  }
  return out;
}

bool hexadecimalDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string counted(std::size_t n) { return shared::Decimal(static_cast<std::int64_t>(n)); }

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
  if (enough && sameAsFirst(sample)) {
    return "every one of " + amount + " of this column is " + provider::Show(sample.Values.front()) +
           ", so it is read as a closed set of values";
  }
  if (allOf(sample, ShapedAsEmail))
    return "every one of " + amount + " of this column is written as an e-mail address" + std::string(kShape);
  if (allOf(sample, ShapedAsUuid))
    return "every one of " + amount + " of this column is written as a UUID" + std::string(kShape);
  if (enough) {
    if (const std::optional<std::string> shape = oneShape(sample)) {
      return "every one of " + amount + " of this column is written in the one shape " + provider::Show(*shape) +
             " (9 standing for digits, A for a capital letter and a for another letter)" + std::string(kShape);
    }
  }
  const columnMakeUp made = columnMakeUpOf(sample);
  if (!made.anyLetter) {
    return "none of " + amount + " of this column holds a letter outside the exponent of a number (1.5e-12), as "
           "numbers, amounts and dates do not" + std::string(kShape);
  }
  if (made.allHexadecimal && made.anyDigit) {
    return "every one of " + amount + " of this column is written in hexadecimal digits alone, 0 to 9 and A to F" +
           std::string(kShape);
  }
  if (!made.anyLower && !made.anyBlank) {
    return "every one of " + amount + " of this column is written without a blank and without a lower-case "
           "letter, as codes and acronyms are" + std::string(kShape);
  }
  if (enough && made.oneLength) {
    return "every one of " + amount + " of this column is " +
           shared::Counted(static_cast<std::int64_t>(makeUpOf(sample.Values.front()).characters), "character") +
           " long" + std::string(kShape);
  }
  if (const std::size_t kinds = DistinctOf(sample); enough && 2 * kinds < sampled) {
    return amount + " of this column hold only " + counted(kinds) +
           " distinct ones, fewer than half their number, where free text of that many values hardly repeats, so "
           "it is read as a closed set of values";
  }
  if (2 * made.withBlanks < sampled) {
    return (made.withBlanks == 0 ? "none of " + amount + " of this column holds"
                                 : "only " + counted(made.withBlanks) + " of " + amount + " of this column hold") +
           " a blank between two words, where free text such as names, addresses and descriptions mostly does, so "
           "it is read as single words or codes";
  }
  return std::nullopt;
}

}  // namespace rvane::infer
