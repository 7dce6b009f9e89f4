/*
 * Answers questions about a decoded recipe by scanning its vectors in declared order. The
 * per-table schema methods find their table through Entity and return fresh copies, or an empty
 * list when the name is unknown. The pointers from Entity and Field instead lead into the vectors,
 * so adding or removing elements can leave them dangling.
 */
#include "domain/recipe/recipe.h"

#include <algorithm>
#include <utility>

namespace rvane::recipe {

recipe::LengthUnit Field::Unit() const {
  if (LengthUnit.Empty()) return recipe::LengthUnit(kCharacters);
  return LengthUnit;
}

const recipe::Field* Entity::Field(std::string_view name) const {
  const auto it = std::find_if(Fields.begin(), Fields.end(),
                               [&](const recipe::Field& f) { return f.Name == name; });
  return it == Fields.end() ? nullptr : &*it;
}

recipe::Field* Entity::Field(std::string_view name) {
  // std::as_const picks the const overload; without it this method would call itself without end.
  // Casting const away is allowed because this object is not const here.
  return const_cast<recipe::Field*>(std::as_const(*this).Field(name));
}

std::vector<std::string> Entity::FieldNames() const {
  std::vector<std::string> names;
  names.reserve(Fields.size());
  for (const recipe::Field& f : Fields) names.push_back(f.Name);
  return names;
}

std::optional<std::string> Entity::ParentColumnCollision() const {
  for (const Parent& parent : Parents) {
    // The loop runs over parents, so fields shop, customer with parents customer, shop give
    // customer.
    if (Field(parent.Entity) != nullptr) return parent.Entity;
  }
  return std::nullopt;
}

const recipe::Entity* Recipe::Entity(std::string_view name) const {
  const auto it = std::find_if(Entities.begin(), Entities.end(),
                               [&](const recipe::Entity& e) { return e.Name == name; });
  return it == Entities.end() ? nullptr : &*it;
}

recipe::Entity* Recipe::Entity(std::string_view name) {
  return const_cast<recipe::Entity*>(std::as_const(*this).Entity(name));
}

std::vector<std::string> Recipe::EntityNames() const {
  std::vector<std::string> names;
  names.reserve(Entities.size());
  for (const recipe::Entity& e : Entities) names.push_back(e.Name);
  return names;
}

std::vector<FieldInfo> Recipe::FieldsOf(std::string_view entity) const {
  const recipe::Entity* e = Entity(entity);
  if (e == nullptr) return {};
  std::vector<FieldInfo> infos;
  infos.reserve(e->Fields.size());
  for (const recipe::Field& f : e->Fields) {
    // An absent list and a present but empty one both come out as empty Values, so the view no
    // longer tells them apart. Neither makes the column closed; only a list with entries or an
    // identifier type does.
    infos.push_back(FieldInfo{
        .Name = f.Name,
        .Type = f.Type,
        .Unique = f.Unique,
        .Required = f.Required,
        .MaxLength = f.MaxLength,
        .HasMaxLength = f.HasMaxLength,
        .LengthUnit = f.Unit(),
        .Values = f.Values.value_or(std::vector<std::string>{}),
        .Scheme = {},
        .NamePart = {},
        .Closed = (f.Values && !f.Values->empty()) || f.Type.Kind == FieldType::kIdentifier,
    });
  }
  return infos;
}

std::vector<ParentInfo> Recipe::ParentsOf(std::string_view entity) const {
  const recipe::Entity* e = Entity(entity);
  if (e == nullptr) return {};
  std::vector<ParentInfo> parents;
  parents.reserve(e->Parents.size());
  for (const Parent& p : e->Parents) parents.push_back({p.Entity, p.Min, p.Max});
  return parents;
}

std::vector<std::string> Recipe::PrimaryKeyOf(std::string_view entity) const {
  const recipe::Entity* e = Entity(entity);
  return e == nullptr ? std::vector<std::string>{} : e->PrimaryKey;
}

std::vector<Rule> Recipe::RulesOf(std::string_view entity) const {
  const recipe::Entity* e = Entity(entity);
  return e == nullptr ? std::vector<Rule>{} : e->Consistency;
}

}  // namespace rvane::recipe
