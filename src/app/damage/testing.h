#pragma once
// What the damage engine's tests share: a schema view written as plain tables, the built-in
// catalog, and a catalog of a few entries made for one test.

#include <string>
#include <string_view>
#include <vector>

#include "domain/catalog/catalog.h"
#include "domain/recipe/schema_view.h"
#include "testkit/catalog.h"

namespace rvane::damage::testing {

struct Table {
  std::string Entity;
  std::vector<recipe::FieldInfo> Fields;
  std::vector<std::string> Key{};
  std::vector<recipe::Rule> Rules{};
  std::vector<recipe::ParentInfo> Parents{};
};

class View final : public recipe::SchemaView {
 public:
  explicit View(std::vector<Table> tables) : tables_(std::move(tables)) {}

  std::vector<std::string> EntityNames() const override {
    std::vector<std::string> out;
    for (const Table& t : tables_) out.push_back(t.Entity);
    return out;
  }
  std::vector<recipe::FieldInfo> FieldsOf(std::string_view entity) const override {
    const Table* t = find(entity);
    return t != nullptr ? t->Fields : std::vector<recipe::FieldInfo>{};
  }
  std::vector<recipe::ParentInfo> ParentsOf(std::string_view entity) const override {
    const Table* t = find(entity);
    return t != nullptr ? t->Parents : std::vector<recipe::ParentInfo>{};
  }
  std::vector<std::string> PrimaryKeyOf(std::string_view entity) const override {
    const Table* t = find(entity);
    return t != nullptr ? t->Key : std::vector<std::string>{};
  }
  std::vector<recipe::Rule> RulesOf(std::string_view entity) const override {
    const Table* t = find(entity);
    return t != nullptr ? t->Rules : std::vector<recipe::Rule>{};
  }

 private:
  const Table* find(std::string_view entity) const {
    for (const Table& t : tables_)
      if (t.Entity == entity) return &t;
    return nullptr;
  }
  std::vector<Table> tables_;
};

inline recipe::FieldInfo Field(std::string name, std::string type, std::string scheme = {}) {
  recipe::FieldInfo f;
  f.Name = std::move(name);
  f.Type = recipe::ReadType(type);
  f.Scheme = std::move(scheme);
  return f;
}

using rvane::testkit::BuiltIn;

// An entry that applies to strings of any format and scheme, with a summary and an example, so
// that a catalog of such entries passes the catalog's own checks.
inline catalog::Entry Entry(std::string id, catalog::Expectation expectation = catalog::Expectation::kRejection,
                            std::vector<std::string> types = {"string"}) {
  catalog::Entry e;
  e.Layer = id.substr(0, id.find('.'));
  e.ID = std::move(id);
  e.Summary = "A damage made for a test.";
  e.AppliesTo = {catalog::ReadCovered(types), catalog::ReadCovered({"any"}), catalog::ReadCovered({"any"})};
  e.Expectation = expectation;
  e.Confidence = catalog::Confidence::kHard;
  e.Reversible = true;
  e.Example = {"before", "after", ""};
  return e;
}

inline catalog::Catalog Made(std::vector<catalog::Entry> entries) {
  return catalog::New("0.1", "draft", std::move(entries)).first;
}

}  // namespace rvane::damage::testing
