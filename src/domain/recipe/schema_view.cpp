/*
 * Answers what follows from a column's settings: its length unit, what it carries and whether a
 * value fits.
 */
#include "domain/recipe/schema_view.h"

namespace rvane::recipe {

recipe::LengthUnit FieldInfo::Unit() const {
  if (LengthUnit.Empty()) return recipe::LengthUnit(kCharacters);
  return LengthUnit;
}

Carried FieldInfo::Holds() const {
  // An explicit Carries wins over the type, so a date column marked kGender answers kGender.
  if (Carries != Carried::kNothing) return Carries;
  switch (Type.Kind) {
    case FieldType::kDate:
    case FieldType::kDatetime:
      return Carried::kDate;
    case FieldType::kNone:
    case FieldType::kInteger:
    case FieldType::kDecimal:
    case FieldType::kUuid:
    case FieldType::kIdentifier:
    case FieldType::kString:
    case FieldType::kEmail:
    case FieldType::kPostalCode:
    case FieldType::kUnread:
      return Carried::kNothing;
  }
  return Carried::kNothing;  // not reached: every enumerator is answered above
}

bool FieldInfo::Fits(std::string_view value) const {
  // Without a maximum the value is not counted at all; one of exactly MaxLength units still fits.
  return !HasMaxLength || Unit().Count(value) <= MaxLength;
}

}  // namespace rvane::recipe
