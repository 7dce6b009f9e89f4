#pragma once
// The columns of one table as damage sees them: each column's FieldInfo with the facts of its
// table that decide where a damage may land (whether it is part of the primary key, what a
// consistency rule ties it to), and the check of one catalog entry against one column.
//
// A Columns is built once per table from a schema view and only read afterwards; the selector
// keeps one for each table it has seen, the damaging writer one for the table being written.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "domain/capability/name.h"
#include "domain/catalog/catalog.h"
#include "domain/recipe/schema_view.h"

namespace rvane::damage {

struct Column {
  recipe::FieldInfo Field{};
  bool Key = false;  // part of the table's primary key
  // Part of the key other tables point at: their rows name this one by it, so a damaged value
  // would reach every child row as well, unrecorded, and two alike would leave children unable
  // to say which row they belong to.
  bool Referenced = false;
  // A consistency rule ties the column to another column: any, one carrying a date (a birth
  // date beside a national identifier), one carrying a gender.
  bool Tied = false;
  bool TiedToDates = false;
  bool TiedToGenders = false;
  // A derived_from rule ties it to another column: its value is made from theirs, or theirs from
  // its, so other text in it leaves the row breaking the rule.
  bool Derived = false;
  capability::Set Offers{};  // what the column offers by its own FieldInfo
};

// The column a schema does not describe: no type, no scheme, nothing offered.
const Column& Undescribed();

class Columns {
 public:
  Columns() = default;
  Columns(const recipe::SchemaView& view, std::string_view entity);

  const std::string& Entity() const { return entity_; }
  // In schema order.
  const std::vector<Column>& All() const { return columns_; }
  // The column of that name; null when the table has none.
  const Column* Find(std::string_view name) const;

 private:
  // The place in columns_ of the first column of that name; columns_.size() when there is none.
  std::size_t placeOf(std::string_view name) const;

  std::string entity_;
  std::vector<Column> columns_;
  std::vector<std::size_t> byName_;  // places in columns_, sorted by name (first of a repeated name)
};

// Whether the entry requires the capability.
bool Needs(const catalog::Entry& entry, std::string_view capability);

// What the column lacks for the entry to land on it, each as the words that finish "a column
// ...": the column-scoped capabilities the entry requires and the column does not offer
// (sorted by name), then what the damage itself needs of the column beyond the catalog's
// names. Empty when the entry may land there.
//
// The needs beyond the catalog's names keep the manifest true. A damage that breaks the
// agreement between two columns (it requires bound columns) must land on a column a rule ties
// to the column it is to disagree with: one carrying a date for an encoded birth date, one
// carrying a gender for an encoded gender (FieldInfo::Holds, the same for a recipe's rule and
// an inferred relation); the run merely having some rule somewhere promises nothing. And a value that
// must be taken without question (a hard acceptance) must not land on a unique or key column,
// where a second row holding the same replacement would rightly be refused as a duplicate. No
// damage lands on a key other tables point at. Damage expected to be taken although it changes
// the value lands only on free text: a gender, a region or an identifier with an emoji added is
// one a careful application refuses. And no damage expected to be taken that writes other text
// lands on a column a derived_from rule ties to another (an e-mail and the names it is made
// from): the row would break the rule, and a careful application holding the rule refuses it. A
// "matches" rule agrees on what a value encodes (a date, a gender), which such damage leaves be.
std::vector<std::string> ColumnLacks(const catalog::Entry& entry, const Column& column);

// One thing a column lacks for an entry: the words that finish "a column ..." (Wanted), and what
// the column is instead, written to follow "which" (Is: "a derived_from rule ties to another
// column", "is not a column known to hold surnames"), so that a column passed over is said for
// what it is rather than for what it is not.
struct Lack {
  std::string Wanted;
  std::string Is;
};

// What ColumnLacks gives, each with what the column is instead, in the same order.
std::vector<Lack> LacksOf(const catalog::Entry& entry, const Column& column);

}  // namespace rvane::damage
