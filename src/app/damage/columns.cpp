#include "app/damage/columns.h"

#include <algorithm>

#include "domain/catalog/vocabulary.h"
#include "domain/recipe/capabilities.h"

namespace rvane::damage {

namespace {

// Damage the application is expected to take although it changes the value (an emoji added, a
// letter swapped for a look-alike): only where any text is good text. Rewriting the same text in
// another normalisation form keeps the value, and REV writes a value valid in its column's own
// kind, so neither is held to that.
bool takesAChangedValue(const catalog::Entry& entry) {
  if (!catalog::Taken(entry.Expectation)) return false;
  return !catalog::KeepsTheColumnsKind(entry.Layer) && !Needs(entry, capability::kUnicodeNormalization);
}

// Damage the application is expected to take that writes other text, in any kind: a name swapped
// for another name too. On a column a derived_from rule ties to another, the row would be left
// breaking the rule (an e-mail built from the name it no longer holds), which a careful
// application refuses as the recipe told it to; only the same text in another normalisation form
// leaves the rule as it was.
bool takesOtherText(const catalog::Entry& entry) {
  return catalog::Taken(entry.Expectation) && !Needs(entry, capability::kUnicodeNormalization);
}

}  // namespace

bool Needs(const catalog::Entry& entry, std::string_view capability) {
  return std::any_of(entry.Requires.begin(), entry.Requires.end(),
                     [&](const capability::Name& n) { return n.Text() == capability; });
}

const Column& Undescribed() {
  static const Column kNone;
  return kNone;
}

Columns::Columns(const recipe::SchemaView& view, std::string_view entity) : entity_(entity) {
  const auto find = [&](std::string_view name) -> Column* {
    const std::size_t at = placeOf(name);
    return at < columns_.size() ? &columns_[at] : nullptr;
  };
  for (recipe::FieldInfo& field : view.FieldsOf(entity)) {
    Column column;
    column.Offers = capability::NewSet(recipe::CapabilitiesOfField(field));
    column.Field = std::move(field);
    columns_.push_back(std::move(column));
  }
  byName_.resize(columns_.size());
  for (std::size_t i = 0; i < byName_.size(); ++i) byName_[i] = i;
  std::stable_sort(byName_.begin(), byName_.end(),
                   [&](std::size_t a, std::size_t b) { return columns_[a].Field.Name < columns_[b].Field.Name; });
  bool pointedAt = false;
  for (const std::string& other : view.EntityNames())
    for (const recipe::ParentInfo& parent : view.ParentsOf(other))
      if (parent.Entity == entity) pointedAt = true;
  for (const std::string& key : view.PrimaryKeyOf(entity))
    if (Column* column = find(key)) {
      column->Key = true;
      column->Referenced = pointedAt;
    }
  // A rule ties its subject to each of its partners, and each partner back to the subject.
  const auto tie = [&](std::string_view a, std::string_view b) {
    Column* from = find(a);
    const Column* to = find(b);
    if (from == nullptr || to == nullptr || from == to) return;
    from->Tied = true;
    if (to->Field.Holds() == recipe::Carried::kDate) from->TiedToDates = true;
    if (to->Field.Holds() == recipe::Carried::kGender) from->TiedToGenders = true;
  };
  for (const recipe::Rule& rule : view.RulesOf(entity)) {
    for (const std::string& with : rule.With) {
      tie(rule.Field, with);
      tie(with, rule.Field);
      if (rule.Kind != recipe::RuleKind::kDerivedFrom) continue;
      Column* subject = find(rule.Field);
      Column* partner = find(with);
      if (subject == nullptr || partner == nullptr || subject == partner) continue;
      subject->Derived = partner->Derived = true;
    }
  }
}

std::size_t Columns::placeOf(std::string_view name) const {
  const auto at = std::lower_bound(byName_.begin(), byName_.end(), name,
                                   [&](std::size_t i, std::string_view n) { return columns_[i].Field.Name < n; });
  if (at == byName_.end() || columns_[*at].Field.Name != name) return columns_.size();
  return *at;
}

const Column* Columns::Find(std::string_view name) const {
  const std::size_t at = placeOf(name);
  return at < columns_.size() ? &columns_[at] : nullptr;
}

std::vector<Lack> LacksOf(const catalog::Entry& entry, const Column& column) {
  std::vector<Lack> out;
  if (column.Referenced) out.push_back({"that no other table points at", "another table points at"});
  const std::vector<capability::Name> scoped = capability::FieldScoped(entry.Requires);
  if (!scoped.empty())
    for (const capability::Name& name : column.Offers.Missing(scoped))
      out.push_back({name.ColumnWords(), "is not a column " + name.ColumnWords()});
  if (Needs(entry, capability::kSchemaFieldRelations)) {
    if (Needs(entry, capability::kIdentifierEncodesDate)) {
      if (!column.TiedToDates)
        out.push_back({"tied by a consistency rule to a column of dates", "no consistency rule ties to a column of dates"});
    } else if (Needs(entry, capability::kIdentifierEncodesGender)) {
      if (!column.TiedToGenders)
        out.push_back(
            {"tied by a consistency rule to a column of genders", "no consistency rule ties to a column of genders"});
    } else if (!column.Tied) {
      out.push_back({"tied by a consistency rule to another column", "no consistency rule ties to another column"});
    }
  }
  if (entry.Expectation == catalog::Expectation::kAcceptance && entry.Confidence == catalog::Confidence::kHard &&
      (column.Field.Unique || column.Key))
    out.push_back({"that is neither unique nor part of the primary key", "is unique or part of the primary key"});
  if (column.Derived && takesOtherText(entry))
    out.push_back({"that no derived_from rule ties to another column", "a derived_from rule ties to another column"});
  if (column.Field.Closed && takesAChangedValue(entry))
    out.push_back({"of free text rather than of values from a closed set or of one fixed shape",
                   "holds values from a closed set or of one fixed shape rather than free text"});
  return out;
}

std::vector<std::string> ColumnLacks(const catalog::Entry& entry, const Column& column) {
  std::vector<std::string> out;
  for (Lack& lack : LacksOf(entry, column)) out.push_back(std::move(lack.Wanted));
  return out;
}

}  // namespace rvane::damage
