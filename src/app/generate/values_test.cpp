/*
 * Checks how requests are built from recipe fields, how their settings are looked up and how shape
 * kinds are spelt, and also a halt that never stops and a plan's row total. The request tests
 * share one field with distinct, non-default contents, so a member that is not copied shows up as
 * a default.
 */
#include "app/generate/values.h"

#include <gtest/gtest.h>

#include "app/generate/halt.h"
#include "app/generate/plan.h"

namespace rvane::generate {
namespace {

// Expression and Unique have no counterpart in a ValueSpec. The repeated "style" and the empty
// name are there for the lookup test, which needs a duplicate and a blank key.
recipe::Field typed() {
  return recipe::Field{
      .Name = "code",
      .Type = recipe::ReadType("string"),
      .Generator = "pesel",
      .Expression = "ignored",
      .Unique = true,
      .MaxLength = 11,
      .HasMaxLength = true,
      .LengthUnit = recipe::kBytes,
      .Values = std::vector<std::string>{"a", "b"},
      .MinValue = "1",
      .MaxValue = "9.5",
      .Parameters = {{"style", "short"}, {"style", "long"}, {"", "blank"}},
  };
}

TEST(FieldSpec, CopiesTheFieldAndViewsOnlyItsName) {
  const recipe::Field field = typed();
  const ValueSpec r = FieldSpec(field);
  EXPECT_EQ(r.Generator, "pesel");
  EXPECT_EQ(recipe::Text(r.Type), "string");
  EXPECT_EQ(r.MaxLength, 11);
  EXPECT_TRUE(r.HasMaxLength);
  EXPECT_EQ(r.Unit.Text(), "bytes");
  EXPECT_EQ(r.Values, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r.MinValue, "1");
  EXPECT_EQ(r.MaxValue, "9.5");
  EXPECT_EQ(r.Settings, field.Parameters);
  EXPECT_TRUE(r.At.Entity.empty());
  EXPECT_EQ(r.At.Row, 0);
  EXPECT_EQ(r.At.Field, "code");
  // Comparing the text would pass for a copy too; only equal addresses prove that the request
  // views the field's own name.
  EXPECT_EQ(r.At.Field.data(), field.Name.data());  // a view, not a copy
  EXPECT_TRUE(r.At.Purpose.empty());
  EXPECT_EQ(r.Agrees, provider::Agreement{});
}

TEST(FieldSpec, FillsInTheUnitAndAnAbsentList) {
  const recipe::Field bare{.Name = "note"};
  const ValueSpec r = FieldSpec(bare);
  EXPECT_EQ(r.Unit.Text(), "characters");
  EXPECT_TRUE(r.Values.empty());
  EXPECT_FALSE(r.HasMaxLength);
  EXPECT_TRUE(r.Settings.empty());
}

TEST(CheckSpec, AsksForRowZeroOfTheEntityWithPurposeValue) {
  const recipe::Field field = typed();
  // At.Entity views this string, so it is a named local that lives until the last expectation.
  const std::string entity = "person";
  const ValueSpec r = CheckSpec(entity, field);
  EXPECT_EQ(r.At.Entity, "person");
  EXPECT_EQ(r.At.Row, 0);
  EXPECT_EQ(r.At.Field, "code");
  EXPECT_EQ(r.At.Purpose, "value");
  EXPECT_EQ(r.Generator, "pesel");
  EXPECT_EQ(r.Unit.Text(), "bytes");
  EXPECT_EQ(r.Settings, field.Parameters);
}

TEST(ValueSpec, SettingGivesTheFirstOfThatName) {
  const recipe::Field field = typed();
  const ValueSpec r = FieldSpec(field);
  struct Case {
    const char* name;
    std::optional<std::string_view> want;
  };
  // The first "style" wins over the later "long", and an empty name is matched like any other.
  // "Style" and "styles" find nothing, as the comparison is exact in case and length.
  const Case cases[] = {
      {"style", "short"},
      {"", "blank"},
      {"Style", std::nullopt},
      {"styles", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(r.Setting(c.name), c.want) << c.name;
  EXPECT_EQ(ValueSpec{}.Setting("style"), std::nullopt);
}

TEST(ShapeKind, Texts) {
  struct Case {
    ShapeKind kind;
    const char* want;
  };
  const Case cases[] = {{ShapeKind::kText, "text"},
                        {ShapeKind::kInteger, "integer"},
                        {ShapeKind::kDecimal, "decimal"},
                        {ShapeKind::kDate, "date"},
                        {ShapeKind::kUuid, "uuid"}};
  for (const Case& c : cases) EXPECT_EQ(String(c.kind), c.want);
  EXPECT_EQ(Shape{}.Kind, ShapeKind::kText);
}

TEST(NeverStops, NeverStopsAndIsOneCheck) {
  EXPECT_TRUE(NeverStops().Stopped().ok());
  // Equal addresses show that each call hands back the same object.
  EXPECT_EQ(&NeverStops(), &NeverStops());
}

TEST(Plan, TotalRowsAddsEveryTable) {
  Plan plan;
  EXPECT_EQ(plan.TotalRows(), 0);
  // The third count is above 2,147,483,647, so a total kept in a signed 32-bit integer could not
  // reach 4,000,000,003. The table with no rows adds nothing.
  plan.Entities = {{.Entity = "a", .Rows = 3}, {.Entity = "b", .Rows = 0}, {.Entity = "c", .Rows = 4'000'000'000}};
  EXPECT_EQ(plan.TotalRows(), 4'000'000'003);
}

}  // namespace
}  // namespace rvane::generate
