#pragma once
// What the tests of the mutators share: one Damage call on a cell, the outcome written as one
// line ("damaged: v", "skipped: why", "unfit: why") so that a table states it exactly, and a
// scheme judged by lists for the cases no real scheme can reach.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/catalog/catalog.h"
#include "domain/mutator/mutator.h"
#include "domain/provider/provider.h"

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
  const provider::Provider* scheme = nullptr;
  std::span<const catalog::Parameter> params{};
  recipe::FieldInfo field{};
  std::int64_t row = 0;
  std::string seed = "mutators";
};

inline mutator::Outcome Damage(const mutator::Mutator& m, const Cell& cell) {
  const seed::Source source(cell.seed);
  const mutator::Target target{
      .Value = cell.value,
      .Field = cell.field,
      .At = {.Entity = kEntity, .Row = cell.row, .Field = kField, .Purpose = "corrupt"},
      .Source = source,
      .Provider = cell.scheme,
      .Params = mutator::Parameters(cell.params)};
  return m.Damage(target);
}

// A scheme that takes exactly the values listed as valid, passes over those listed as
// unsupported and refuses the rest "because it is not listed"; within the wider schemes given.
class Listed final : public provider::Provider, public provider::Narrower {
 public:
  Listed(std::string id, std::vector<std::string> valid, std::vector<std::string> unsupported = {},
         std::vector<const provider::Provider*> wider = {})
      : id_(std::move(id)),
        valid_(std::move(valid)),
        unsupported_(std::move(unsupported)),
        wider_(std::move(wider)) {}

  std::vector<capability::Name> Capabilities() const override { return {}; }
  fault::Result<std::string> Generate(const provider::Request&) const override {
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
    for (const provider::Provider* w : wider_) out.push_back(w->ID());
    return out;
  }
  std::span<const provider::Provider* const> Wider() const override { return wider_; }

 private:
  std::string id_;
  std::vector<std::string> valid_;
  std::vector<std::string> unsupported_;
  std::vector<const provider::Provider*> wider_;
};

}  // namespace rvane::mutators::testing
