#pragma once
// For the SQL writer's tests and database loads: value sources that answer every question as
// the fake does but shape fields their own way, so that CREATE TABLE types columns as a recipe's
// value source would.

#include <string>
#include <string_view>

#include "app/generate/fake_values.h"
#include "app/generate/values.h"

namespace rvane::format::testing {

// Every question but ShapeOf goes to a fake value source.
class ShapingValues : public generate::Values {
 public:
  fault::Status Accepts(const generate::ValueSpec& r, std::string_view v) const override {
    return fake_.Accepts(r, v);
  }
  fault::Status CanProduce(std::string_view g, std::string_view l) const override {
    return fake_.CanProduce(g, l);
  }
  std::optional<generate::Domain> DomainOf(const generate::ValueSpec& r) const override {
    return fake_.DomainOf(r);
  }
  bool Known(std::string_view g) const override { return fake_.Known(g); }
  std::vector<std::string> Names() const override { return fake_.Names(); }
  fault::Status ProduceInto(const generate::ValueSpec& r, std::string& out,
                            provider::Origin& from) const override {
    return fake_.ProduceInto(r, out, from);
  }
  bool ProducesType(const recipe::DeclaredType& t) const override { return fake_.ProducesType(t); }
  std::optional<std::string> RoleOf(std::string_view g) const override { return fake_.RoleOf(g); }
  std::vector<std::string> RolesRead(std::string_view g) const override {
    return fake_.RolesRead(g);
  }
  fault::Status TypeFits(const generate::ValueSpec& r) const override { return fake_.TypeFits(r); }
  std::optional<recipe::FieldType> TypeOf(std::string_view g) const override { return fake_.TypeOf(g); }

 private:
  generate::FakeValues fake_;
};

// Shapes a field by its declared type ("integer", "bigint", "decimal", "date", "uuid"; anything
// else is text).
class TypedValues final : public ShapingValues {
 public:
  generate::Shape ShapeOf(const generate::ValueSpec& r) const override {
    using generate::ShapeKind;
    if (recipe::Text(r.Type) == "integer") return {ShapeKind::kInteger, 9, 0};
    if (recipe::Text(r.Type) == "bigint") return {ShapeKind::kInteger, 18, 0};
    if (recipe::Text(r.Type) == "decimal") return {ShapeKind::kDecimal, 8, 2};
    if (recipe::Text(r.Type) == "date") return {ShapeKind::kDate, 0, 0};
    if (recipe::Text(r.Type) == "uuid") return {ShapeKind::kUuid, 0, 0};
    return {};
  }
};

}  // namespace rvane::format::testing
