#include "domain/recipe/schema_view.h"

namespace rvane::recipe {

recipe::LengthUnit FieldInfo::Unit() const {
  if (LengthUnit.Empty()) return recipe::LengthUnit(kCharacters);
  return LengthUnit;
}

Carried FieldInfo::Holds() const {
  if (Carries != Carried::kNothing) return Carries;
  return Type == "date" || Type == "datetime" ? Carried::kDate : Carried::kNothing;
}

bool FieldInfo::Fits(std::string_view value) const {
  return !HasMaxLength || Unit().Count(value) <= MaxLength;
}

}  // namespace rvane::recipe
