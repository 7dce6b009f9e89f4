// The value readers: each takes a key path and a converted value and gives the model's piece,
// or reports what is wrong with it and gives the empty result.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "adapter/recipeyaml/reader.h"
#include "domain/provider/show.h"
#include "shared/prose.h"
#include "shared/text.h"

namespace rvane::recipeyaml {

namespace {

// Given by key and text when YAML typed a plain value as something other than text; in quotes the
// characters stay as they were written.
constexpr std::string_view kQuotesHint = "put the value in quotes, because YAML reads 010 as 8 and 1.0 as 1";
constexpr std::string_view kBoundAllowed = "a number such as 1 or 99.99";
constexpr std::string_view kBoundHint = "write it in plain digits without quotes, such as max_value: 100";

// A decimal whole number with at most one leading sign; locale-free and never throwing.
std::optional<std::int64_t> readWhole(std::string_view text) {
  // This copy is only checked; the number itself is parsed from text further down.
  std::string_view digits = text;
  // One sign is taken off and no more, so in +-5 the minus stays and fails the digit check.
  // Without that check from_chars would be handed -5 and accept it.
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  // Refuses an empty text and a lone sign, which also makes reading text[0] below valid.
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // from_chars takes a minus sign and no plus sign: hand it the text from the minus on.
  const char* begin = text[0] == '+' ? text.data() + 1 : text.data();
  std::int64_t out = 0;
  const auto [end, fault] = std::from_chars(begin, text.data() + text.size(), out);
  // A number beyond 64 bits, such as 9223372036854775808, ends here as no value and is not
  // clamped.
  if (fault != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return out;
}

// A decimal as it was written, when it was written in plain digits (a sign, digits and a
// point, "_" between digits): the bound it names, read digit by digit rather than through
// binary floating point, with no plus sign, no leading zeros and no zeros after the last
// place. None for a number written with an exponent, which only the floating-point value
// reads.
std::optional<std::string> plainDigits(std::string_view written) {
  std::string digits;
  digits.reserve(written.size());
  for (const char c : written) {
    if (c != '_') digits += c;
  }
  // This view and the ones cut from it point into digits, which must not change while they are in
  // use.
  std::string_view rest = digits;
  const bool negative = !rest.empty() && rest.front() == '-';
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) rest.remove_prefix(1);
  // Without a point the whole text is the integer part and the fraction stays empty.
  std::string_view whole = rest;
  std::string_view fraction;
  if (const std::size_t point = rest.find('.'); point != std::string_view::npos) {
    whole = rest.substr(0, point);
    fraction = rest.substr(point + 1);
  }
  const auto digitsOnly = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // One side of the point may be empty, so .5 and 5. pass and a lone point does not. An exponent
  // letter, a second point or a second sign is not a digit and gives none.
  if ((whole.empty() && fraction.empty()) || !digitsOnly(whole) || !digitsOnly(fraction)) return std::nullopt;
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  // For example -007.50 has become 7 and 5 by now and is put together as -7.5, while +.50 gives
  // 0.5.
  std::string out = negative ? "-" : "";
  out += whole.empty() ? std::string_view("0") : whole;
  if (!fraction.empty()) out.append(".").append(fraction);
  // Zero has one form: -0.00 loses its fraction, becomes -0 and is given as 0.
  if (out == "-0") out = "0";
  return out;
}

}  // namespace

// Without a stream or a node the members keep their initial values, and text, size and line test
// node_ before they touch the stream. Otherwise the stream is kept by pointer, so it has to
// outlive the value.
Value::Value(const yaml::Stream* stream, std::uint32_t node) : stream_(stream) {
  if (stream == nullptr || node == yaml::kNone) return;
  // The later questions about text, size and line all go to the resolved node, not to the one
  // passed in.
  node_ = stream->Resolved(node);
  switch (stream->At(node_).kind) {
    case yaml::NodeKind::kSequence:
      kind_ = kind::kList;
      return;
    case yaml::NodeKind::kMapping:
      kind_ = kind::kMapping;
      return;
    default:
      break;
  }
  // Only scalars get this far, since sequences and mappings have returned above.
  switch (stream->Typed(node_).kind) {
    case yaml::ScalarKind::kNull: kind_ = kind::kNull; break;
    case yaml::ScalarKind::kBoolean: kind_ = kind::kBoolean; break;
    case yaml::ScalarKind::kInt: kind_ = kind::kInt; break;
    case yaml::ScalarKind::kUint: kind_ = kind::kUint; break;
    case yaml::ScalarKind::kDecimal: kind_ = kind::kDecimal; break;
    case yaml::ScalarKind::kText: kind_ = kind::kText; break;
  }
}

std::string_view Value::text() const { return node_ == yaml::kNone ? std::string_view() : stream_->Value(node_); }

// A mapping's count takes keys and values separately, so three pairs are stored as 6 and given as
// 3.
std::uint32_t Value::size() const {
  if (node_ == yaml::kNone) return 0;
  const std::uint32_t n = stream_->At(node_).count;
  return kind_ == kind::kMapping ? n / 2 : n;
}

std::int64_t Value::line() const { return node_ == yaml::kNone ? 0 : stream_->At(node_).line; }

// True only for text written between quotation marks or apostrophes. Other text that is not plain,
// such as a block of lines, is told apart by its first written character. The readers below use it
// to choose a hint that says to drop the quotes.
bool Value::quoted() const {
  if (kind_ != kind::kText || stream_->At(node_).plain) return false;
  const std::string_view written = stream_->Written(node_);
  return !written.empty() && (written.front() == '"' || written.front() == '\'');
}

// Differs from SettingText only for a null at the top: here it is <nil>, there it is empty. The
// two call each other, and this ends because SettingText hands back nothing but scalars that are
// not null.
std::string DefaultForm(const Value& v) {
  switch (v.is()) {
    case Value::kind::kNull: return "<nil>";
    case Value::kind::kBoolean: return v.scalar().boolean ? "true" : "false";
    case Value::kind::kInt:
    case Value::kind::kUint:
    case Value::kind::kDecimal: return yaml::NumberForm(v.scalar());
    case Value::kind::kText: return std::string(v.text());
    case Value::kind::kList:
    case Value::kind::kMapping: return SettingText(v);
  }
  return {};
}

// Lists and mappings are written in brackets with spaces between the parts, so {a: 1, b: [2, 3]}
// becomes [{a 1} {b [2 3]}]. A null inside a list is empty but keeps its separators, which leaves
// two spaces in a row.
std::string SettingText(const Value& v) {
  if (v.null()) return {};
  if (v.is() == Value::kind::kList) {
    std::string out = "[";
    v.eachEntry([&](std::size_t i, const Value& entry) {
      if (i > 0) out += ' ';
      out += SettingText(entry);
    });
    return out + "]";
  }
  if (v.is() == Value::kind::kMapping) {
    std::string out = "[";
    bool first = true;
    v.eachPair([&](const Value& k, const Value& item) {
      if (!first) out += ' ';
      first = false;
      out += "{" + SettingText(k) + " " + SettingText(item) + "}";
    });
    return out + "]";
  }
  return DefaultForm(v);
}

Whole WholeNumber(const Value& v, std::int64_t& out) {
  // Set before anything is judged, so a caller finds 0 after every result but kFits.
  out = 0;
  switch (v.is()) {
    case Value::kind::kInt:
      out = v.scalar().whole;
      return Whole::kFits;
    case Value::kind::kUint:
      // A kUint is above the signed range by construction.
      return Whole::kOutOfRange;
    // A decimal with nothing after the point still counts, so 3.0 gives 3, while 2.5 and 1e3 are
    // not whole.
    case Value::kind::kDecimal: {
      const double d = v.scalar().decimal;
      // A number written with an exponent is a decimal in form: a count is written in digits.
      if (!std::isfinite(d) || std::trunc(d) != d || v.scalar().exponent) return Whole::kNotWhole;
      // Must come before the cast, because converting a double that does not fit the integer type
      // is undefined.
      if (d < -static_cast<double>(kExactWhole) || d > static_cast<double>(kExactWhole)) return Whole::kOutOfRange;
      out = static_cast<std::int64_t>(d);
      return Whole::kFits;
    }
    default:
      return Whole::kNotWhole;
  }
}

// Splits at the first dash, so the low end cannot carry a minus: -2-5 leaves an empty low part and
// gives none. Spaces around either number are trimmed. The order of the two is not judged, so 9-3
// gives 9 and 3.
std::optional<Span> ParseSpan(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto low = readWhole(shared::TrimmedASCII(text.substr(0, dash)));
  const auto high = readWhole(shared::TrimmedASCII(text.substr(dash + 1)));
  if (!low || !high) return std::nullopt;
  return Span{*low, *high};
}

// Gives the plain form of a number YAML would read otherwise than written: 010 gives 10, +1 gives
// 1 and 1_000 gives 1000.
std::string Suggestion(std::string_view written) {
  // The sign is set aside first, so that what follows it is judged and put back with it.
  bool negative = false;
  std::size_t at = 0;
  while (at < written.size() && (written[at] == '+' || written[at] == '-')) {
    // Each minus turns the sign over, so --5 ends up positive and gives 5.
    negative = negative != (written[at] == '-');
    ++at;
  }
  std::string digits;
  for (char c : written.substr(at)) {
    if (c != '_') digits.push_back(c);
  }
  // A hexadecimal, octal or binary form is not converted; a phrase is returned in place of digits,
  // so the result is for a message and not for parsing.
  if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X' || digits[1] == 'o' ||
                                                 digits[1] == 'O' || digits[1] == 'b' || digits[1] == 'B')) {
    return "the same value in ordinary digits";
  }
  // Nothing but zeros, or no digits at all, gives 0 without a sign.
  const std::size_t nonZero = digits.find_first_not_of('0');
  if (nonZero == std::string::npos) return "0";
  return (negative ? "-" : "") + digits.substr(nonZero);
}

