#pragma once
// The recipe as the rest of the system sees it once the reader has decoded and checked it:
// plain records, changed afterwards only by the command-line overrides, then only read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/dataset/vocabulary.h"
#include "domain/recipe/field_type.h"
#include "domain/recipe/length_unit.h"
#include "domain/recipe/per_row.h"
#include "domain/recipe/problem.h"
#include "domain/recipe/rule.h"
#include "domain/recipe/schema_view.h"

namespace rvane::recipe {

// What a recipe that names no seed, or no locale, runs with.
inline constexpr std::string_view kDefaultSeed = "0";
inline constexpr std::string_view kDefaultLocale = "en-US";

// One generator setting.
struct Parameter {
  std::string Name{};
  std::string Value{};

  friend bool operator==(const Parameter&, const Parameter&) = default;
};

struct Field {
  std::string Name{};        // the column name
  recipe::DeclaredType Type{};  // its declared type; may be none
  std::string Generator{};   // the value generator that fills it; may be empty
  std::string Expression{};  // may be empty
  bool Unique = false;
  bool Required = false;
  std::int64_t MaxLength = 0;
  bool HasMaxLength = false;
  recipe::LengthUnit LengthUnit{};  // what MaxLength counts in; empty means characters
  double EmptyShare = 0;            // percentage 0 to 100 of rows left empty
  bool HasEmptyShare = false;
  // The allowed values. Absent (nullopt) when the recipe has no values key; present, and
  // possibly empty, when it has one, even one whose list was refused: a present list means
  // the field has values for the recipe checks.
  std::optional<std::vector<std::string>> Values{};
  std::string MinValue{};  // decimal bound as written; may be empty
  std::string MaxValue{};  // decimal bound as written; may be empty
  std::vector<Parameter> Parameters{};

  // MinValue or MaxValue is not empty.
  bool Bounded() const { return !MinValue.empty() || !MaxValue.empty(); }
  // LengthUnit, or "characters" when it is empty.
  recipe::LengthUnit Unit() const;

  friend bool operator==(const Field&, const Field&) = default;
};

// A table this one belongs to, and how many of this table's rows one parent row has.
struct Parent {
  std::string Entity{};  // the parent table
  std::int64_t Min = 0;
  std::int64_t Max = 0;

  friend bool operator==(const Parent&, const Parent&) = default;
};

struct Entity {
  std::string Name{};
  std::int64_t Count = 0;  // the declared row count
  bool HasCount = false;
  std::vector<std::string> PrimaryKey{};  // field names; may be empty
  std::vector<recipe::Field> Fields{};    // in declared order
  std::vector<Rule> Consistency{};
  std::vector<Parent> Parents{};  // the tables this one belongs to

  // The first field of that name; null when there is none.
  const recipe::Field* Field(std::string_view name) const;
  recipe::Field* Field(std::string_view name);
  // The fields' names in order.
  std::vector<std::string> FieldNames() const;
  // The first parent table, in declared order, whose name is also one of this entity's field
  // names. A child row carries its relation in a column named after the parent table, so such
  // a field would need the same column; validation, planning and the writers refuse it.
  std::optional<std::string> ParentColumnCollision() const;

  friend bool operator==(const Entity&, const Entity&) = default;
};

struct Output {
  // The form and the database, none when neither the recipe nor the command line names one.
  std::optional<dataset::Form> Format{};
  std::string Dir{};
  bool FilePerEntity = false;
  bool FilePerEntityGiven = false;  // the recipe said so explicitly
  std::string Encoding{};
  std::string Delimiter{};
  std::optional<dataset::Dialect> Dialect{};
  // A dialect the command line named outside the set for a form that reads none, kept as typed
  // only so that the run can note that the form does not read it; empty otherwise.
  std::string DialectUnread{};
  bool CreateTables = false;

  // The form written: the one named, or CSV when none is.
  dataset::Form WrittenForm() const { return Format.value_or(dataset::Form::kCSV); }
  // Whether a dialect was named at all, one of the set or not.
  bool NamesDialect() const { return Dialect.has_value() || !DialectUnread.empty(); }

  friend bool operator==(const Output&, const Output&) = default;
};

// The damage policy.
struct Policy {
  std::vector<std::string> Layers{};  // layer names such as "L2"
  std::string Rows{};                 // the share of rows to damage as written, such as "5%"
  recipe::PerRow PerRow = recipe::PerRow::kExactlyOne;
  std::vector<std::string> ExcludeFields{};
  std::string OnlyWhen{};  // refused by the reader in this version

  // A policy without layers orders no damage.
  bool Asks() const { return !Layers.empty(); }

  friend bool operator==(const Policy&, const Policy&) = default;
};

// A recipe is its own schema view, so it can be handed over as a value or by reference and
// answers the same either way.
struct Recipe : SchemaView {
  std::string Version{};  // the recipe schema version the document declares
  std::string Seed{};     // the reader puts kDefaultSeed here when the recipe names none
  bool SeedGiven = false;
  std::string Locale{};  // the reader puts kDefaultLocale here when the recipe names none
  std::string Name{};
  std::string Tag{};
  std::vector<recipe::Entity> Entities{};  // in declared order
  recipe::Output Output{};
  recipe::Policy Policy{};
  std::vector<recipe::Unchecked> Unchecked{};  // what the reader could not check

  // The first entity of that name; null when there is none.
  const recipe::Entity* Entity(std::string_view name) const;
  recipe::Entity* Entity(std::string_view name);

  std::vector<std::string> EntityNames() const override;
  // For each field in declared order: the recipe's settings, the unit "characters" when none
  // is given, and Scheme and NamePart left empty (the value source's view fills them).
  std::vector<FieldInfo> FieldsOf(std::string_view entity) const override;
  std::vector<ParentInfo> ParentsOf(std::string_view entity) const override;
  std::vector<std::string> PrimaryKeyOf(std::string_view entity) const override;
  std::vector<Rule> RulesOf(std::string_view entity) const override;
};

}  // namespace rvane::recipe
