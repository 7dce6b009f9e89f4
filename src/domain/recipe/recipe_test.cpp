/*
 * Tests the recipe records and the word forms of RuleKind and PerRow. One sample recipe, built by
 * shop, feeds the schema-view and lookup tests; the others build small values of their own. The
 * sample holds a repeated entity name, an empty list of values and fields without a unit, so that
 * first-match lookups and defaults show in the results.
 */
#include "domain/recipe/recipe.h"

#include <gtest/gtest.h>

namespace rvane::recipe {
namespace {

// Customer and order are linked by a parent relation of one to three orders, and the second
// customer has a count but no fields. Each call builds a new recipe, so a test may change its own.
Recipe shop() {
  Recipe r;
  r.Version = "0.1";
  r.Entities = {
      {.Name = "customer",
       .Count = 10,
       .HasCount = true,
       .PrimaryKey = {"id"},
       .Fields = {{.Name = "id", .Type = recipe::ReadType("int"), .Unique = true, .Required = true},
                  {.Name = "email",
                   .Type = recipe::ReadType("text"),
                   .MaxLength = 40,
                   .HasMaxLength = true,
                   .LengthUnit = kBytes,
                   .Values = std::vector<std::string>{}},
                  {.Name = "tier", .Values = std::vector<std::string>{"gold", "silver"}}},
       .Consistency = {{.Field = "email", .Kind = RuleKind::kDerivedFrom, .With = {"id"}}}},
      {.Name = "order",
       .Fields = {{.Name = "total", .MaxLength = 8, .HasMaxLength = true}},
       .Parents = {{.Entity = "customer", .Min = 1, .Max = 3}}},
      {.Name = "customer", .Count = 99},  // a second entity of a name already taken
  };
  return r;
}

TEST(Recipe, FieldsOfTakesSettingsOverAndDefaultsTheUnit) {
  const Recipe r = shop();
  const std::vector<FieldInfo> fields = r.FieldsOf("customer");
  ASSERT_EQ(fields.size(), 3u);
  // The recipe gives email an empty list of values, so the wanted entry has neither Values nor
  // Closed. The unit of email stays bytes, while id and tier name none and get characters.
  const FieldInfo want[] = {
      {.Name = "id", .Type = recipe::ReadType("int"), .Unique = true, .Required = true, .LengthUnit = kCharacters},
      {.Name = "email",
       .Type = recipe::ReadType("text"),
       .MaxLength = 40,
       .HasMaxLength = true,
       .LengthUnit = kBytes},
      // A list of values is a closed set.
      {.Name = "tier", .LengthUnit = kCharacters, .Values = {"gold", "silver"}, .Closed = true},
  };
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i], want[i]) << fields[i].Name;
    EXPECT_TRUE(fields[i].Scheme.empty());
    EXPECT_TRUE(fields[i].NamePart.empty());
  }
  EXPECT_EQ(r.FieldsOf("order")[0].LengthUnit.Text(), "characters");
}

TEST(Recipe, UnknownEntityGivesEmptyListsEverywhere) {
  const Recipe r = shop();
  // "Customer" differs from a known name only in case, which shows that lookups match exactly.
  for (std::string_view name : {"nobody", "", "Customer"}) {
    EXPECT_TRUE(r.FieldsOf(name).empty()) << name;
    EXPECT_TRUE(r.ParentsOf(name).empty()) << name;
    EXPECT_TRUE(r.PrimaryKeyOf(name).empty()) << name;
    EXPECT_TRUE(r.RulesOf(name).empty()) << name;
    EXPECT_EQ(r.Entity(name), nullptr) << name;
  }
  EXPECT_TRUE(Recipe().EntityNames().empty());
}

TEST(Recipe, AnswersTheSameAsValueAndThroughItsView) {
  const Recipe r = shop();
  // Calls through the base reference reach the overrides by virtual dispatch, while copy is a
  // whole Recipe with entities of its own.
  const SchemaView& view = r;
  const Recipe copy = r;
  // The duplicate stays in the list of names, although a lookup by name reaches only the first.
  const std::vector<std::string> names = {"customer", "order", "customer"};
  EXPECT_EQ(view.EntityNames(), names);
  EXPECT_EQ(copy.EntityNames(), names);
  EXPECT_EQ(view.FieldsOf("customer"), r.FieldsOf("customer"));
  EXPECT_EQ(view.PrimaryKeyOf("customer"), std::vector<std::string>{"id"});
  const std::vector<ParentInfo> parents = {{"customer", 1, 3}};
  EXPECT_EQ(view.ParentsOf("order"), parents);
  const std::vector<Rule> rules = {{"email", RuleKind::kDerivedFrom, {"id"}}};
  EXPECT_EQ(copy.RulesOf("customer"), rules);
}

