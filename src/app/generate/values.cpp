/*
 * Turns recipe fields into requests for the value source, and gives that source a Produce that
 * returns its own string. FieldSpec copies the field's data but only views its name; CheckSpec
 * starts from it and replaces the whole coordinate.
 */
#include "app/generate/values.h"

namespace rvane::generate {

std::optional<std::string_view> ValueSpec::Setting(std::string_view name) const {
  for (const recipe::Parameter& setting : Settings) {
    if (setting.Name == name) return std::string_view(setting.Value);
  }
  return std::nullopt;
}

fault::Result<std::string> Values::Produce(const ValueSpec& spec) const {
  std::string out;
  provider::Origin from;
  // The origin is dropped here, so a caller that needs it for a row's agreement must use
  // ProduceInto.
  if (fault::Status made = ProduceInto(spec, out, from); !made.ok()) return std::move(made).error();
  return out;
}

ValueSpec FieldSpec(const recipe::Field& field) {
  ValueSpec spec;
  spec.Generator = field.Generator;
  spec.Type = field.Type;
  spec.At = seed::Coordinate{.Entity = {}, .Row = 0, .Field = field.Name, .Purpose = {}};
  spec.MaxLength = field.MaxLength;
  spec.HasMaxLength = field.HasMaxLength;
  spec.Unit = field.Unit();
  // An absent list and an empty one both leave Values empty, so the request cannot tell them
  // apart.
  if (field.Values) spec.Values = *field.Values;
  spec.MinValue = field.MinValue;
  spec.MaxValue = field.MaxValue;
  spec.Settings = field.Parameters;
  return spec;
}

ValueSpec CheckSpec(std::string_view entity, const recipe::Field& field) {
  ValueSpec spec = FieldSpec(field);
  spec.At = seed::Coordinate{.Entity = entity, .Row = 0, .Field = field.Name, .Purpose = "value"};
  return spec;
}

std::string_view String(ShapeKind kind) {
  switch (kind) {
    case ShapeKind::kText:
      return "text";
    case ShapeKind::kInteger:
      return "integer";
    case ShapeKind::kDecimal:
      return "decimal";
    case ShapeKind::kDate:
      return "date";
    case ShapeKind::kUuid:
      return "uuid";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

}  // namespace rvane::generate