// Both ways of reporting end here, so no text enters the problem list unshortened. The allowed
// values come before the hint, and both are plain string views that the compiler cannot tell apart
// when swapped.
void Reader::reportOn(std::string_view where, std::int64_t line, std::string_view what, std::string_view allowed,
                      std::string_view hint) {
  problems.push_back(recipe::Problem{shared::Shorten(where), shared::Shorten(what), shared::Shorten(allowed),
                                     shared::Shorten(hint), line});
}

void Reader::report(std::string_view where, std::string_view what, std::string_view allowed, std::string_view hint) {
  const auto found = lines.find(where);
  reportOn(where, found == lines.end() ? 0 : found->second, what, allowed, hint);
}

// Kept in a list of its own, so a note does not count among the problems.
void Reader::note(std::string_view where, std::string_view what, std::string_view reason) {
  unchecked.push_back(recipe::Unchecked{shared::Shorten(where), shared::Shorten(what), shared::Shorten(reason)});
}

std::optional<std::string> Reader::key(std::string_view where, const Value& item) {
  if (item.is() == Value::kind::kText) return std::string(item.text());
  report(where, "the key " + DefaultForm(item) + " is not text", {}, kQuotesHint);
  return std::nullopt;
}

// Gives none only after reporting, so a caller that gets none has nothing to add. An empty quoted
// string is text and passes; valueList and share turn it away themselves.
std::optional<std::string> Reader::text(std::string_view where, const Value& v) {
  switch (v.is()) {
    case Value::kind::kText:
      return std::string(v.text());
    case Value::kind::kNull:
      report(where, "the value is missing", {}, "write the value or remove the line");
      return std::nullopt;
    case Value::kind::kBoolean:
      report(where, "the value has to be text and YAML read it as true or false", {}, kQuotesHint);
      return std::nullopt;
    case Value::kind::kList:
    case Value::kind::kMapping:
      report(where, "the value has to be a single piece of text");
      return std::nullopt;
    // The three number kinds arrive here, and the message shows the number as YAML understood it.
    default:
      report(where, "the value has to be text and YAML read " + DefaultForm(v) + " as a number", {}, kQuotesHint);
      return std::nullopt;
  }
}

