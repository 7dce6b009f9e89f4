/*
 * Turns a field's declared type, bounds and maximum length into a closed range of integer units,
 * and draws, checks and describes values from it. SpanOf is the root: it starts from the range the
 * length leaves, lets the bounds replace its ends, and refuses what cannot be drawn. FromType
 * draws from that span, or from the copy PrepareType kept on the request, and both paths must ask
 * for the same draws with the same suffixes or prepared and plain requests would give different
 * values. TypeFits and ShapeOf read the same span without drawing a number. Range failures leave
 * SpanOf and TypeFits bare, and FromType puts the field's name in front of them.
 */
#include "adapter/values/typed.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "adapter/provider/intl/uuid.h"
#include "adapter/provider/toolkit/dates.h"
#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/toolkit/suffixed.h"
#include "domain/provider/ask.h"
#include "domain/provider/show.h"
#include "fault/error.h"
#include "shared/prose.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::values {
namespace {

using recipe::FieldType;

// The generator of UUIDs, named as the type whose values it draws.
constexpr std::string_view kUuidGenerator = "uuid";

// The messages take the type names from recipe::Text, so a refusal names a type with the same word
// recipe::Text gives for it.
std::string integerType() { return std::string(recipe::Text(FieldType::kInteger)); }
std::string decimalType() { return std::string(recipe::Text(FieldType::kDecimal)); }

// A CONFIG failure with its hint: message says what is wrong, instead says what to do about it.
// The range refusals below are built here, so both parts travel together.
fault::Error config(std::string message, std::string instead) {
  return fault::Error::New(fault::Kind::kConfig, std::move(message)).DoInstead(std::move(instead));
}

std::string number(std::int64_t n) { return shared::Decimal(n); }

// 10 to the power e, for e from 0 to 18.
std::int64_t tenTo(std::int64_t e) {
  // The result stays within a signed 64-bit integer up to e = 18. For e of 0 or less the loop does
  // not run and the answer is 1, which makes the range of a zero-digit number end at 1 - 1 = 0.
  std::int64_t out = 1;
  for (std::int64_t i = 0; i < e; ++i) out *= 10;
  return out;
}

// One digit or more, and nothing else.
bool allDigits(std::string_view text) { return !text.empty() && toolkit::AllDigits(text); }

// An empty unit is called characters in messages, which agrees with Measure: it counts code points
// for any unit but bytes.
std::string_view unitName(const generate::ValueSpec& spec) {
  return spec.Unit.Empty() ? recipe::kCharacters : std::string_view(spec.Unit.Text());
}

// A failure of a typed field's range, as the producer reports it: the field's name, with the
// range's own failure as its cause and its hint.
fault::Error wrapped(const generate::ValueSpec& spec, fault::Error cause) {
  // The hint is copied out before cause is moved into the wrapping error; read afterwards it would
  // come from a moved-from object.
  std::string instead = cause.Instead();
  return fault::Error::Wrap(fault::Kind::kConfig, std::move(cause), std::string(spec.At.Field))
      .DoInstead(std::move(instead));
}

// A bound as a count of the span's units. The texts are checked to be digits before their
// width or places are judged, so that "1.5x" is called what it is, not a number, rather than a
// number with too many places.
fault::Result<std::int64_t> units(const Span& span, std::string_view name, std::string_view text) {
  // A decimal bound is scaled to hundredths and an integer bound is not scaled, so the same text
  // gives different counts: "7" is 7 for an integer and 700 for a decimal.
  const std::int64_t places = span.Kind == FieldType::kDecimal ? kDecimalPlaces : 0;
  std::string_view rest = text;
  // The sign is taken off here and put back at the return, so the digit checks and the width check
  // see digits alone. One sign is removed: "--5" leaves "-5", which is then refused as not a
  // number.
  const bool negative = !rest.empty() && rest.front() == '-';
  if (negative) rest.remove_prefix(1);
  std::string_view whole = rest;
  std::string_view fraction;
  // The text splits at the first point, so in "1.2.3" the fraction is "2.3" and fails the digit
  // check. A point with nothing after it leaves the fraction empty, and "7." is read as 7.
  if (const std::size_t point = rest.find('.'); point != std::string_view::npos) {
    whole = rest.substr(0, point);
    fraction = rest.substr(point + 1);
  }
  const std::string written = shared::Shorten(text);
  // The whole part must have a digit, which refuses "", "-" and ".5", while an empty fraction is
  // let through. This refusal quotes the text with provider::Show because it may hold anything;
  // the later ones know it is digits, a sign and a point.
  if (!allDigits(whole) || (!fraction.empty() && !allDigits(fraction))) {
    return config(std::string(name) + " " + provider::Show(text) + " is not a number",
                  "write a number such as 1 or 99.99");
  }
  const auto fractionLength = static_cast<std::int64_t>(fraction.size());
  // The places are counted as written, not by value: "1.0" is refused for an integer although it
  // equals 1, and "1.000" is refused for a decimal.
  if (fractionLength > places) {
    if (span.Kind == FieldType::kInteger) {
      return config(std::string(name) + " " + written + " is not a whole number, and the field is an " +
                        integerType(),
                    "write a whole number, or declare the field as decimal");
    }
    return config(std::string(name) + " " + written + " has " + number(fractionLength) +
                      " decimal places, and a " + decimalType() + " here has " +
                      number(kDecimalPlaces),
                  "write the bound with " + number(kDecimalPlaces) + " places at most");
  }
  // The places count toward the width because the value is scaled by them. A decimal bound with 17
  // whole digits gives 17 + 2 = 19 and is refused, one with 16 passes; leading zeros count as
  // digits too.
  if (static_cast<std::int64_t>(whole.size()) + places >= 19) {
    return config(std::string(name) + " " + written + " has more digits than this build draws, which is " +
                      number(kWidestDrawn - places),
                  "write a bound with fewer digits");
  }
  // At most 18 digits: the reading cannot overflow.
  std::int64_t value = 0;
  // Whole part and fraction run together into one count, then missing places are filled with
  // zeros. The decimal "-1.5" reads 1, then 15, then 150 after one padding step, and returns -150,
  // which is -1.50.
  for (char c : whole) value = value * 10 + (c - '0');
  for (char c : fraction) value = value * 10 + (c - '0');
  for (std::int64_t i = fractionLength; i < places; ++i) value *= 10;
  return negative ? -value : value;
}

// Replaces the ends of the span with the given bounds. The span comes in with the ends that the
// length or the default width allows, and an end without a bound keeps that value: an integer with
// max_length 2 and min_value 5 ends up as 5 to 99.
fault::Result<Span> bound(Span span, const generate::ValueSpec& spec) {
  const bool hasMin = !spec.MinValue.empty();
  const bool hasMax = !spec.MaxValue.empty();
  if (hasMin) {
    fault::Result<std::int64_t> low = units(span, "min_value", spec.MinValue);
    if (!low) return std::move(low).error();
    // With min_value alone the upper end is the default one, which the recipe never wrote down, so
    // the refusal names that number and suggests max_value. With both bounds given, the comparison
    // waits until both are read.
    if (!hasMax && *low > span.High) {
      return config("min_value " + shared::Shorten(spec.MinValue) + " is above " + span.Text(span.High) +
                        ", the largest number the field draws without max_value",
                    "add max_value");
    }
    span.Low = *low;
  }
  if (hasMax) {
    fault::Result<std::int64_t> high = units(span, "max_value", spec.MaxValue);
    if (!high) return std::move(high).error();
    if (!hasMin && *high < span.Low) {
      return config("max_value " + shared::Shorten(spec.MaxValue) + " is below " + span.Text(span.Low) +
                        ", the smallest number the field draws without min_value",
                    "add min_value");
    }
    span.High = *high;
  }
  // Reached with crossed ends only when both bounds were given, since a single bound was already
  // compared with the default end. That is why the message can quote both texts. Equal ends pass
  // and leave one number to draw.
  if (span.High < span.Low) {
    return config("min_value " + shared::Shorten(spec.MinValue) + " is above max_value " +
                      shared::Shorten(spec.MaxValue),
                  "swap the two, or change one of them");
  }
  if (spec.HasMaxLength) {
    // Checking the two ends is enough: on either side of zero the text grows with the magnitude,
    // so no number between them is longer than the longer end. For -50 to 5 with a limit of 2,
    // "-50" has 3 characters and the span is refused.
    const std::pair<std::int64_t, std::string_view> ends[] = {{span.Low, "smallest"}, {span.High, "largest"}};
    for (const auto& [end, which] : ends) {
      const std::string written = span.Text(end);
      const auto length = static_cast<std::int64_t>(written.size());
      if (length > spec.MaxLength) {
        return config(written + ", the " + std::string(which) + " number the field draws, is " + number(length) +
                          " characters long, and the field accepts " + number(spec.MaxLength),
                      "raise max_length, or narrow min_value and max_value");
      }
    }
  }
  return span;
}

// The span of the request read as a field of the given type.
fault::Result<Span> spanOf(const generate::ValueSpec& spec, const recipe::DeclaredType& type) {
  Span span;
  span.Kind = type.Kind;
  // A limit can narrow the default width but not widen it: max_length 3 gives 3 digits, max_length
  // 40 still gives 6. The unit does not matter here, since digits, sign and point take one byte
  // and one code point each.
  span.Digits = spec.HasMaxLength && spec.MaxLength < kDefaultDigits ? spec.MaxLength : kDefaultDigits;
  span.Bounded = !spec.MinValue.empty() || !spec.MaxValue.empty();
  if (type.Kind == FieldType::kInteger) {
    // Only an unbounded number is refused for its width here. A bounded one is judged in bound()
    // by the text of its actual ends.
    if (!span.Bounded && span.Digits < 1) {
      return config("an integer needs at least one digit, and the field accepts " + number(span.Digits),
                    "raise max_length");
    }
    // Six digits give 10^6 - 1 = 999999. The floor at 0 matters for a bounded field with a tiny
    // limit, which gets past the check above and must not ask for a negative power.
    span.High = tenTo(std::max<std::int64_t>(span.Digits, 0)) - 1;
  } else if (type.Kind == FieldType::kDecimal) {
    if (!span.Bounded && span.Digits < 4) {
      return config("a decimal needs at least 4 characters, a digit, a point and " + number(kDecimalPlaces) +
                        " places, and the field accepts " + number(span.Digits),
                    "raise max_length, or describe the field with a generator");
    }
    // Three characters go to the point and the two places, and the rest to the whole part. Six
    // characters leave three whole digits: 10^3 * 100 - 1 = 99999 hundredths, which is 999.99.
    span.High = tenTo(std::max<std::int64_t>(span.Digits - 3, 0)) * kHundredths - 1;
  } else {
    // Without bounds any other type passes with an empty span, so SpanOf succeeding does not mean
    // that FromType can draw the type. Bounds on such a type are refused.
    if (!span.Bounded) return span;
    const std::string_view kind = recipe::Text(type);
    const std::vector<std::string> bounded = {integerType(), decimalType()};
    return config("min_value and max_value bound a field of type " + integerType() + " or " + decimalType() +
                      ", and this one is declared as " + std::string(kind),
                  shared::MeantOr(kind, bounded, "remove the bounds, or declare the field as integer or decimal"));
  }
  if (!span.Bounded) return span;
  return bound(span, spec);
}

// A draw at the request's coordinate with the purpose extended by suffix.
std::int64_t draw(const seed::Draws& seed, const generate::ValueSpec& spec, std::string_view suffix,
                  std::int64_t bound) {
  // The suffix keeps apart the draws one value makes: the whole part uses ":number" and the
  // hundredths ":fraction". Changing a suffix changes the values drawn for a given seed.
  return toolkit::Draw(seed, spec.At, suffix, bound);
}

std::int64_t wholeNumber(const seed::Draws& seed, const generate::ValueSpec& spec, std::int64_t digits) {
  // With no digit to fill, the answer is 0 and no draw is made; otherwise the number lies from 0
  // to 10^digits - 1. The cap at 18 digits keeps the power inside 64 bits.
  if (digits < 1) return 0;
  return draw(seed, spec, ":number", tenTo(std::min<std::int64_t>(digits, kWidestDrawn)));
}

fault::Status uuidValue(const seed::Draws& seed, const generate::ValueSpec& spec, std::string& out) {
  if (fault::Status made = intl::UUID().GenerateInto(SchemeAsk(seed, spec), out); !made.ok()) return made;
  // The UUID is measured after it is written, so when the limit refuses it, out already holds the
  // text. Callers must go by the status, not by out.
  const std::int64_t length = Measure(out, spec.Unit);
  if (spec.HasMaxLength && length > spec.MaxLength) {
    return config("a field declared as " + std::string(recipe::Text(FieldType::kUuid)) + " takes values of " + number(length) + " " +
                      std::string(unitName(spec)) + " and " + std::string(spec.At.Field) + " accepts " +
                      number(spec.MaxLength),
                  "raise max_length, or leave it out");
  }
  return fault::Ok();
}

// The longest whole part and fraction among the listed values.
generate::Shape listedShape(const generate::ValueSpec& spec, generate::ShapeKind kind) {
  generate::Shape shape{kind, 0, 0};
  for (std::string_view value : spec.Values) {
    // The sign is left out of the width, and the places are measured apart from the whole part.
    // For "1.5", "-22.125" and "3" as decimals the widest whole part is 2 and the longest fraction
    // 3, taken from whichever values hold them.
    if (!value.empty() && value.front() == '-') value.remove_prefix(1);
    const std::size_t point = value.find('.');
    const std::size_t whole = point == std::string_view::npos ? value.size() : point;
    shape.Digits = std::max(shape.Digits, static_cast<std::int64_t>(whole));
    if (kind == generate::ShapeKind::kDecimal && point != std::string_view::npos) {
      shape.Places = std::max(shape.Places, static_cast<std::int64_t>(value.size() - point - 1));
    }
  }
  return shape;
}

generate::Shape numberShape(const generate::ValueSpec& spec, FieldType kind) {
  const bool decimal = kind == FieldType::kDecimal;
  const generate::ShapeKind shapeKind = decimal ? generate::ShapeKind::kDecimal : generate::ShapeKind::kInteger;
  const std::int64_t places = decimal ? kDecimalPlaces : 0;
  // Listed values come first: when there are any, the bounds and the limit do not affect the
  // shape.
  if (!spec.Values.empty()) return listedShape(spec, shapeKind);
  fault::Result<Span> span = spanOf(spec, recipe::DeclaredType{kind, {}});
  // A range that cannot be drawn still gets a shape, the widest one: 18 digits for an integer, 16
  // digits and 2 places for a decimal. The failure itself is left to the calls that return a
  // status.
  if (!span) return {shapeKind, kWidestDrawn - places, places};
  auto wholeDigits = [&](std::int64_t units) {
    std::string written = span->Text(units);
    std::string_view view = written;
    if (!view.empty() && view.front() == '-') view.remove_prefix(1);
    const std::size_t point = view.find('.');
    return static_cast<std::int64_t>(point == std::string_view::npos ? view.size() : point);
  };
  // Either end may be the wider one. With min_value -123456789 and no maximum, the low end has 9
  // digits and the default high end 999999 has 6, so the width is 9.
  return {shapeKind, std::max(wholeDigits(span->Low), wholeDigits(span->High)), places};
}

std::string quoted(std::string_view value) { return provider::Show(value); }

// Span::AppendText of a count of ones, or of hundredths, made on the stack and appended at once.
void appendUnits(std::string& out, std::int64_t units, bool hundredths) {
  // Every span holds at most 18 digits, but the magnitude is taken unsigned so that no count
  // can overflow on its way to text: a sign, 20 digits, or 18 digits, a point and two places.
  const bool negative = units < 0;
  // Subtracting from zero in unsigned arithmetic is defined for the smallest 64-bit value as well,
  // where negating the signed number would overflow.
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  char buffer[24];
  char* const end = buffer + sizeof buffer;
  char* at = buffer;
  // The sign is written on its own because the whole part can be zero: -50 hundredths splits into
  // 0 and 50, and "-0.50" would lose its minus if the sign came from the whole part.
  if (negative) *at++ = '-';
  if (!hundredths) {
    at = std::to_chars(at, end, magnitude).ptr;
  } else {
    at = std::to_chars(at, end, magnitude / kHundredths).ptr;
    const auto cents = static_cast<unsigned>(magnitude % kHundredths);
    *at++ = '.';
    *at++ = static_cast<char>('0' + cents / 10);
    *at++ = static_cast<char>('0' + cents % 10);
  }
  out.append(buffer, at);
}

// The number of the range PrepareType kept on the request, as FromType draws it from the span.
void rangeValue(const seed::Draws& seed, const generate::ValueSpec& spec, std::string& out) {
  const generate::NumberRange& range = *spec.Range;
  std::int64_t units = 0;
  // The same choice and the same suffixes as in FromType; a change to one must be made in the
  // other. A bounded decimal takes one draw over its hundredths, an unbounded one takes a draw for
  // the whole part and another for the fraction.
  if (!range.Hundredths || range.Bounded) {
    units = range.Low + draw(seed, spec, ":number", range.High - range.Low + 1);
  } else {
    const std::int64_t whole = wholeNumber(seed, spec, range.Digits - 3);
    units = whole * kHundredths + draw(seed, spec, ":fraction", kHundredths);
  }
  out.clear();
  appendUnits(out, units, range.Hundredths);
}

}  // namespace

