/*
 * Pins the typing rule and the number forms with tables of spellings and expected results. The
 * TypeBare table covers bare text, the TypeScalar table adds style and tag, and the NumberForm
 * table feeds its text through TypeBare first, so a change in typing can fail there too.
 * PlainDecimal is called directly with doubles. Failures in the table loops print the spelling,
 * which identifies the row.
 */
#include "adapter/yaml/scalar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rvane::yaml {
namespace {

using K = ScalarKind;

// Rows sit in pairs around the borders of the rule: "010" against "08", the largest signed value
// against the next one up, "1e13" against "1e".
TEST(TypeBare, OneRuleForEveryBareSpelling) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string_view text;
    K kind;
    // Boolean rows use this too, with 1 for true and 0 for false.
    std::int64_t whole = 0;
    double decimal = 0;
    bool exponent = false;
  } cases[] = {
      {"", K::kNull},
      {"~", K::kNull},
      {"null", K::kNull},
      {"NULL", K::kNull},
      {"nULL", K::kText},
      {"true", K::kBoolean, 1},
      {"False", K::kBoolean, 0},
      {"yes", K::kText},
      {"off", K::kText},
      {"0", K::kInt, 0},
      {"-0", K::kInt, 0},
      {"+5", K::kInt, 5},
      {"-7", K::kInt, -7},
      {"1_000", K::kInt, 1000},
      {"_1", K::kText},
      {"0x1F", K::kInt, 31},
      {"-0x1F", K::kInt, -31},
      {"0o17", K::kInt, 15},
      {"0b101", K::kInt, 5},
      {"0x", K::kText},
      {"0xG", K::kText},
      {"010", K::kInt, 8},  // leading-zero octal
      {"-007", K::kInt, -7},
      {"08", K::kInt, 8},  // not octal digits: read as decimal digits
      {"9223372036854775807", K::kInt, std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", K::kInt, std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", K::kUint},
      {"18446744073709551615", K::kUint},
      {"18446744073709551616", K::kDecimal, 0, 18446744073709551616.0},
      {"-9223372036854775809", K::kDecimal, 0, -9223372036854775809.0},
      {"1000000000000000000000000000000", K::kDecimal, 0, 1e30},
      {"1.0", K::kDecimal, 0, 1.0},
      {"1.", K::kDecimal, 0, 1.0},
      {".5", K::kDecimal, 0, 0.5},
      {"-.5", K::kDecimal, 0, -0.5},
      {"1e13", K::kDecimal, 0, 1e13, true},
      {"1.5E-3", K::kDecimal, 0, 0.0015, true},
      {"1_000.5", K::kDecimal, 0, 1000.5},
      {"1e400", K::kDecimal, 0, inf, true},
      {"1e-400", K::kDecimal, 0, 0, true},
      {".inf", K::kDecimal, 0, inf},
      {"-.Inf", K::kDecimal, 0, -inf},
      {".", K::kText},
      {"1e", K::kText},
      {"e5", K::kText},
      {"0.1.2", K::kText},
      {"--5", K::kText},
      {"+-5", K::kText},
      {"1 000", K::kText},
      {"12:30", K::kText},
      {"0x1F ", K::kText},
  };
  for (const Case& c : cases) {
    const Scalar s = TypeBare(c.text);
    EXPECT_EQ(s.kind, c.kind) << c.text;
    // With the wrong kind the value fields would hold defaults, and comparing them would only add
    // noise to the failure.
    if (s.kind != c.kind) continue;
    if (c.kind == K::kInt) {
      EXPECT_EQ(s.whole, c.whole) << c.text;
    }
    if (c.kind == K::kBoolean) {
      EXPECT_EQ(s.boolean, c.whole == 1) << c.text;
    }
    if (c.kind == K::kDecimal) {
      // Exact comparison is meant: both sides should be the same double, and infinity equals
      // itself. The row just below the signed range rounds to -2^63, so there the kind is what
      // tells it from the lowest kInt.
      EXPECT_EQ(s.decimal, c.decimal) << c.text;
      EXPECT_EQ(s.exponent, c.exponent) << c.text;
    }
  }
  // The loop checks kUint rows by kind alone, so the stored value is checked here at its upper
  // limit.
  EXPECT_EQ(TypeBare("18446744073709551615").wide, std::numeric_limits<std::uint64_t>::max());
  // NaN is unequal to itself and cannot be a row compared with EXPECT_EQ.
  EXPECT_TRUE(std::isnan(TypeBare(".NaN").decimal));
}

