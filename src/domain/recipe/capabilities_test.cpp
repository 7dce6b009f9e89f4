/*
 * Checks the capability names derived from single columns and from whole views. Column cases
 * compare one FieldInfo with the exact list expected. View cases run the same function over a
 * hand-filled FakeView and over a Recipe, which shows that it needs nothing beyond the SchemaView
 * interface.
 */
#include "domain/recipe/capabilities.h"

#include <gtest/gtest.h>

#include <map>

#include "domain/recipe/recipe.h"

namespace rvane::recipe {
namespace {

namespace c = capability;
using Names = std::vector<c::Name>;

TEST(CapabilitiesOfField, NamesWhatTheColumnDeclares) {
  struct Case {
    // Each case but the first and last sets one thing, so a wrong name points at one condition;
    // the last sets them together and also fixes the order of the list.
    FieldInfo field;
    Names want;  // byte order
  } cases[] = {
      {{}, {}},
      {{.Type = recipe::ReadType("text")}, {c::kSchemaFieldType}},
      {{.HasMaxLength = true}, {c::kSchemaMaxLength}},
      {{.MaxLength = 5}, {}},  // a length without the flag is no declared maximum
      {{.Values = {"a"}}, {c::kSchemaEnumValues}},
      {{.Required = true}, {c::kSchemaRequiredFields}},
      {{.Unique = true}, {c::kKeyUnique}},
      {{.NamePart = "given"}, {c::kSchemaPersonName}},
      {{.NamePart = "surname"}, {c::kSchemaPersonName, c::kSchemaSurname}},
      {{.NamePart = "full"}, {c::kSchemaPersonName, c::kSchemaSurname}},
      {{.NamePart = "nickname"}, {c::kSchemaPersonName}},
      {{.Scheme = "PL.pesel"}, {}},  // schemes bring their own through the value source
      {{.Type = recipe::ReadType("text"),
        .Unique = true,
        .Required = true,
        .HasMaxLength = true,
        .Values = {"x"},
        .NamePart = "full"},
       {c::kKeyUnique, c::kSchemaEnumValues, c::kSchemaFieldType, c::kSchemaMaxLength,
        c::kSchemaPersonName, c::kSchemaRequiredFields, c::kSchemaSurname}},
  };
  for (const Case& k : cases) {
    const Names got = CapabilitiesOfField(k.field);
    // The name part labels a failure, so it is blank for the cases that set none.
    EXPECT_EQ(got, k.want) << k.field.NamePart;
  }
}

// A view of another origin than a recipe, as the value source and schema inference give.
class FakeView final : public SchemaView {
 public:
  // Only tables listed here are visited by CapabilitiesOf; an entry in the maps below under
  // another name has no effect.
  std::vector<std::string> names;
  std::map<std::string, std::vector<FieldInfo>> fields;
  std::map<std::string, std::vector<ParentInfo>> parents;
  std::map<std::string, std::vector<std::string>> keys;
  std::map<std::string, std::vector<Rule>> rules;

  std::vector<std::string> EntityNames() const override { return names; }
  std::vector<FieldInfo> FieldsOf(std::string_view e) const override { return get(fields, e); }
  std::vector<ParentInfo> ParentsOf(std::string_view e) const override { return get(parents, e); }
  std::vector<std::string> PrimaryKeyOf(std::string_view e) const override { return get(keys, e); }
  std::vector<Rule> RulesOf(std::string_view e) const override { return get(rules, e); }

 private:
  template <typename T>
  static std::vector<T> get(const std::map<std::string, std::vector<T>>& m, std::string_view e) {
    // The map's default ordering takes only its key type, hence the string built from the view.
    const auto it = m.find(std::string(e));
    // A table without an entry reads as having none of the thing asked for, so a test fills in
    // only what it needs.
    return it == m.end() ? std::vector<T>{} : it->second;
  }
};

TEST(CapabilitiesOf, GathersTablesAndColumnsWithoutDuplicates) {
  FakeView view;
  view.names = {"person", "address"};
  // Two unique columns in one table, yet key.unique is expected once in the list below.
  view.fields["person"] = {{.Name = "first", .NamePart = "given"},
                           {.Name = "id", .Unique = true},
                           {.Name = "code", .Unique = true}};
  view.fields["address"] = {{.Name = "street", .Required = true}};
  view.parents["address"] = {{"person", 1, 1}};
  view.keys["person"] = {"id"};
  const Names want = {c::kKeyPrimary, c::kKeyUnique, c::kRelationForeignKey, c::kSchemaPersonName,
                      c::kSchemaRequiredFields};
  EXPECT_EQ(CapabilitiesOf(view), want);

  // Added after the exact comparison above, which had to hold without a rule; now the
  // field-relations name must appear as well.
  view.rules["address"] = {{.Field = "street", .Kind = RuleKind::kMatches, .With = {"city"}}};
  EXPECT_TRUE(c::NewSet(CapabilitiesOf(view)).Has(c::kSchemaFieldRelations));
  EXPECT_TRUE(CapabilitiesOf(FakeView{}).empty());
}

TEST(CapabilitiesOf, ReadsARecipe) {
  Recipe r;
  // "int" is not a word ReadType knows, so the type is kUnread and still offers the field-type
  // name. Table "b" has a parent and no columns, which gives the foreign-key name alone.
  r.Entities = {{.Name = "a", .Fields = {{.Name = "x", .Type = recipe::ReadType("int"), .HasMaxLength = true}}},
                {.Name = "b", .Parents = {{.Entity = "a", .Min = 0, .Max = 2}}}};
  const Names want = {c::kRelationForeignKey, c::kSchemaFieldType, c::kSchemaMaxLength};
  EXPECT_EQ(CapabilitiesOf(r), want);
}

}  // namespace
}  // namespace rvane::recipe