// The match is exact, upper and lower case included. A value that is not text has already been
// reported by text and gets no second problem.
std::optional<std::string> Reader::oneOf(std::string_view where, const Value& v,
                                         std::span<const std::string_view> allowed) {
  auto got = text(where, v);
  if (!got) return std::nullopt;
  for (std::string_view a : allowed) {
    if (*got == a) return got;
  }
  report(where, "this build does not know " + *got, shared::Joined(allowed), shared::MeantOr(*got, allowed, {}));
  return std::nullopt;
}

bool Reader::mapping(std::string_view where, const Value& v) {
  if (v.is() == Value::kind::kMapping) return true;
  // Only a key with nothing after it is called empty here; a written {} is a mapping and passes.
  if (v.null()) {
    report(where, "the section is empty", {}, "fill it in or remove it");
  } else {
    report(where, "this has to be a section with keys under it");
  }
  return false;
}

bool Reader::sequence(std::string_view where, const Value& v) {
  if (v.is() == Value::kind::kList) return true;
  // As with mapping, a written [] passes, so a caller that needs entries has to check the size.
  if (v.null()) {
    report(where, "the list is empty", {}, "fill it in or remove it");
  } else {
    report(where, "this has to be a list", {}, "write each entry on its own line starting with a dash");
  }
  return false;
}

