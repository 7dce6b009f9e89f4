/*
 * Derives capability names from what a schema declares. Both public functions collect into one set
 * through addField, and the whole-view one adds table-level names on the way; the set drops
 * duplicates and fixes the order before it is copied to a vector.
 */
#include "domain/recipe/capabilities.h"

#include <set>

namespace rvane::recipe {

namespace {

void addField(const FieldInfo& field, std::set<capability::Name>& names) {
  namespace c = capability;
  // An unread type word such as "blob" is not kNone, so it counts as a declared type too.
  if (field.Type.Kind != FieldType::kNone) names.insert(c::kSchemaFieldType);
  if (field.HasMaxLength) names.insert(c::kSchemaMaxLength);
  if (!field.Values.empty()) names.insert(c::kSchemaEnumValues);
  if (field.Required) names.insert(c::kSchemaRequiredFields);
  if (field.Unique) names.insert(c::kKeyUnique);
  if (!field.NamePart.empty()) names.insert(c::kSchemaPersonName);
  // Added beside the person-name capability, never instead of it: "full" yields both, "given" only
  // the first.
  if (field.NamePart == kSurname || field.NamePart == kFull) names.insert(c::kSchemaSurname);
}

std::vector<capability::Name> listed(const std::set<capability::Name>& names) {
  return {names.begin(), names.end()};
}

}  // namespace

std::vector<capability::Name> CapabilitiesOfField(const FieldInfo& field) {
  std::set<capability::Name> names;
  addField(field, names);
  return listed(names);
}

std::vector<capability::Name> CapabilitiesOf(const SchemaView& view) {
  std::set<capability::Name> names;
  for (const std::string& entity : view.EntityNames()) {
    if (!view.PrimaryKeyOf(entity).empty()) names.insert(capability::kKeyPrimary);
    if (!view.ParentsOf(entity).empty()) names.insert(capability::kRelationForeignKey);
    if (!view.RulesOf(entity).empty()) names.insert(capability::kSchemaFieldRelations);
    for (const FieldInfo& field : view.FieldsOf(entity)) addField(field, names);
  }
  return listed(names);
}

}  // namespace rvane::recipe