void Span::AppendText(std::string& out, std::int64_t units) const { appendUnits(out, units, Kind == FieldType::kDecimal); }

std::string Span::Text(std::int64_t units) const {
  std::string out;
  AppendText(out, units);
  return out;
}

fault::Result<Span> SpanOf(const generate::ValueSpec& spec) { return spanOf(spec, spec.Type); }

void PrepareType(generate::ValueSpec& spec) {
  // Cleared first, so a request prepared before does not keep an old range when its new type or
  // bounds give none. FromType trusts a kept range without reading the bounds, so this must be
  // called again after the type, bounds or maximum length change.
  spec.Range = std::nullopt;
  if (spec.Type.Kind != FieldType::kInteger && spec.Type.Kind != FieldType::kDecimal) return;
  const fault::Result<Span> span = SpanOf(spec);
  if (!span) return;
  spec.Range = generate::NumberRange{span->Low, span->High, span->Digits, span->Bounded, span->Kind == FieldType::kDecimal};
}

std::int64_t Measure(std::string_view text, const recipe::LengthUnit& unit) {
  if (unit.Text() == recipe::kBytes) return static_cast<std::int64_t>(text.size());
  return static_cast<std::int64_t>(shared::CountRunes(text));
}

bool Fits(const generate::ValueSpec& spec, std::string_view text) {
  return !spec.HasMaxLength || Measure(text, spec.Unit) <= spec.MaxLength;
}

