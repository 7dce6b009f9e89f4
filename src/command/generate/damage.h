#pragma once
// How a generate run is damaged when the recipe's policy names layers: the damage run started
// over the format writer before the first row, and the manifest closed with its envelope after
// the last. Without layers neither does anything and the run writes its dataset undamaged.
//
// A Damaging holds the catalog, the schema view, the typed-table check and the damage run's
// writers of one write; it views the recipe and the value source, which outlive it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapter/format/files.h"
#include "adapter/manifestexport/export.h"
#include "adapter/values/maker.h"
#include "app/generate/plan.h"
#include "command/damage/damage.h"
#include "domain/catalog/catalog.h"
#include "domain/recipe/recipe.h"
#include "fault/result.h"

namespace rvane::command::generate {

// The checks of the policy a real run makes when it starts its damage run, made before
// anything is written: a rows share it cannot read, a layer named twice or holding no damage,
// an excluded field no table has or one that leaves a table nothing, against described, the
// catalog of the run. None without layers.
fault::Status PolicyUsable(const recipe::Recipe& recipe, const values::Maker& values,
                           const catalog::Catalog& described);

class Damaging {
 public:
  Damaging(Damaging&&) noexcept;
  Damaging& operator=(Damaging&&) noexcept;
  ~Damaging();

  // The writer to write the dataset through: the damaging writer.
  dataset::Sink& Writer();
  // After the last row: the envelope from the recipe, the plan and the start time, and the
  // manifest finished with it.
  fault::Status Close(const rvane::generate::Plan& plan, std::chrono::system_clock::time_point start);
  command::damage::Counts Counts() const;

 private:
  friend fault::Result<std::optional<Damaging>> WithDamage(const recipe::Recipe&, const values::Maker&,
                                                           const catalog::Catalog&, dataset::Sink&, format::Files&,
                                                           std::optional<manifestexport::Form>);
  struct parts;
  explicit Damaging(std::unique_ptr<parts> p);
  std::unique_ptr<parts> p_;
};

// None when the policy names no layer; otherwise the damage run over next, its manifest files
// made by manifests in the export form, its defects drawn from described.
fault::Result<std::optional<Damaging>> WithDamage(const recipe::Recipe& recipe, const values::Maker& values,
                                                  const catalog::Catalog& described, dataset::Sink& next, format::Files& manifests,
                                                  std::optional<manifestexport::Form> form);

// Which of the policy's layers can give damage in the recipe's dataset, judged as a real run
// judges it against described; none without layers.
std::optional<command::damage::Landing> LandingOf(const recipe::Recipe& recipe, const values::Maker& values,
                                                  const catalog::Catalog& described);

// What a generate run offers the catalog: what its output form offers, what the schema view
// tells, and what the generators' schemes and word lists bring.
capability::Set CanDo(const recipe::Recipe& recipe, const values::Maker& values, const recipe::SchemaView& view);

// The largest declared row count among the recipe's entities, and at least 1.
std::int64_t WidestCount(const recipe::Recipe& recipe);

}  // namespace rvane::command::generate
