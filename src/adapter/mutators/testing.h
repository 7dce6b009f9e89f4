#pragma once
// What the tests of the mutators share: one Damage call on a cell, the outcome written as one
// line ("damaged: v", "skipped: why", "unfit: why") so that a table states it exactly, a
// scheme judged by lists for the cases no real scheme can reach, and a mutator run on one
// value with the built-in catalog's defaults for its entry (and any settings a case puts after
// them), with the loop over a table of such cases.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/catalog/catalog.h"
#include "domain/mutator/mutator.h"
#include "domain/provider/scheme.h"
#include "domain/recipe/schema_view.h"
#include "domain/seed/draws.h"
#include "testkit/catalog.h"

namespace rvane::mutators::testing {

inline const std::string kEntity = "people";
inline const std::string kField = "id";

// The outcome as one line: what a table of cases states.
inline std::string Described(const mutator::Outcome& o) {
  if (o.Applied()) return "damaged: " + o.Value();
  return (o.ValueUnfit() ? "unfit: " : "skipped: ") + o.Reason();
}

// The parameters of one catalog entry, as the engine gives them.
inline std::vector<catalog::Parameter> Text(std::string name, std::string value) {
  return {{std::move(name), "", std::move(value)}};
}
inline std::vector<catalog::Parameter> Whole(std::string name, std::int64_t value) {
  return {{std::move(name), "", value}};
}

// A cell of the column id of table people, at the given row, under the given seed.
struct Cell {
  std::string_view value;
  const provider::Scheme* scheme = nullptr;
  std::span<const catalog::Parameter> params{};
  recipe::FieldInfo field{};
  std::int64_t row = 0;
  std::string seed = "mutators";
};

inline mutator::Outcome Damage(const mutator::Mutator& m, const Cell& cell) {
  const seed::Draws draws(cell.seed);
  const mutator::Target target{
      .Value = cell.value,
      .Field = cell.field,
      .At = {.Entity = kEntity, .Row = cell.row, .Field = kField, .Purpose = "corrupt"},
      .Draws = draws,
      .Scheme = cell.scheme,
      .Params = mutator::Parameters(cell.params)};
  return m.Damage(target);
}

// A scheme that takes exactly the values listed as valid, passes over those listed as
// unsupported and refuses the rest "because it is not listed"; within the wider schemes given.
class Listed final : public provider::Scheme, public provider::Narrower {
 public:
  Listed(std::string id, std::vector<std::string> valid, std::vector<std::string> unsupported = {},
         std::vector<const provider::Scheme*> wider = {})
      : id_(std::move(id)),
        valid_(std::move(valid)),
        unsupported_(std::move(unsupported)),
        wider_(std::move(wider)) {}

  std::vector<capability::Name> Capabilities() const override { return {}; }
  fault::Status GenerateInto(const provider::Ask&, std::string&) const override {
    return fault::Error::Plain(id_ + ": generates nothing");
  }
  std::string ID() const override { return id_; }
  provider::Verdict Validate(std::string_view value) const override {
    for (const std::string& v : valid_)
      if (v == value) return {.Valid = true};
    for (const std::string& v : unsupported_)
      if (v == value) return {.Unsupported = true, .Reason = "it is listed as unchecked"};
    return {.Reason = "it is not listed"};
  }
  std::vector<std::string> Within() const override {
    std::vector<std::string> out;
    for (const provider::Scheme* w : wider_) out.push_back(w->ID());
    return out;
  }
  std::span<const provider::Scheme* const> Wider() const override { return wider_; }

 private:
  std::string id_;
  std::vector<std::string> valid_;
  std::vector<std::string> unsupported_;
  std::vector<const provider::Scheme*> wider_;
};

// A setting put after the entry's defaults, so that it replaces the default of its name.
inline catalog::Parameter Set(std::string name, catalog::Scalar value) {
  return {.Name = std::move(name), .Description = {}, .Default = std::move(value)};
}

// The mutator's outcome for value in the column, with the entry's catalog defaults followed by
// the settings given.
inline mutator::Outcome Apply(const mutator::Mutator& m, std::string_view value, const recipe::FieldInfo& field = {},
                            const std::vector<catalog::Parameter>& settings = {}) {
  std::vector<catalog::Parameter> params;
  if (const catalog::Entry* entry = rvane::testkit::BuiltIn().Lookup(m.ID())) params = entry->Parameters;
  else ADD_FAILURE() << m.ID() << " is not in the catalog";
  params.insert(params.end(), settings.begin(), settings.end());
  static const seed::Draws kSource("mutators");
  const mutator::Target target{.Value = value,
                               .Field = field,
                               .At = {.Entity = "customer", .Row = 0, .Field = field.Name, .Purpose = "corrupt"},
                               .Draws = kSource,
                               .Scheme = nullptr,
                               .Params = mutator::Parameters(params)};
  return m.Damage(target);
}

// One value put to a mutator, and its outcome as Described puts it.
struct Case {
  std::string value;
  std::vector<catalog::Parameter> settings;
  std::string want;
  recipe::FieldInfo field = {.Name = "note", .Type = recipe::ReadType("string")};
};

// Every case through the mutator; an outcome that is not applied carries no value, an
// applied one no reason.
inline void Check(const mutator::Mutator& m, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const mutator::Outcome got = Apply(m, c.value, c.field, c.settings);
    EXPECT_EQ(Described(got), c.want) << m.ID() << " on " << ::testing::PrintToString(c.value);
    if (got.Applied()) {
      EXPECT_FALSE(got.ValueUnfit());
      EXPECT_TRUE(got.Reason().empty());
    } else {
      EXPECT_TRUE(got.Value().empty());
    }
  }
}

}  // namespace rvane::mutators::testing
