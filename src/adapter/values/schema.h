#pragma once
// A recipe and a view of one seen through the value source's generators: what the generators of
// its fields bring (capabilities), and the recipe's schema with each field's type, scheme and
// name part filled in from its generator.

#include <string_view>
#include <vector>

#include "adapter/values/maker.h"
#include "domain/capability/name.h"
#include "domain/recipe/recipe.h"
#include "domain/recipe/schema_view.h"

namespace rvane::values {

// What the generators of a recipe's fields bring: each scheme's capabilities, and
// corpus.names-international for a word-list generator. Each name once, in no set order.
std::vector<capability::Name> CapabilitiesOf(const recipe::Recipe& recipe, const Maker& maker);
// The capabilities of the schemes a view's fields name.
std::vector<capability::Name> CapabilitiesOfView(const recipe::SchemaView& view,
                                                 const Maker& maker);

// A recipe seen through the generators: field types, schemes and name parts filled in from the
// generator of each field (or the filler of its type), and the rules as generation applies
// them. It holds its own copy of the recipe.
class Schema final : public recipe::SchemaView {
 public:
  Schema(recipe::Recipe recipe, Maker maker);

  std::vector<std::string> EntityNames() const override;
  std::vector<recipe::FieldInfo> FieldsOf(std::string_view entity) const override;
  std::vector<recipe::ParentInfo> ParentsOf(std::string_view entity) const override;
  std::vector<std::string> PrimaryKeyOf(std::string_view entity) const override;
  std::vector<recipe::Rule> RulesOf(std::string_view entity) const override;

 private:
  recipe::Recipe rec_;
  Maker maker_;
};

Schema SchemaOf(const recipe::Recipe& recipe, const Maker& maker);

}  // namespace rvane::values
