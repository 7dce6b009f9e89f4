#pragma once
// What the export tests share: a small catalog, entries of every outcome, and destinations
// that record or refuse what they are given. Test code only.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adapter/json/sinks_test.h"
#include "adapter/json/write.h"
#include "domain/catalog/catalog.h"
#include "domain/manifest/defect.h"
#include "fault/error.h"

namespace rvane::manifestexport::fixture {

// A catalog whose longest identifier, "L2.string.exceeds_maxlength", has 27 characters.
inline catalog::Catalog Described() {
  const auto entry = [](std::string id, std::string layer) {
    catalog::Entry e;
    e.ID = std::move(id);
    e.Layer = std::move(layer);
    e.Summary = "Damages a value.";
    e.AppliesTo = {catalog::ReadCovered({"string"}), catalog::ReadCovered({"any"}), catalog::ReadCovered({"any"})};
    e.Expectation = catalog::Expectation::kRejection;
    e.Confidence = catalog::Confidence::kHard;
    e.Reversible = true;
    e.Example = {"Anna", "", ""};
    return e;
  };
  auto [made, problems] = catalog::New("0.1", "draft",
                                       {entry("L2.string.empty", "L2"), entry("L2.string.exceeds_maxlength", "L2"),
                                        entry("L0.bom.x", "L0")});
  if (!problems.empty()) throw std::runtime_error("the test catalog is broken: " + problems.front());
  return made;
}

// An applied damage to a value of row `row`.
inline manifest::Defect Applied(std::int64_t row, std::string field, std::string mutator = "L2.string.empty",
                                catalog::Expectation expectation = catalog::Expectation::kRejection) {
  manifest::Defect d;
  d.ID = "customer-" + std::to_string(row) + "-" + mutator;
  d.Location = {.Entity = "customer", .Row = row, .Field = std::move(field)};
  d.Mutator = std::move(mutator);
  d.Layer = "L2";
  d.Applied = true;
  d.HasValueAfter = true;
  d.Expectation = expectation;
  d.Confidence = catalog::Confidence::kHard;
  d.Rationale = "Replaces a text value with the empty string.";
  return d;
}

// An ordered damage the run could not apply.
inline manifest::Defect Refused(std::int64_t row, std::string field,
                                std::string reason = "the value is already empty") {
  manifest::Defect d = Applied(row, std::move(field));
  d.Applied = false;
  d.HasValueAfter = false;
  d.FailureReason = std::move(reason);
  d.FailureKind = manifest::FailureKind::kDeclinedByMutator;
  return d;
}

using json::testing::Recording;
using json::testing::Refusing;

}  // namespace rvane::manifestexport::fixture
