/*
 * Checks the typed fields from their ranges to their values, accepted entries, lengths and column
 * shapes, mostly through tables of cases run in a loop. Requests come from requestOf, which turns
 * a short Field into a ValueSpec, and draws use one fixed seed, so a walk over rows gives the same
 * values on each run. Refusals are compared word for word, text and hint, so rewording a message
 * in the code means changing it here too. Values are taken through testing::Written, which turns
 * the out parameter into a result.
 */
#include "adapter/values/typed.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "adapter/values/testing.h"
#include "fault/error.h"
#include "testkit/refusal.h"

namespace rvane::values {
namespace {

// One fixed seed for the whole file. The tests that walk rows and expect certain values to turn up
// depend on it.
const seed::Draws kDemo("demo");

// A field as a recipe would declare it, with defaults that mean unlimited and unbounded, so a case
// spells out only what it is about. The order of the members matters, because the tables fill them
// by position.
struct Field {
  std::string type;
  std::int64_t maxLength = -1;  // -1: none
  // An empty bound means that none was given, as the code under test reads it.
  std::string minValue = "";
  std::string maxValue = "";
  std::string unit = "characters";
};

// Builds the request at row 0 of a fixed entity; tests that walk rows overwrite At.Row. The name
// turns up in the messages that mention the field, so tests that compare those pass their own.
generate::ValueSpec requestOf(const Field& f, std::string_view name = "amount") {
  generate::ValueSpec spec;
  spec.Type = recipe::ReadType(f.type);
  spec.At = seed::Coordinate{"order", 0, name, "value"};
  // The -1 of Field becomes no limit, with MaxLength set to 0 and HasMaxLength false. A limit of 0
  // stays a real limit, which the refusal cases need.
  spec.MaxLength = f.maxLength < 0 ? 0 : f.maxLength;
  spec.HasMaxLength = f.maxLength >= 0;
  spec.MinValue = f.minValue;
  spec.MaxValue = f.maxValue;
  spec.Unit = f.unit;
  return spec;
}

// ---------------------------------------------------------------------------------------------
// Ranges: what a typed field draws, and the refusals of bounds and limits.

TEST(SpanOf, DrawsTheRangeItsBoundsAndLimitLeave) {
  // The ends are compared as text, so scaling and writing are tested together, and an empty low
  // marks a range that must be refused. The rows pin how limit and bounds meet: a limit of 40 does
  // not widen the six digits, and min_value 5 with a limit of 2 gives 5 to 99. A decimal with 5
  // characters gives 10^2 * 100 - 1 = 9999 hundredths, written 99.99.
  struct Case {
    Field field;
    std::string low, high;
  } const cases[] = {
      {{"integer"}, "0", "999999"},
      {{"integer", 3}, "0", "999"},
      {{"integer", 6}, "0", "999999"},
      {{"integer", 40}, "0", "999999"},
      {{"integer", -1, "1", "3"}, "1", "3"},
      {{"integer", -1, "-5"}, "-5", "999999"},
      {{"integer", 2, "5"}, "5", "99"},
      {{"integer", -1, "", "42"}, "0", "42"},
      {{"integer", -1, "7."}, "7", "999999"},
      {{"integer", -1, "-0", "0"}, "0", "0"},
      {{"integer", -1, "-999999999999999999", "999999999999999999"}, "-999999999999999999", "999999999999999999"},
      {{"decimal"}, "0.00", "999.99"},
      {{"decimal", 5}, "0.00", "99.99"},
      {{"decimal", 4}, "0.00", "9.99"},
      {{"decimal", -1, "-1.5", "2.25"}, "-1.50", "2.25"},
      {{"decimal", -1, "-0.5", "-0.01"}, "-0.50", "-0.01"},
      {{"decimal", -1, "7."}, "7.00", "999.99"},
      {{"decimal", 2, "0", "0.5"}, "", ""},  // written 0.50: four characters, the limit is 2
      {{"decimal", 1, "0", "0"}, "", ""},
      {{"decimal", -1, "99999999999999.99"}, "", ""},  // above the unbounded end
      {{"decimal", -1, "0", "9999999999999999.99"}, "0.00", "9999999999999999.99"},
  };
  for (const Case& c : cases) {
    const generate::ValueSpec spec = requestOf(c.field);
    // The trace names the field, its bounds and its limit, since the checks in the loop share
    // their lines between all the rows.
    SCOPED_TRACE(c.field.type + " [" + c.field.minValue + ", " + c.field.maxValue + "] max " +
                 std::to_string(c.field.maxLength));
    fault::Result<Span> span = SpanOf(spec);
    // A refused row ends here, before the lines below read a span that does not exist. Its message
    // is not compared; the next test does that.
    if (c.low.empty()) {
      EXPECT_FALSE(span.ok());
      continue;
    }
    // This must stop the test on failure, because the following lines dereference the result.
    ASSERT_TRUE(span.ok()) << span.error().Text();
    EXPECT_EQ(span->Text(span->Low), c.low);
    EXPECT_EQ(span->Text(span->High), c.high);
  }
}

// Pins the wording of each kind of range refusal and the order of the checks behind them. "1.ab"
// is not a number rather than a number with too many places, and 1234567890123456789 is refused
// for its 19 digits although it would fit in 64 bits. A decimal loses two digits to its places, so
// 17 whole digits are already too many and the message says 16.
TEST(SpanOf, RefusesBoundsAndLimitsWithTheirReasons) {
  struct Case {
    Field field;
    std::string message, hint;
  } const cases[] = {
      {{"integer", 0}, "an integer needs at least one digit, and the field accepts 0", "raise max_length"},
      {{"decimal", 3}, "a decimal needs at least 4 characters, a digit, a point and 2 places, and the field accepts 3",
       "raise max_length, or describe the field with a generator"},
      {{"integer", -1, "1000000"}, "min_value 1000000 is above 999999, the largest number the field draws without max_value",
       "add max_value"},
      {{"integer", -1, "", "-5"}, "max_value -5 is below 0, the smallest number the field draws without min_value",
       "add min_value"},
      {{"integer", -1, "9", "3"}, "min_value 9 is above max_value 3", "swap the two, or change one of them"},
      {{"integer", 2, "-50", "5"}, "-50, the smallest number the field draws, is 3 characters long, and the field accepts 2",
       "raise max_length, or narrow min_value and max_value"},
      {{"integer", 2, "0", "100"}, "100, the largest number the field draws, is 3 characters long, and the field accepts 2",
       "raise max_length, or narrow min_value and max_value"},
      {{"decimal", -1, "1.005"}, "min_value 1.005 has 3 decimal places, and a decimal here has 2",
       "write the bound with 2 places at most"},
      {{"integer", -1, "", "2.5"}, "max_value 2.5 is not a whole number, and the field is an integer",
       "write a whole number, or declare the field as decimal"},
      {{"integer", -1, "abc"}, "min_value \"abc\" is not a number", "write a number such as 1 or 99.99"},
      {{"integer", -1, ".5"}, "min_value \".5\" is not a number", "write a number such as 1 or 99.99"},
      {{"integer", -1, "-"}, "min_value \"-\" is not a number", "write a number such as 1 or 99.99"},
      {{"integer", -1, "+5"}, "min_value \"+5\" is not a number", "write a number such as 1 or 99.99"},
      {{"integer", -1, "--5"}, "min_value \"--5\" is not a number", "write a number such as 1 or 99.99"},
      {{"integer", -1, " 5"}, "min_value \" 5\" is not a number", "write a number such as 1 or 99.99"},
      {{"decimal", -1, "1.2.3"}, "min_value \"1.2.3\" is not a number", "write a number such as 1 or 99.99"},
      {{"decimal", -1, "1.ab"}, "min_value \"1.ab\" is not a number", "write a number such as 1 or 99.99"},
      {{"integer", -1, "", "1e3"}, "max_value \"1e3\" is not a number", "write a number such as 1 or 99.99"},
      {{"integer", -1, "1234567890123456789"}, "min_value 1234567890123456789 has more digits than this build draws, which is 18",
       "write a bound with fewer digits"},
      {{"integer", -1, "-9223372036854775808"}, "min_value -9223372036854775808 has more digits than this build draws, which is 18",
       "write a bound with fewer digits"},
      {{"decimal", -1, "", "12345678901234567"}, "max_value 12345678901234567 has more digits than this build draws, which is 16",
       "write a bound with fewer digits"},
      {{"string", -1, "1"}, "min_value and max_value bound a field of type integer or decimal, and this one is declared as string",
       "remove the bounds, or declare the field as integer or decimal"},
  };
  for (const Case& c : cases) {
    fault::Result<Span> span = SpanOf(requestOf(c.field));
    // The expected message is printed here because it is what tells one row from another when a
    // range is accepted by mistake.
    ASSERT_FALSE(span.ok()) << c.message;
    // The kind is checked along with the words, so a refusal with the right text but another kind
    // still fails.
    EXPECT_EQ(fault::KindOf(span.error()), fault::Kind::kConfig);
    EXPECT_EQ(span.error().Text(), c.message);
    EXPECT_EQ(span.error().Instead(), c.hint);
  }
}

TEST(SpanOf, QuotesAHostileBoundShortened) {
  // It starts with a digit, so the refusal depends on the whole text being checked and not just
  // its beginning. At 302 characters with a newline at the end, it tests both the shortening and
  // the escaping of the quoted bound.
  const std::string hostile = "1" + std::string(300, 'x') + "\n";
  fault::Result<Span> span = SpanOf(requestOf({"integer", -1, hostile}));
  ASSERT_FALSE(span.ok());
  EXPECT_NE(span.error().Text().find("... (shortened)"), std::string::npos);
  // A raw line break in the bound must not reach the message, which would otherwise spread over
  // two lines.
  EXPECT_EQ(span.error().Text().find('\n'), std::string::npos);
}

// Calls Text directly, without a request. Only the Kind of the two spans matters to it, so their
// ends stay 0 and the units may lie far outside them.
TEST(SpanText, WritesHundredthsExactly) {
  const Span decimal{recipe::FieldType::kDecimal, 0, 0, false};
  const Span integer{recipe::FieldType::kInteger, 0, 0, false};
  struct Case {
    // A reference to one of the two spans above, which outlive the table.
    const Span& span;
    std::int64_t units;
    std::string text;
  } const cases[] = {
      {decimal, 1205, "12.05"}, {decimal, -50, "-0.50"},  {decimal, 0, "0.00"},   {decimal, 5, "0.05"},
      {decimal, -1, "-0.01"},   {decimal, 99999, "999.99"}, {decimal, 999999999999999999, "9999999999999999.99"},
      {integer, -7, "-7"},      {integer, 0, "0"},         {integer, INT64_MIN, "-9223372036854775808"},
  };
  // The rows aim at the places where writing can go wrong: 5 needs a padding zero to become 0.05,
  // -50 needs a sign although its whole part is 0, and INT64_MIN has a magnitude that no signed
  // 64-bit number holds.
  for (const Case& c : cases) EXPECT_EQ(c.span.Text(c.units), c.text);
}

// ---------------------------------------------------------------------------------------------
// Values of a declared type

TEST(FromType, DrawsAcrossTheWholeRange) {
  // Small ranges make it possible to ask that both ends turn up. The decimal with 4 characters has
  // 1000 possible values, 0.00 to 9.99, too many for this walk to promise its ends, so it lists
  // none and is checked for form and length alone.
  struct Case {
    Field field;
    std::set<std::string> ends;  // the smallest and largest value the walk must reach
    std::int64_t rows;
  } const cases[] = {
      {{"integer", 1}, {"0", "9"}, 300},
      {{"integer", -1, "-2", "2"}, {"-2", "2"}, 300},
      {{"decimal", 4}, {}, 0},
      {{"decimal", -1, "-0.02", "0.02"}, {"-0.02", "0.02"}, 300},
  };
  for (const Case& c : cases) {
    generate::ValueSpec spec = requestOf(c.field);
    // Dereferenced without a check, since the fields in this table all have a drawable range.
    const Span span = *SpanOf(spec);
    std::set<std::string> seen;
    // The floor of 500 applies to the rows listed with fewer, the one with 0 included, so that
    // case is walked as well.
    for (std::int64_t row = 0; row < std::max<std::int64_t>(c.rows, 500); ++row) {
      spec.At.Row = row;
      fault::Result<std::string> value = testing::Written(FromType, kDemo, spec);
      ASSERT_TRUE(value.ok());
      EXPECT_TRUE(Fits(spec, *value));
      // An integer must be bare digits, while a decimal may have a point; the check follows the
      // declared type so that 1.00 in an integer field would fail.
      EXPECT_TRUE(c.field.type == "integer" ? WholeDigits(*value) : DecimalDigits(*value)) << *value;
      seen.insert(*value);
    }
    for (const std::string& end : c.ends) EXPECT_TRUE(seen.count(end)) << end;
    // No more different values than the range holds: -2 to 2 has 2 - (-2) + 1 = 5. Together with
    // the ends being seen, this catches a draw that runs past the range.
    EXPECT_LE(static_cast<std::int64_t>(seen.size()), span.High - span.Low + 1);
  }
}

// Covers the unbounded path, where the whole part and the hundredths are drawn apart and then
// joined.
TEST(FromType, AnUnboundedDecimalTakesTwoDraws) {
  // Whole part below 100 on ":number", hundredths on ":fraction": a change of the fraction's
  // coordinate must not move the whole part.
  generate::ValueSpec spec = requestOf({"decimal", 5});
  for (std::int64_t row = 0; row < 200; ++row) {
    spec.At.Row = row;
    const std::string value = *testing::Written(FromType, kDemo, spec);
    const std::size_t point = value.find('.');
    ASSERT_NE(point, std::string::npos);
    // The position of the point is the length of the whole part. Five characters less three for
    // the point and places leave two digits, so the whole part is below 100.
    EXPECT_LE(point, 2u) << value;
    // Counted from the point itself: the point and exactly two places, so a fraction below 10 must
    // keep its leading zero.
    EXPECT_EQ(value.size() - point, 3u) << value;
  }
}

// Guards the two copies of the drawing rule, one reading the range kept by PrepareType and one
// reading the span anew. If their suffixes or their choice between one draw and two drift apart,
// the values differ here.
TEST(FromType, DrawsTheSameFromARangeReadOnce) {
  // Bounded and unbounded, whole and decimal, with and without a limit: a prepared request
  // must draw exactly what a request that reads its bounds each time draws.
  const Field fields[] = {{"integer", -1, "1", "999999999"}, {"decimal", -1, "0", "99999.99"},
                          {"decimal", 7},                   {"integer", 3},
                          {"integer", -1, "-5", ""},        {"decimal", 9, "", "12.5"}};
  for (const Field& field : fields) {
    generate::ValueSpec plain = requestOf(field);
    generate::ValueSpec prepared = requestOf(field);
    PrepareType(prepared);
    // Without this the comparison could pass for nothing: a request with no range falls back to
    // reading its bounds, and both sides would take the same path.
    ASSERT_TRUE(prepared.Range.has_value()) << field.type << " " << field.minValue << " " << field.maxValue;
    for (std::int64_t row = 0; row < 300; ++row) {
      // Only the row changes between draws. The kept range does not depend on it, so one
      // preparation serves the whole walk.
      plain.At.Row = row;
      prepared.At.Row = row;
      EXPECT_EQ(*testing::Written(FromType, kDemo, prepared), *testing::Written(FromType, kDemo, plain)) << field.type << " row " << row;
    }
  }
  // A span that cannot be drawn is left unread, so the value still gives the failure.
  generate::ValueSpec refused = requestOf({"integer", 0}, "quantity");
  // Preparing returns no status, so a range that cannot be drawn shows first as a missing Range
  // and then as the failure of the draw, under the field's name.
  PrepareType(refused);
  EXPECT_FALSE(refused.Range.has_value());
  fault::Result<std::string> value = testing::Written(FromType, kDemo, refused);
  ASSERT_FALSE(value.ok());
  EXPECT_EQ(value.error().Text(), "quantity: an integer needs at least one digit, and the field accepts 0");
  // A string field has no number to draw, so preparing it must leave no range; with one, FromType
  // would write a number into it.
  generate::ValueSpec text = requestOf({"string"}, "note");
  PrepareType(text);
  EXPECT_FALSE(text.Range.has_value());
}

// Follows a range failure on its way out of FromType, which wraps it where TypeFits passes it on
// bare.
TEST(FromType, WrapsARangeFailureInTheFieldsName) {
  fault::Result<std::string> value = testing::Written(FromType, kDemo, requestOf({"integer", 0}, "quantity"));
  ASSERT_FALSE(value.ok());
  EXPECT_EQ(fault::KindOf(value.error()), fault::Kind::kConfig);
  // Message holds the outer part alone, the field's name, while Text joins it with the cause after
  // a colon. The hint checked below comes from the cause and must survive the wrapping.
  EXPECT_EQ(value.error().Message(), "quantity");
  EXPECT_EQ(value.error().Text(), "quantity: an integer needs at least one digit, and the field accepts 0");
  EXPECT_EQ(value.error().Instead(), "raise max_length");
  ASSERT_NE(value.error().Unwrap(), nullptr);

  // A bound on a uuid field is refused through the same wrapping, before a UUID is made.
  value = testing::Written(FromType, kDemo, requestOf({"uuid", -1, "1"}, "id"));
  ASSERT_FALSE(value.ok());
  EXPECT_EQ(value.error().Text(),
            "id: min_value and max_value bound a field of type integer or decimal, and this one is declared as uuid");
}

// An unbounded string field has a valid empty span, so this refusal comes from the end of FromType
// and not from the range. It is not wrapped: the name opens the sentence, with no colon after it.
TEST(FromType, RefusesATypeItCannotFill) {
  fault::Result<std::string> value = testing::Written(FromType, kDemo, requestOf({"string"}, "note"));
  ASSERT_FALSE(value.ok());
  EXPECT_EQ(fault::KindOf(value.error()), fault::Kind::kConfig);
  EXPECT_EQ(value.error().Text(), "note is declared as string, and this build produces values for integer and decimal only");
  EXPECT_EQ(value.error().Instead(), "give the field a generator, or change the type");
}

TEST(FromType, AUuidFieldGetsAVersionFourIdentifierThatFitsItsLimit) {
  generate::ValueSpec spec = requestOf({"uuid"}, "id");
  const std::string value = *testing::Written(FromType, kDemo, spec);
  // A mismatch stops the test here, since the lines below index into the text. A UUID in its usual
  // form has 32 hexadecimal digits and 4 hyphens.
  ASSERT_EQ(value.size(), 36u);
  // Counting from 0, character 14 is the version digit and character 19 opens the variant field,
  // which is 8, 9, a or b in a UUID of this kind.
  EXPECT_EQ(value[14], '4');
  EXPECT_TRUE(std::string_view("89ab").find(value[19]) != std::string_view::npos) << value;
  // A limit equal to the length must pass; 35, one less, is the first that fails below.
  EXPECT_TRUE(testing::Written(FromType, kDemo, requestOf({"uuid", 36}, "id")).ok());

  // A UUID is plain ASCII, so both units count 36 and only the word in the message changes.
  // TypeFits gets this length from a trial UUID.
  for (const std::string unit : {"characters", "bytes"}) {
    fault::Status fits = TypeFits(kDemo, requestOf({"uuid", 35, "", "", unit}, "id"));
    ASSERT_FALSE(fits.ok());
    EXPECT_EQ(fits.error().Text(), "a field declared as uuid takes values of 36 " + unit + " and id accepts 35");
    EXPECT_EQ(fits.error().Instead(), "raise max_length, or leave it out");
  }
}

// TypeFits passes fields that FromType would refuse: an unbounded string or date has nothing wrong
// with its range, so it is accepted here although no value can be drawn from its type alone.
TEST(TypeFits, TestsRangesAndBoundsWithoutDrawing) {
  EXPECT_TRUE(TypeFits(kDemo, requestOf({"integer", 3})).ok());
  EXPECT_TRUE(TypeFits(kDemo, requestOf({"uuid"})).ok());
  EXPECT_TRUE(TypeFits(kDemo, requestOf({"string", 1})).ok());
  EXPECT_TRUE(TypeFits(kDemo, requestOf({"date"})).ok());

  fault::Status fits = TypeFits(kDemo, requestOf({"decimal", 3}));
  ASSERT_FALSE(fits.ok());
  // The text starts with the reason and not with the field's name, because TypeFits returns the
  // range failure as it is.
  EXPECT_EQ(fits.error().Text(), "a decimal needs at least 4 characters, a digit, a point and 2 places, and the field accepts 3");
  fits = TypeFits(kDemo, requestOf({"string", -1, "1"}));
  ASSERT_FALSE(fits.ok());
  EXPECT_NE(fits.error().Text().find("declared as string"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Acceptance of listed values

TEST(Accepts, JudgesAnEntryByTypeThenLength) {
  // An empty reason means accepted. The rows show where the type check draws its lines: "007" is a
  // whole number, "+5" and full-width digits are not, and "4." is no decimal. "123" passes as an
  // integer and is then refused by the limit of 2. The word żółw has 4 code points but 7 bytes,
  // since three of its letters take two bytes in UTF-8, so the unit decides whether a limit of 6
  // holds it.
  struct Case {
    Field field;
    std::string value;
    std::string reason;  // empty: accepted
  } const cases[] = {
      {{"integer"}, "-7", ""},
      {{"integer"}, "007", ""},
      {{"integer"}, "+5", "\"+5\" is not a whole number written in digits, such as 42 or -7"},
      {{"integer"}, "-", "\"-\" is not a whole number written in digits, such as 42 or -7"},
      {{"integer"}, "", "\"\" is not a whole number written in digits, such as 42 or -7"},
      {{"integer"}, "1.0", "\"1.0\" is not a whole number written in digits, such as 42 or -7"},
      {{"integer"}, "４２", "\"４２\" is not a whole number written in digits, such as 42 or -7"},
      {{"decimal"}, "12", ""},
      {{"decimal"}, "-4.25", ""},
      {{"decimal"}, "0.5", ""},
      {{"decimal"}, "4.", "\"4.\" is not a decimal written in digits with a point, such as 4.25"},
      {{"decimal"}, ".5", "\".5\" is not a decimal written in digits with a point, such as 4.25"},
      {{"decimal"}, "4.-5", "\"4.-5\" is not a decimal written in digits with a point, such as 4.25"},
      {{"decimal"}, "1.2.3", "\"1.2.3\" is not a decimal written in digits with a point, such as 4.25"},
      {{"date"}, "1984-02-29", ""},
      {{"date"}, "2000-02-29", ""},
      {{"date"}, "1900-02-29", "\"1900-02-29\" is not a date written as year-month-day, such as 1984-02-29"},
      {{"date"}, "2023-02-30", "\"2023-02-30\" is not a date written as year-month-day, such as 1984-02-29"},
      {{"date"}, "2023-2-03", "\"2023-2-03\" is not a date written as year-month-day, such as 1984-02-29"},
      {{"date"}, "2023-02-03\n", "\"2023-02-03\\n\" is not a date written as year-month-day, such as 1984-02-29"},
      {{"integer", 2}, "123", "\"123\" is 3 characters long, and the field accepts 2"},
      {{"string", 3}, "żółw", "\"żółw\" is 4 characters long, and the field accepts 3"},
      {{"string", 4}, "żółw", ""},
      {{"string", 6, "", "", "bytes"}, "żółw", "\"żółw\" is 7 bytes long, and the field accepts 6"},
      {{"string", 7, "", "", "bytes"}, "żółw", ""},
      {{"string"}, "anything at all", ""},
  };
  for (const Case& c : cases) {
    const fault::Status accepted = Accepts(requestOf(c.field), c.value);
    EXPECT_EQ(accepted.ok(), c.reason.empty()) << c.field.type << " " << c.value;
    // Also compared for accepted rows, where the refusal text must come back empty.
    EXPECT_EQ(testkit::RefusalText(accepted), c.reason);
  }
}

// The outcomes below are checked against Python's datetime by tests/values/producers_reference.py.
struct DateCase {
  // Passed to CalendarDate exactly as written, so the table can hold malformed texts beside dates
  // that do not exist.
  const char* text;
  bool valid;
};
// clang-format off
// dates:begin
constexpr DateCase kDates[] = {
    {"1984-02-29", true}, {"1900-02-29", false}, {"2000-02-29", true}, {"2100-02-29", false},
    {"2400-02-29", true}, {"2023-02-28", true}, {"2023-02-29", false}, {"2024-04-30", true},
    {"2024-04-31", false}, {"2024-12-31", true}, {"2024-13-01", false}, {"2024-00-10", false},
    {"2024-01-00", false}, {"0001-01-01", true}, {"0000-01-01", false}, {"9999-12-31", true},
    {"1930-01-01", true}, {"2007-12-31", true}, {"1932-02-29", true}, {"1931-02-29", false},
    {"2024-1-01", false}, {"20240101", false}, {"2024-01-01T", false}, {"-024-01-01", false},
    {"2024/01/01", false}, {"2024-06-31", false}, {"2024-09-31", false}, {"2024-11-31", false},
    {"1600-02-29", true}, {"1700-02-29", false},
};
// dates:end
// clang-format on

TEST(CalendarDate, AgreesWithTheCalendar) {
  // The table covers leap years by century (1900 and 2100 have no 29 February, 2000 and 2400 do),
  // months of 30 days, month and day 0, and wrong separators or widths. Year 0000 is refused and
  // 0001 is the first accepted. "-024-01-01" has the right length, so length alone cannot decide.
  for (const DateCase& c : kDates) EXPECT_EQ(CalendarDate(c.text), c.valid) << c.text;
}

// ---------------------------------------------------------------------------------------------
// Lengths and shapes

TEST(Measure, CountsBytesOrCodePoints) {
  EXPECT_EQ(Measure("żółw", recipe::LengthUnit("bytes")), 7);
  EXPECT_EQ(Measure("żółw", recipe::LengthUnit("characters")), 4);
  // An e followed by a combining accent looks like one character but is two code points, and a
  // unit the code does not know is still counted in code points.
  EXPECT_EQ(Measure("e\u0301", recipe::LengthUnit("graphemes")), 2);  // code points for every other unit
  // The byte 0xff cannot occur in UTF-8; it counts as one, so broken text still has a length. The
  // empty unit also counts code points.
  EXPECT_EQ(Measure("a\xff", recipe::LengthUnit("")), 2);
  generate::ValueSpec spec = requestOf({"string", 4});
  EXPECT_TRUE(Fits(spec, "żółw"));
  // One more letter makes 5 code points against a limit of 4.
  EXPECT_FALSE(Fits(spec, "żółwy"));
  EXPECT_TRUE(Fits(requestOf({"string"}), std::string(5000, 'x')));
}

TEST(ShapeOf, TellsTheKindAndWidthOfAColumn) {
  // generatorType stands for the type a registry would give for the generator, and is empty for no
  // generator or an unknown one. The rows pin the order of precedence: uuid from either side
  // first, then the generator's type, then the declared one. Listed values give their own widths,
  // so "-22.125" sets 2 digits and 3 places. The fields with limits too small to draw from, 0 for
  // an integer and 2 for a decimal, fall back to 18 digits and to 16 digits with 2 places.
  struct Case {
    Field field;
    std::string generator, generatorType;
    std::vector<std::string> values;
    generate::Shape shape;
  } const cases[] = {
      {{"decimal"}, "", "", {"1.5", "-22.125", "3"}, {generate::ShapeKind::kDecimal, 2, 3}},
      {{"integer"}, "", "", {"-1234", "5"}, {generate::ShapeKind::kInteger, 4, 0}},
      {{"integer"}, "", "", {}, {generate::ShapeKind::kInteger, 6, 0}},
      {{"integer", 3}, "", "", {}, {generate::ShapeKind::kInteger, 3, 0}},
      {{"integer", -1, "-123456789"}, "", "", {}, {generate::ShapeKind::kInteger, 9, 0}},
      {{"decimal"}, "", "", {}, {generate::ShapeKind::kDecimal, 3, 2}},
      {{"decimal", -1, "-12345.5", "1"}, "", "", {}, {generate::ShapeKind::kDecimal, 5, 2}},
      {{"integer", 0}, "", "", {}, {generate::ShapeKind::kInteger, 18, 0}},
      {{"decimal", 2}, "", "", {}, {generate::ShapeKind::kDecimal, 16, 2}},
      {{"string"}, "birth_date", "date", {}, {generate::ShapeKind::kDate, 0, 0}},
      {{"date"}, "", "", {}, {generate::ShapeKind::kDate, 0, 0}},
      {{"uuid"}, "pesel", "identifier", {}, {generate::ShapeKind::kUuid, 0, 0}},
      {{"string"}, "uuid", "identifier", {}, {generate::ShapeKind::kUuid, 0, 0}},
      {{"uuid"}, "", "", {}, {generate::ShapeKind::kUuid, 0, 0}},
      {{"integer"}, "pesel", "identifier", {}, {generate::ShapeKind::kText, 0, 0}},
      {{"date"}, "nosuch", "", {}, {generate::ShapeKind::kText, 0, 0}},
      {{"string"}, "", "", {}, {generate::ShapeKind::kText, 0, 0}},
  };
  for (const Case& c : cases) {
    generate::ValueSpec spec = requestOf(c.field);
    // Field has no room for a generator or listed values, so these are set on the request after it
    // is built.
    spec.Generator = c.generator;
    spec.Values = c.values;
    EXPECT_EQ(ShapeOf(spec, recipe::ReadType(c.generatorType).Kind), c.shape) << c.field.type << " " << c.generator;
  }
}

}  // namespace
}  // namespace rvane::values