TEST(Recipe, EntityAndFieldFindTheFirstOfTheirName) {
  Recipe r = shop();
  ASSERT_NE(r.Entity("customer"), nullptr);
  EXPECT_EQ(r.Entity("customer")->Count, 10);  // not the later duplicate
  // The pointer leads into Entities, so the write must show at index 1.
  r.Entity("order")->Count = 7;                // the recipe reader fills entities in place
  EXPECT_EQ(r.Entities[1].Count, 7);

  Entity e{.Name = "e", .Fields = {{.Name = "a", .Type = recipe::ReadType("first")}, {.Name = "b"}, {.Name = "a"}}};
  ASSERT_NE(e.Field("a"), nullptr);
  // Only the first "a" has a type, so the type tells which of the two was found.
  EXPECT_EQ(Text(e.Field("a")->Type), "first");
  EXPECT_EQ(e.Field("c"), nullptr);
  EXPECT_EQ(e.FieldNames(), (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_TRUE(Entity{}.FieldNames().empty());
}

TEST(Entity, ParentColumnCollisionReportsTheFirstParentInDeclaredOrder) {
  // The second and third cases have the same fields and swap the parents. The answer changes with
  // them, so parent order decides and field order does not.
  struct Case {
    std::vector<std::string> fields;
    std::vector<std::string> parents;
    std::optional<std::string> collision;
  } cases[] = {
      {{"id", "customer"}, {"customer"}, "customer"},
      {{"shop", "customer"}, {"customer", "shop"}, "customer"},
      {{"shop", "customer"}, {"shop", "customer"}, "shop"},
      {{"id", "shop"}, {"customer", "shop"}, "shop"},
      {{"id"}, {"customer"}, std::nullopt},
      {{"customer"}, {}, std::nullopt},
      {{"Customer"}, {"customer"}, std::nullopt},  // names match exactly
  };
  for (const Case& c : cases) {
    Entity e{.Name = "order"};
    for (const std::string& f : c.fields) e.Fields.push_back({.Name = f});
    for (const std::string& p : c.parents) e.Parents.push_back({.Entity = p, .Min = 0, .Max = 1});
    EXPECT_EQ(e.ParentColumnCollision(), c.collision);
  }
}

TEST(Field, BoundedAndUnit) {
  // One bound alone is enough, and a bound of "0" counts because Bounded looks for empty text, not
  // for a zero value.
  struct Case {
    Field field;
    bool bounded;
    std::string unit;
  } cases[] = {
      {{}, false, "characters"},
      {{.MinValue = "0"}, true, "characters"},
      {{.LengthUnit = kBytes, .MaxValue = "-1.5"}, true, "bytes"},
      {{.LengthUnit = kGraphemes, .MinValue = "1", .MaxValue = "2"}, true, "graphemes"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.field.Bounded(), c.bounded);
    EXPECT_EQ(c.field.Unit().Text(), c.unit);
  }
}

TEST(Field, ValuesTellAnAbsentListFromAnEmptyOne) {
  const Field absent{.Name = "a"};
  const Field empty{.Name = "a", .Values = std::vector<std::string>{}};
  EXPECT_FALSE(absent.Values.has_value());
  EXPECT_TRUE(empty.Values.has_value());
  // Equality compares the optionals, and one without a value differs from one that holds an empty
  // vector.
  EXPECT_NE(absent, empty);
}

TEST(Policy, AsksOnlyWithLayers) {
  EXPECT_FALSE(Policy{}.Asks());
  // A share of rows and a PerRow choice order no damage while no layer is named.
  EXPECT_FALSE((Policy{.Rows = "5%", .PerRow = PerRow::kAny}.Asks()));
  EXPECT_TRUE(Policy{.Layers = {"L2"}}.Asks());
}

TEST(RuleKind, TextFormsRoundTrip) {
  EXPECT_EQ(String(RuleKind::kMatches), "matches");
  EXPECT_EQ(String(RuleKind::kDerivedFrom), "derived_from");
  EXPECT_EQ(ParseRuleKind("matches"), RuleKind::kMatches);
  EXPECT_EQ(ParseRuleKind("derived_from"), RuleKind::kDerivedFrom);
  // A hyphen in place of the underscore is already another word.
  EXPECT_EQ(ParseRuleKind("derived-from"), std::nullopt);
  EXPECT_EQ(ParseRuleKind(""), std::nullopt);
}

TEST(PerRow, TextFormsRoundTrip) {
  EXPECT_EQ(Text(PerRow::kExactlyOne), "exactly_one");
  EXPECT_EQ(Text(PerRow::kAny), "any");
  EXPECT_EQ(PerRowChoices().size(), 2U);
  // value() throws when a word does not parse, so a listed word that cannot be read back fails the
  // test.
  for (const std::string_view word : PerRowChoices()) EXPECT_EQ(Text(ParsePerRow(word).value()), word);
  EXPECT_EQ(ParsePerRow("all"), std::nullopt);
  EXPECT_EQ(ParsePerRow("Any"), std::nullopt);
  EXPECT_EQ(ParsePerRow(""), std::nullopt);
}

}  // namespace
}  // namespace rvane::recipe
