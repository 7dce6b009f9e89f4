#pragma once
// The one read-only view of a table schema, met alike by a recipe, by the value source's
// enriched view of a recipe and by the schema inferred from a CSV file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/recipe/field_type.h"
#include "domain/recipe/length_unit.h"
#include "domain/recipe/rule.h"

namespace rvane::recipe {

// What a column holds that an identifier tied to it by a consistency rule can encode: a date
// (a birth date beside a national identifier) or a gender. Damage that makes the two disagree
// needs a partner of its own kind.
enum class Carried {
  kNothing,
  kDate,
  kGender,
};

// A column as a schema view shows it.
struct FieldInfo {
  std::string Name{};
  recipe::DeclaredType Type{};
  bool Unique = false;
  bool Required = false;
  std::int64_t MaxLength = 0;
  bool HasMaxLength = false;
  recipe::LengthUnit LengthUnit{};
  std::vector<std::string> Values{};  // the allowed values; empty when the column has no list
  std::string Scheme{};               // identifier scheme such as "PL.pesel"; empty when none
  recipe::NamePart NamePart{};
  // The values come from a closed set (a list of values, a generator of codes or words such as
  // genders, regions, currencies or stock codes) or take one fixed shape (an identifier), so a
  // value with anything added or changed is one a careful application refuses.
  bool Closed = false;
  // What the column carries where its type does not say it: the gender of a gender
  // generator's column, or what inference found a column to carry for an identifier beside it.
  Carried Carries = Carried::kNothing;

  // Carries, or a date for a column of dates: what the column holds for an identifier a rule
  // ties to it.
  Carried Holds() const;
  // LengthUnit, or "characters" when it is empty.
  recipe::LengthUnit Unit() const;
  // True when the column has no maximum length or value is at most MaxLength units long.
  bool Fits(std::string_view value) const;

  friend bool operator==(const FieldInfo&, const FieldInfo&) = default;
};

// A table this one belongs to, and how many of this table's rows one parent row has.
struct ParentInfo {
  std::string Entity{};
  std::int64_t Min = 0;
  std::int64_t Max = 0;

  friend bool operator==(const ParentInfo&, const ParentInfo&) = default;
};

// Every operation answers an empty list for a table the view does not know.
class SchemaView {
 public:
  virtual ~SchemaView() = default;

  // The table names, in declared order.
  virtual std::vector<std::string> EntityNames() const = 0;
  // The columns of the table, in order.
  virtual std::vector<FieldInfo> FieldsOf(std::string_view entity) const = 0;
  virtual std::vector<ParentInfo> ParentsOf(std::string_view entity) const = 0;
  // The table's primary-key field names.
  virtual std::vector<std::string> PrimaryKeyOf(std::string_view entity) const = 0;
  // The table's consistency rules.
  virtual std::vector<Rule> RulesOf(std::string_view entity) const = 0;

 protected:
  // Views are values (a recipe is copied freely); only a whole view is copied, never a slice.
  SchemaView() = default;
  SchemaView(const SchemaView&) = default;
  SchemaView(SchemaView&&) = default;
  SchemaView& operator=(const SchemaView&) = default;
  SchemaView& operator=(SchemaView&&) = default;
};

}  // namespace rvane::recipe
