#include "domain/recipe/schema_view.h"

namespace rvane::recipe {

recipe::LengthUnit FieldInfo::Unit() const {
  if (LengthUnit.Empty()) return recipe::LengthUnit(kCharacters);
  return LengthUnit;
}

bool FieldInfo::Fits(std::string_view value) const {
  return !HasMaxLength || Unit().Count(value) <= MaxLength;
}

}  // namespace rvane::recipe
