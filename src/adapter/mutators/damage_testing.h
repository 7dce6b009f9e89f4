#pragma once
// Test support for the mutator tests: a mutator run on one value with the built-in catalog's
// defaults for its entry (and any settings a case puts after them), an outcome put into one
// line that a table of cases can state exactly, and the loop over such a table. Only the
// tests include it.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "adapter/catalogyaml/load.h"
#include "domain/catalog/catalog.h"
#include "domain/mutator/mutator.h"
#include "domain/recipe/schema_view.h"
#include "domain/seed/source.h"

namespace rvane::mutators::testkit {

inline const catalog::Catalog& builtInCatalog() {
  static const catalog::Catalog described = [] {
    auto loaded = catalogyaml::Load();
    EXPECT_TRUE(loaded.ok());
    return loaded.ok() ? *loaded : catalog::Catalog();
  }();
  return described;
}

// A setting put after the entry's defaults, so that it replaces the default of its name.
inline catalog::Parameter Set(std::string name, catalog::Scalar value) {
  return {.Name = std::move(name), .Description = {}, .Default = std::move(value)};
}

// "damaged: " and the value, or "skipped: " or "unfit: " and the reason.
inline std::string Said(const mutator::Outcome& outcome) {
  if (outcome.Applied()) return "damaged: " + outcome.Value();
  return (outcome.ValueUnfit() ? "unfit: " : "skipped: ") + outcome.Reason();
}

// The mutator's outcome for value in the column, with the entry's catalog defaults followed by
// the settings given.
inline mutator::Outcome Apply(const mutator::Mutator& m, std::string_view value, const recipe::FieldInfo& field = {},
                            const std::vector<catalog::Parameter>& settings = {}) {
  std::vector<catalog::Parameter> params;
  if (const catalog::Entry* entry = builtInCatalog().Lookup(m.ID())) params = entry->Parameters;
  else ADD_FAILURE() << m.ID() << " is not in the catalog";
  params.insert(params.end(), settings.begin(), settings.end());
  static const seed::Source source("mutators");
  const mutator::Target target{.Value = value,
                               .Field = field,
                               .At = {.Entity = "customer", .Row = 0, .Field = field.Name, .Purpose = "corrupt"},
                               .Source = source,
                               .Provider = nullptr,
                               .Params = mutator::Parameters(params)};
  return m.Damage(target);
}

// One value put to a mutator, and its outcome as Said puts it.
struct Case {
  std::string value;
  std::vector<catalog::Parameter> settings;
  std::string want;
  recipe::FieldInfo field = {.Name = "note", .Type = "string"};
};

// Every case through the mutator; an outcome that is not applied carries no value, an
// applied one no reason.
inline void Check(const mutator::Mutator& m, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const mutator::Outcome got = Apply(m, c.value, c.field, c.settings);
    EXPECT_EQ(Said(got), c.want) << m.ID() << " on " << ::testing::PrintToString(c.value);
    if (got.Applied()) {
      EXPECT_FALSE(got.ValueUnfit());
      EXPECT_TRUE(got.Reason().empty());
    } else {
      EXPECT_TRUE(got.Value().empty());
    }
  }
}

}  // namespace rvane::mutators::testkit
