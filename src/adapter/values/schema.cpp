/*
 * Collects the capability names a recipe or a schema view calls for, and describes a recipe's
 * fields by laying what their generators make over what the recipe declares. Both collectors
 * gather into a set, so names come back sorted and without repeats. Schema keeps its own recipe
 * and Maker: names, parents and keys come from the recipe alone, while fields and rules also
 * consult the Maker.
 */
#include "adapter/values/schema.h"

#include <algorithm>
#include <set>

#include "adapter/values/registry.h"
#include "app/generate/rules.h"

namespace rvane::values {
namespace {

// Every scheme's and word-list family's capabilities, each name once.
void addOf(const generate::Resolution& row, std::set<capability::Name>& into) {
  // The scheme wins over the list; a row with neither, such as email or currency, adds nothing.
  if (row.behind != nullptr) {
    for (capability::Name& name : row.behind->Capabilities()) into.insert(std::move(name));
  } else if (!row.list.empty()) {
    into.insert(capability::Name(capability::kCorpusNamesInternational));
  }
}

}  // namespace

std::vector<capability::Name> CapabilitiesOf(const recipe::Recipe& recipe, const Maker&) {
  std::set<capability::Name> names;
  for (const recipe::Entity& entity : recipe.Entities) {
    for (const recipe::Field& field : entity.Fields) {
      // Only a generator written in the recipe counts here; no filler is looked up for a bare
      // field.
      if (field.Generator.empty()) continue;
      if (const generate::Resolution* row = Find(field.Generator)) addOf(*row, names);
    }
  }
  return {names.begin(), names.end()};
}

std::vector<capability::Name> CapabilitiesOfView(const recipe::SchemaView& view,
                                                 const Maker& maker) {
  std::set<capability::Name> names;
  for (const std::string& entity : view.EntityNames()) {
    for (const recipe::FieldInfo& field : view.FieldsOf(entity)) {
      if (field.Scheme.empty()) continue;
      if (const provider::Scheme* scheme = maker.SchemeNamed(field.Scheme)) {
        for (capability::Name& name : scheme->Capabilities()) names.insert(std::move(name));
      }
    }
  }
  return {names.begin(), names.end()};
}

Schema::Schema(recipe::Recipe recipe, Maker maker)
    : rec_(std::move(recipe)), maker_(std::move(maker)) {}

std::vector<std::string> Schema::EntityNames() const { return rec_.EntityNames(); }

std::vector<recipe::FieldInfo> Schema::FieldsOf(std::string_view entity) const {
  std::vector<recipe::FieldInfo> infos = rec_.FieldsOf(entity);
  const recipe::Entity* e = rec_.Entity(entity);
  // For an unknown entity the recipe's own answer stands, and e is not dereferenced.
  if (e == nullptr) return infos;
  for (recipe::FieldInfo& info : infos) {
    const recipe::Field* field = e->Field(info.Name);
    if (field == nullptr) continue;
    std::string generator = field->Generator;
    // A field without a generator is described by the Maker's filler for its declared type; with
    // no filler either, it stays as declared.
    if (generator.empty()) generator = maker_.FillerOf(field->Type.Kind).value_or("");
    if (generator.empty()) continue;
    if (auto type = maker_.TypeOf(generator)) info.Type = recipe::DeclaredType{*type, {}};
    if (auto scheme = maker_.SchemeOf(generator)) info.Scheme = std::move(*scheme);
    if (auto part = maker_.NamePartOf(generator)) info.NamePart = std::move(*part);
    // Must follow the type's replacement above: a pesel row is not marked closed, but its
    // kIdentifier type closes the field here.
    info.Closed = info.Closed || maker_.ClosedOf(generator) || info.Type.Kind == recipe::FieldType::kIdentifier;
    // The column an identifier's generator reads its gender from is the one it agrees with.
    if (maker_.RoleOf(generator) == std::optional<std::string>("gender")) info.Carries = recipe::Carried::kGender;
  }
  return infos;
}

std::vector<recipe::ParentInfo> Schema::ParentsOf(std::string_view entity) const {
  return rec_.ParentsOf(entity);
}

std::vector<std::string> Schema::PrimaryKeyOf(std::string_view entity) const {
  return rec_.PrimaryKeyOf(entity);
}

std::vector<recipe::Rule> Schema::RulesOf(std::string_view entity) const {
  const recipe::Entity* e = rec_.Entity(entity);
  if (e == nullptr) return {};
  return generate::Rules(*e, maker_);
}

Schema SchemaOf(const recipe::Recipe& recipe, const Maker& maker) { return Schema(recipe, maker); }

}  // namespace rvane::values