bool WholeDigits(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  return allDigits(text);
}

// Stricter than the reading of bounds: "4." is refused here, while min_value "7." is accepted. The
// fraction goes through allDigits and not WholeDigits, so "4.-5" fails.
bool DecimalDigits(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return WholeDigits(text);
  return WholeDigits(text.substr(0, point)) && allDigits(text.substr(point + 1));
}

bool CalendarDate(std::string_view text) {
  const std::optional<provider::Date> date = toolkit::StrictDate(text);
  // Year 0 has no place in the calendar as databases and most readers know it.
  return date && date->Year >= 1;
}

const provider::Ask& SchemeAsk(const seed::Draws& draws, const generate::ValueSpec& spec) {
  thread_local provider::Ask scratch{seed::Draws(std::string()), {}, {}};
  // The draws are copied only when the seed differs from the one held, which saves the copy while
  // one thread works through a single seed. The coordinate and the agreement are overwritten on
  // each call.
  if (scratch.Draws.Seed() != draws.Seed()) scratch.Draws = draws;
  scratch.At = spec.At;
  scratch.Agrees = spec.Agrees;
  return scratch;
}

fault::Status FromType(const seed::Draws& seed, const generate::ValueSpec& spec, std::string& out) {
  if (spec.Range) {  // only an integer or decimal field is prepared with one
    rangeValue(seed, spec, out);
    return fault::Ok();
  }
  if (spec.Type.Kind == FieldType::kUuid) {
    // SpanOf is asked here for its refusal alone: bounds on a uuid field make it fail, and that
    // failure is returned under the field's name before a UUID is drawn.
    if (!spec.MinValue.empty() || !spec.MaxValue.empty()) {
      fault::Result<Span> span = SpanOf(spec);
      if (!span) return wrapped(spec, std::move(span).error());
    }
    return uuidValue(seed, spec, out);
  }
  if (spec.Type.Kind == FieldType::kInteger || spec.Type.Kind == FieldType::kDecimal) {
    fault::Result<Span> span = SpanOf(spec);
    if (!span) return wrapped(spec, std::move(span).error());
    std::int64_t units = 0;
    if (span->Kind == FieldType::kInteger || span->Bounded) {
      // Adding 1 makes the high end reachable: for -2 to 2 the draw is below 5, so 0 to 4 becomes
      // -2 to 2. With ends of at most 18 digits the width stays under 2 * 10^18 and cannot
      // overflow.
      units = span->Low + draw(seed, spec, ":number", span->High - span->Low + 1);
    } else {
      const std::int64_t whole = wholeNumber(seed, spec, span->Digits - 3);
      units = whole * kHundredths + draw(seed, spec, ":fraction", kHundredths);
    }
    out.clear();
    span->AppendText(out, units);
    return fault::Ok();
  }
  return config(std::string(spec.At.Field) + " is declared as " + std::string(recipe::Text(spec.Type)) +
                    ", and this build produces values for " + integerType() + " and " + decimalType() + " only",
                "give the field a generator, or change the type");
}

