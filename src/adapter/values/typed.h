#pragma once
// Fields described by their declared type alone: the numbers an "integer" or "decimal" field
// draws and how its bounds and maximum length narrow them, the UUID of a "uuid" field, whether
// a listed value suits its field, and what a column's values look like for the SQL typing.
//
// Decimals are counted in hundredths throughout, so that no value passes through binary
// floating point on its way to the text.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "app/generate/values.h"
#include "domain/provider/ask.h"
#include "domain/recipe/length_unit.h"
#include "domain/seed/draws.h"
#include "fault/result.h"

namespace rvane::values {

inline constexpr std::int64_t kDefaultDigits = 6;  // characters a number takes without a tighter limit
inline constexpr std::int64_t kDecimalPlaces = 2;
inline constexpr std::int64_t kHundredths = 100;
inline constexpr std::int64_t kWidestDrawn = 18;  // digits a bound may have, places included

// The provider request of a value drawn with draws, made without allocating in the steady
// state: one request per thread is overwritten in place, its seed text and agreement reusing
// what they already hold. A scheme reads the request during its Generate only and calls back
// into no value source, so the request is valid until the next call.
const provider::Ask& SchemeAsk(const seed::Draws& draws, const generate::ValueSpec& spec);

// The length of a text as a limit counts it: bytes for the unit "bytes", code points for any
// other unit (an undecodable byte counting as one).
std::int64_t Measure(std::string_view text, const recipe::LengthUnit& unit);
// Whether the text meets the request's maximum length (always, without one).
bool Fits(const generate::ValueSpec& spec, std::string_view text);

// The value of the request's declared type, into out as generate::Values::ProduceInto writes
// it: a number for "integer" and "decimal", a version-4 UUID for "uuid" (the uuid scheme on the
// same request); a CONFIG failure for any other type.
fault::Status FromType(const seed::Draws& seed, const generate::ValueSpec& spec, std::string& out);

// Sets the request's Range to the span FromType draws an integer or decimal from; leaves it
// none for any other type or a span that cannot be drawn, so that FromType reads the bounds
// again and gives the failure.
void PrepareType(generate::ValueSpec& spec);

// Whether one entry of a field's values list suits the field's type and maximum length; a
// refusal is a plain error whose text is the reason as one sentence.
fault::Status Accepts(const generate::ValueSpec& spec, std::string_view value);

// Whether the declared type, bounds and maximum length can give a value at all. Nothing is
// drawn except one trial UUID for a "uuid" field with a maximum length.
fault::Status TypeFits(const seed::Draws& seed, const generate::ValueSpec& spec);

// What the field's values look like. generatorType is the declared type of the request's
// generator, none when it names none or an unregistered one.
generate::Shape ShapeOf(const generate::ValueSpec& spec, recipe::FieldType generatorType);

// The range of numbers a typed field draws, both ends included, in units: whole numbers for
// "integer", hundredths for "decimal". Kind is the declared type; a span of any other type is
// never drawn from.
struct Span {
  recipe::FieldType Kind = recipe::FieldType::kNone;
  std::int64_t Low = 0;
  std::int64_t High = 0;
  bool Bounded = false;  // min_value or max_value was given
  std::int64_t Digits = kDefaultDigits;  // the characters an unbounded number may take

  // A count of units written as the field writes it: "-12", "12.05", "-0.50".
  std::string Text(std::int64_t units) const;
  // Appends the same to out.
  void AppendText(std::string& out, std::int64_t units) const;
};

// The span of an "integer" or "decimal" request with its bounds and maximum length applied, or
// the CONFIG failure saying why none can be drawn. Any other type gives an empty span when
// unbounded and a failure when bounded.
fault::Result<Span> SpanOf(const generate::ValueSpec& spec);

// Whether the text is a whole number written in digits, with at most one leading "-".
bool WholeDigits(std::string_view text);
// Whether the text is a decimal written in digits: a whole number, or one followed by "." and
// one or more digits.
bool DecimalDigits(std::string_view text);
// Whether the text is an existing proleptic Gregorian date written YYYY-MM-DD.
bool CalendarDate(std::string_view text);

}  // namespace rvane::values
