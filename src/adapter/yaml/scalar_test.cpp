#include "adapter/yaml/scalar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rvane::yaml {
namespace {

using K = ScalarKind;

TEST(TypeBare, OneRuleForEveryBareSpelling) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string_view text;
    K kind;
    std::int64_t whole = 0;
    double decimal = 0;
    bool exponent = false;
  } cases[] = {
      {"", K::Null},
      {"~", K::Null},
      {"null", K::Null},
      {"NULL", K::Null},
      {"nULL", K::Text},
      {"true", K::Boolean, 1},
      {"False", K::Boolean, 0},
      {"yes", K::Text},
      {"off", K::Text},
      {"0", K::Int, 0},
      {"-0", K::Int, 0},
      {"+5", K::Int, 5},
      {"-7", K::Int, -7},
      {"1_000", K::Int, 1000},
      {"_1", K::Text},
      {"0x1F", K::Int, 31},
      {"-0x1F", K::Int, -31},
      {"0o17", K::Int, 15},
      {"0b101", K::Int, 5},
      {"0x", K::Text},
      {"0xG", K::Text},
      {"010", K::Int, 8},  // leading-zero octal
      {"-007", K::Int, -7},
      {"08", K::Int, 8},  // not octal digits: read as decimal digits
      {"9223372036854775807", K::Int, std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", K::Int, std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", K::Uint},
      {"18446744073709551615", K::Uint},
      {"18446744073709551616", K::Decimal, 0, 18446744073709551616.0},
      {"-9223372036854775809", K::Decimal, 0, -9223372036854775809.0},
      {"1000000000000000000000000000000", K::Decimal, 0, 1e30},
      {"1.0", K::Decimal, 0, 1.0},
      {"1.", K::Decimal, 0, 1.0},
      {".5", K::Decimal, 0, 0.5},
      {"-.5", K::Decimal, 0, -0.5},
      {"1e13", K::Decimal, 0, 1e13, true},
      {"1.5E-3", K::Decimal, 0, 0.0015, true},
      {"1_000.5", K::Decimal, 0, 1000.5},
      {"1e400", K::Decimal, 0, inf, true},
      {"1e-400", K::Decimal, 0, 0, true},
      {".inf", K::Decimal, 0, inf},
      {"-.Inf", K::Decimal, 0, -inf},
      {".", K::Text},
      {"1e", K::Text},
      {"e5", K::Text},
      {"0.1.2", K::Text},
      {"--5", K::Text},
      {"+-5", K::Text},
      {"1 000", K::Text},
      {"12:30", K::Text},
      {"0x1F ", K::Text},
  };
  for (const Case& c : cases) {
    const Scalar s = TypeBare(c.text);
    EXPECT_EQ(s.kind, c.kind) << c.text;
    if (s.kind != c.kind) continue;
    if (c.kind == K::Int) {
      EXPECT_EQ(s.whole, c.whole) << c.text;
    }
    if (c.kind == K::Boolean) {
      EXPECT_EQ(s.boolean, c.whole == 1) << c.text;
    }
    if (c.kind == K::Decimal) {
      EXPECT_EQ(s.decimal, c.decimal) << c.text;
      EXPECT_EQ(s.exponent, c.exponent) << c.text;
    }
  }
  EXPECT_EQ(TypeBare("18446744073709551615").wide, std::numeric_limits<std::uint64_t>::max());
  EXPECT_TRUE(std::isnan(TypeBare(".NaN").decimal));
}

TEST(TypeScalar, QuotedAndTaggedScalarsKeepTheirType) {
  struct Case {
    std::string_view value;
    bool plain;
    std::string_view tag;
    K kind;
    bool refused = false;
  } cases[] = {
      {"10", false, "", K::Text},
      {"true", false, "", K::Text},
      {"", false, "", K::Text},  // "" is the empty text, not null
      {"10", true, "tag:yaml.org,2002:str", K::Text},
      {"10", true, "!", K::Text},
      {"10", false, "tag:yaml.org,2002:int", K::Int},
      {"1.0", true, "tag:yaml.org,2002:int", K::Decimal},
      {"1.5", true, "tag:yaml.org,2002:int", K::Null, true},
      {"abc", true, "tag:yaml.org,2002:int", K::Null, true},
      {"1", true, "tag:yaml.org,2002:float", K::Decimal},
      {"true", true, "tag:yaml.org,2002:bool", K::Boolean},
      {"1", true, "tag:yaml.org,2002:bool", K::Null, true},
      {"~", true, "tag:yaml.org,2002:null", K::Null},
      {"x", true, "!custom", K::Null, true},
  };
  for (const Case& c : cases) {
    const fault::Result<Scalar> t = TypeScalar(c.value, c.plain, c.tag);
    EXPECT_EQ(!t.ok(), c.refused) << c.value << " " << c.tag;
    if (!c.refused) {
      EXPECT_EQ(t->kind, c.kind) << c.value << " " << c.tag;
    }
  }
}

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
  for (const Case& c : cases) EXPECT_EQ(NumberForm(TypeBare(c.text)), c.form) << c.text;
}

TEST(PlainDecimal, NoExponent) {
  EXPECT_EQ(PlainDecimal(1e3), "1000");
  EXPECT_EQ(PlainDecimal(99.99), "99.99");
  EXPECT_EQ(PlainDecimal(0.5), "0.5");
  EXPECT_EQ(PlainDecimal(1e-5), "0.00001");
  EXPECT_EQ(PlainDecimal(9999999999999.5), "9999999999999.5");
}

}  // namespace
}  // namespace rvane::yaml