fault::Status Accepts(const generate::ValueSpec& spec, std::string_view value) {
  // The type is judged before the length, so an entry that fails both is refused for its type.
  // These messages leave out the field's name.
  if (spec.Type.Kind == FieldType::kInteger && !WholeDigits(value)) {
    return fault::Error::Plain(quoted(value) + " is not a whole number written in digits, such as 42 or -7");
  }
  if (spec.Type.Kind == FieldType::kDecimal && !DecimalDigits(value)) {
    return fault::Error::Plain(quoted(value) + " is not a decimal written in digits with a point, such as 4.25");
  }
  if (spec.Type.Kind == FieldType::kDate && !CalendarDate(value)) {
    return fault::Error::Plain(quoted(value) + " is not a date written as year-month-day, such as 1984-02-29");
  }
  if (spec.HasMaxLength) {
    const std::int64_t length = Measure(value, spec.Unit);
    if (length > spec.MaxLength) {
      return fault::Error::Plain(quoted(value) + " is " + number(length) + " " + std::string(unitName(spec)) +
                                 " long, and the field accepts " + number(spec.MaxLength));
    }
  }
  return fault::Ok();
}

fault::Status TypeFits(const seed::Draws& seed, const generate::ValueSpec& spec) {
  // The length of a UUID is known only from a written one, so a trial is drawn and thrown away.
  // Without a limit the span check below is enough, and it still refuses bounds on the field.
  if (spec.Type.Kind == FieldType::kUuid && spec.HasMaxLength) {
    std::string trial;
    return FromType(seed, spec, trial);
  }
  fault::Result<Span> span = SpanOf(spec);
  if (!span) return std::move(span).error();
  return fault::Ok();
}