// The same "10" appears quoted, tagged as text and tagged as int, to show that a tag outranks the
// style and that quoting decides without one.
TEST(TypeScalar, QuotedAndTaggedScalarsKeepTheirType) {
  struct Case {
    std::string_view value;
    bool plain;
    std::string_view tag;
    K kind;
    // When this is true the kind in the row is a filler that is not compared.
    bool refused = false;
  } cases[] = {
      {"10", false, "", K::kText},
      {"true", false, "", K::kText},
      {"", false, "", K::kText},  // "" is the empty text, not null
      {"10", true, "tag:yaml.org,2002:str", K::kText},
      {"10", true, "!", K::kText},
      {"10", false, "tag:yaml.org,2002:int", K::kInt},
      {"1.0", true, "tag:yaml.org,2002:int", K::kDecimal},
      {"1.5", true, "tag:yaml.org,2002:int", K::kNull, true},
      {"abc", true, "tag:yaml.org,2002:int", K::kNull, true},
      {"1", true, "tag:yaml.org,2002:float", K::kDecimal},
      {"true", true, "tag:yaml.org,2002:bool", K::kBoolean},
      {"1", true, "tag:yaml.org,2002:bool", K::kNull, true},
      {"~", true, "tag:yaml.org,2002:null", K::kNull},
      {"x", true, "!custom", K::kNull, true},
  };
  for (const Case& c : cases) {
    const fault::Result<Scalar> t = TypeScalar(c.value, c.plain, c.tag);
    // Checked for accepted rows as well, so a value that is wrongly refused fails here.
    EXPECT_EQ(!t.ok(), c.refused) << c.value << " " << c.tag;
    if (!c.refused) {
      EXPECT_EQ(t->kind, c.kind) << c.value << " " << c.tag;
    }
  }
}

// The rows stand on both sides of each limit: 123456 has exponent 5 and stays plain, 1000000 has 6
// and does not; 0.0001 has -4 and stays plain, 0.00001 has -5 and does not.
TEST(NumberForm, ShortestWithAnExponentOutsideMinusFourToSix) {
  struct Case {
    std::string_view text;
    std::string_view form;
  } cases[] = {
      {"1000000.0", "1e+06"}, {"123456.0", "123456"}, {"1234567.0", "1.234567e+06"}, {"0.00001", "1e-05"},
      {"0.0001", "0.0001"},   {"0.1", "0.1"},         {"99.99", "99.99"},           {"-2.5", "-2.5"},
      {".inf", "+Inf"},       {"-.inf", "-Inf"},      {".nan", "NaN"},              {"-0x1F", "-31"},
      {"18446744073709551615", "18446744073709551615"}, {"1e13", "1e+13"},
  };
  // Typing comes first, so "-0x1F" is printed from the whole number -31, and the largest unsigned
  // value keeps all its digits instead of passing through a double.
  for (const Case& c : cases) EXPECT_EQ(NumberForm(TypeBare(c.text)), c.form) << c.text;
}

// Includes values that NumberForm would write with an exponent: 1e-5 is "1e-05" there and
// "0.00001" here.
TEST(PlainDecimal, NoExponent) {
  EXPECT_EQ(PlainDecimal(1e3), "1000");
  EXPECT_EQ(PlainDecimal(99.99), "99.99");
  EXPECT_EQ(PlainDecimal(0.5), "0.5");
  EXPECT_EQ(PlainDecimal(1e-5), "0.00001");
  EXPECT_EQ(PlainDecimal(9999999999999.5), "9999999999999.5");
}

}  // namespace
}  // namespace rvane::yaml
