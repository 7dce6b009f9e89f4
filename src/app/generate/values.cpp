#include "app/generate/values.h"

namespace rvane::generate {

std::optional<std::string_view> ValueSpec::Setting(std::string_view name) const {
  for (const recipe::Parameter& setting : Settings) {
    if (setting.Name == name) return std::string_view(setting.Value);
  }
  return std::nullopt;
}

ValueSpec FieldSpec(const recipe::Field& field) {
  ValueSpec request;
  request.Generator = field.Generator;
  request.Type = field.Type;
  request.At = seed::Coordinate{.Entity = {}, .Row = 0, .Field = field.Name, .Purpose = {}};
  request.MaxLength = field.MaxLength;
  request.HasMaxLength = field.HasMaxLength;
  request.Unit = field.Unit();
  if (field.Values) request.Values = *field.Values;
  request.MinValue = field.MinValue;
  request.MaxValue = field.MaxValue;
  request.Settings = field.Parameters;
  return request;
}

ValueSpec CheckSpec(std::string_view entity, const recipe::Field& field) {
  ValueSpec request = FieldSpec(field);
  request.At = seed::Coordinate{.Entity = entity, .Row = 0, .Field = field.Name, .Purpose = "value"};
  return request;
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
  return "";
}

}  // namespace rvane::generate