generate::Shape ShapeOf(const generate::ValueSpec& spec, FieldType generatorType) {
  // UUID wins from either side: a uuid field keeps this shape whatever generator it names, and the
  // uuid generator gives it to a field of any type.
  if (spec.Generator == kUuidGenerator || spec.Type.Kind == FieldType::kUuid) return {generate::ShapeKind::kUuid, 0, 0};
  // Once a generator is named its type decides and the declared one is ignored: an integer field
  // filled by an identifier generator is text, and so is a date field whose generator has no known
  // type.
  const FieldType kind = spec.Generator.empty() ? spec.Type.Kind : generatorType;
  // The switch lists the enumerators and has no default, so a compiler that warns about unhandled
  // enumerators can point here when a type is added.
  switch (kind) {
    case FieldType::kUuid:
      return {generate::ShapeKind::kUuid, 0, 0};
    case FieldType::kDate:
      return {generate::ShapeKind::kDate, 0, 0};
    case FieldType::kInteger:
    case FieldType::kDecimal:
      return numberShape(spec, kind);
    case FieldType::kNone:
    case FieldType::kIdentifier:
    case FieldType::kString:
    case FieldType::kEmail:
    case FieldType::kPostalCode:
    case FieldType::kDatetime:
    case FieldType::kUnread:
      return {generate::ShapeKind::kText, 0, 0};
  }
  return {generate::ShapeKind::kText, 0, 0};  // not reached: every enumerator is answered above
}

}  // namespace rvane::values