std::vector<std::string> Reader::list(std::string_view where, const Value& v) {
  std::vector<std::string> out;
  if (!sequence(where, v)) return out;
  const std::string base(where);
  v.eachEntry([&](std::size_t i, const Value& entry) {
    // An entry that is not text is reported and left out, and the reading goes on, so one run
    // tells all the bad entries. The path carries the place in the recipe, which can differ from
    // the place in the result.
    if (auto t = text(base + "[" + std::to_string(i) + "]", entry)) out.push_back(std::move(*t));
  });
  return out;
}

std::vector<std::string> Reader::listOrOne(std::string_view where, const Value& v) {
  if (v.is() == Value::kind::kList) return list(where, v);
  std::vector<std::string> out;
  // A single value gives a list of one. A null is reported as a missing value and gives an empty
  // list.
  if (auto t = text(where, v)) out.push_back(std::move(*t));
  return out;
}

std::vector<std::string> Reader::valueList(std::string_view where, const Value& v, bool wholeNumbers) {
  std::vector<std::string> out;
  if (!sequence(where, v)) return out;
  // Needed because sequence accepts a written [].
  if (v.size() == 0) {
    report(where, "the list of values is empty", "at least one value", "write the values the field draws from, or remove values");
    return out;
  }
  const std::string base(where);
  v.eachEntry([&](std::size_t i, const Value& entry) {
    const std::string at = base + "[" + std::to_string(i) + "]";
    // A whole number written plainly is what a field of whole numbers draws, so it needs no
    // quotes: only a form YAML would read otherwise than written (010, 0x1f, +1) does.
    const bool plainWhole = wholeNumbers && entry.is() == Value::kind::kInt &&
                            entry.text() == yaml::NumberForm(entry.scalar());
    // The text reader refuses every number, so a plain whole one has to go round it. For 10 the
    // written text and the number's form agree and 10 is kept; 010 is read as 8, the two differ,
    // and text reports it.
    auto t = plainWhole ? std::optional<std::string>(std::string(entry.text())) : text(at, entry);
    if (!t) return;
    if (t->empty()) {
      report(at, "the entry is empty", "a value of at least one character",
             "remove it, and give the field a share under empty if some rows should be blank");
      return;
    }
    // Compared as text after conversion, so in a field of whole numbers 1 and "1" are the same
    // value. The first stays and the later one is reported and dropped.
    for (const std::string& kept : out) {
      if (kept == *t) {
        report(at, "the list names " + provider::Quote(*t) + " twice", "each value once", "remove the second one");
        return;
      }
    }
    out.push_back(std::move(*t));
  });
  return out;
}

// False stands both for a written false and for a reported problem; only the problem list tells
// them apart.
bool Reader::flag(std::string_view where, const Value& v) {
  if (v.is() == Value::kind::kBoolean) return v.scalar().boolean;
  report(where, "this has to be true or false", "true, false",
         v.quoted() ? "write it without quotes" : "write true or false, the only words YAML reads as a switch");
  return false;
}

// Zero is a valid number of rows and also the result after a problem, so the caller has to look at
// the problems to know which it is.
std::int64_t Reader::count(std::string_view where, const Value& v) {
  std::int64_t n = 0;
  switch (WholeNumber(v, n)) {
    case Whole::kNotWhole:
      report(where, "the number of rows has to be a whole number", {},
             v.quoted() ? "write it without quotes, such as count: 100" : "write it in digits, such as count: 100");
      return 0;
    case Whole::kOutOfRange:
      report(where, "the number of rows is larger than this build can hold", "a whole number this build can count to",
             "write a number of rows that a machine could produce");
      return 0;
    case Whole::kFits:
      break;
  }
  if (n < 0) {
    report(where, "the number of rows is below zero", "zero or more");
    return 0;
  }
  return n;
}

// None here means no usable limit, and zero is never returned.
std::optional<std::int64_t> Reader::maxLength(std::string_view where, const Value& v) {
  std::int64_t n = 0;
  switch (WholeNumber(v, n)) {
    case Whole::kNotWhole:
      report(where, "the maximum length has to be a whole number", {},
             v.quoted() ? "write it without quotes, such as max_length: 30"
                        : "write it in digits, such as max_length: 30");
      return std::nullopt;
    case Whole::kOutOfRange:
      report(where, "the maximum length is larger than this build can hold", "a whole number this build can count to",
             "write a limit a value could actually reach");
      return std::nullopt;
    case Whole::kFits:
      break;
  }
  if (n <= 0) {
    report(where, "the maximum length is not above zero", "one or more",
           "remove the limit instead, because no value can be shorter than nothing");
    return std::nullopt;
  }
  // The limit itself is still accepted.
  if (n > kMaxDeclarableLength) {
    report(where, "the maximum length is larger than this build will build a value to reach",
           "a whole number up to " + std::to_string(kMaxDeclarableLength),
           "a column this wide is more than a test dataset can carry, so write the limit the system under test "
           "actually declares");
    return std::nullopt;
  }
  return n;
}

// The bound is passed on as text so that its digits survive. An empty string means a problem was
// reported and is not a bound.
std::string Reader::bound(std::string_view where, const Value& v) {
  switch (v.is()) {
    case Value::kind::kInt:
    case Value::kind::kUint:
      return yaml::NumberForm(v.scalar());
    case Value::kind::kDecimal: {
      const double d = v.scalar().decimal;
      // YAML can write infinity and not-a-number as decimals, and neither can bound anything.
      if (!std::isfinite(d)) {
        report(where, "the bound has to be a number and YAML read " + DefaultForm(v), kBoundAllowed, kBoundHint);
        return {};
      }
      // Tried before the floating-point value is used: 9999999999999999.99 keeps its digits here,
      // while as a double it would round to 10000000000000000.
      if (std::optional<std::string> exact = plainDigits(v.text())) return *std::move(exact);
      // An exponent is read through binary floating point, exact only for smaller numbers.
      if (std::fabs(d) >= 1e13) {
        report(where, "a number this large is read exactly only when it is written in plain digits, without an exponent",
               "a number of up to 18 digits, the places included, such as 9999999999999999.99",
               "write the number out in digits");
        return {};
      }
      // Reached by numbers with an exponent whose size is below 1e13, such as 2.5e3, which stands
      // for 2500.
      return yaml::PlainDecimal(d);
    }
    case Value::kind::kText:
      report(where, "the bound has to be a number and the recipe gives the text " + provider::Quote(v.text()),
             kBoundAllowed, kBoundHint);
      return {};
    case Value::kind::kNull:
      report(where, "the value is missing", kBoundAllowed, "write the number or remove the line");
      return {};
    // Booleans, lists and mappings.
    default:
      report(where, "the bound has to be a single number", kBoundAllowed, kBoundHint);
      return {};
  }
}

// Gives the percentage and not a fraction, so 15% returns 15.
std::optional<double> Reader::share(std::string_view where, const Value& v) {
  constexpr std::string_view kAllowed = "a share such as 15%";
  // A number without its percent sign is told as that at once, with the share it most likely
  // means, rather than first asked to be quoted.
  if (v.is() == Value::kind::kInt || v.is() == Value::kind::kUint || v.is() == Value::kind::kDecimal) {
    const std::string written = DefaultForm(v);
    report(where, "the share has to end with a percent sign, and YAML read " + written + " as a number", kAllowed,
           "write " + written + "%");
    return std::nullopt;
  }
  auto t = text(where, v);
  if (!t) return std::nullopt;
  // The empty test has to come first, because back() on an empty string is undefined.
  if (t->empty() || t->back() != '%') {
    double d = 0;
    const auto [end, fault] = std::from_chars(t->data(), t->data() + t->size(), d);
    // Only a text that is a number from end to end gets the percent sign suggested: a quoted "15"
    // is answered with 15%, and "many" gets no hint.
    const bool reads = !t->empty() && fault == std::errc{} && end == t->data() + t->size();
    report(where, "the share has to end with a percent sign", kAllowed,
           reads ? "write " + shared::Shorten(*t) + "%" : std::string());
    return std::nullopt;
  }
  std::string_view number(t->data(), t->size() - 1);
  // from_chars accepts a minus but no plus.
  if (!number.empty() && number[0] == '+') number.remove_prefix(1);
  double d = 0;
  const auto [end, fault] = std::from_chars(number.data(), number.data() + number.size(), d);
  const bool whole_text = end == number.data() + number.size() && !number.empty();
  // An overflow such as 1e999% is let through here, because it is a number in form and the next
  // check tells it in better words.
  if (!whole_text || (fault != std::errc{} && fault != std::errc::result_out_of_range)) {
    report(where, "the share is not a number", kAllowed);
    return std::nullopt;
  }
  // from_chars also reads inf and nan. They must be stopped before the range check, since both
  // comparisons are false for nan and it would pass as a share.
  if (fault == std::errc::result_out_of_range || !std::isfinite(d)) {
    report(where, "the share is not a number that can be counted with", kAllowed,
           "write a plain number between 0 and 100 followed by a percent sign");
    return std::nullopt;
  }
  // Both ends are allowed, so 0% and 100% pass.
  if (d < 0 || d > 100) {
    report(where, "the share is outside nought to a hundred percent", kAllowed);
    return std::nullopt;
  }
  return d;
}

}  // namespace rvane::recipeyaml
