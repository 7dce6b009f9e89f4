#pragma once
// One generate run in three calls: Prepare plans the recipe, Files runs it in memory for a dry
// run and names what a real run writes, and Write runs it into a staged set of output files
// that appear all together with their run note, or not at all.

#include <chrono>
#include <string>
#include <vector>

#include "adapter/store/disk.h"
#include "adapter/values/maker.h"
#include "app/generate/halt.h"
#include "app/generate/plan.h"
#include "command/damage/damage.h"
#include "command/generate/held.h"
#include "command/generate/note.h"
#include "domain/catalog/catalog.h"
#include "domain/recipe/recipe.h"
#include "fault/result.h"

namespace rvane::command::generate {

// What a real run reports.
struct Written {
  std::vector<std::string> Files{};  // in the order a run writes them, run-note.json last
  std::int64_t Rows = 0;             // the plan's total rows
  rvane::generate::Plan Plan{};
  bool Damaged = false;  // a damage run took place
  command::damage::Counts Counts{};  // what the damage run ordered and applied; zero when not damaged
  // The JSON manifests written too large for verify to read back; empty when not damaged.
  std::vector<command::damage::Oversize> Oversized{};
  // What the commit could not tidy away, one sentence a file to delete by hand (see
  // store::Set::Leftovers); the command warns of each.
  std::vector<std::string> Leftovers{};
};

// What a dry run says a real run would write.
struct Outputs {
  std::vector<std::string> Names{};  // in the order a real run writes them, run-note.json last
  // Those of Names already in settings.Into (store::FilesThere), which stop a real run unless
  // it replaces them.
  std::vector<std::string> There{};
};

// The name of the note every run writes beside its data.
inline constexpr std::string_view kRunNoteName = "run-note.json";

class Prepared {
 public:
  // The dry run: the first row of every table through the real writer into memory. Gives the
  // names a real run writes and those already there, and refuses what a real run would refuse
  // for those names before writing anything: a name no file can have, two names that are one
  // file on a system that does not tell capitals apart, and a name in settings.Into that is a
  // file of settings.Reads. Only Manifest, Into and Reads of the settings are read; disk is
  // asked what is there.
  fault::Result<Outputs> Files(const Settings& settings, store::Disk& disk) const;
  // What a run writing the manifest form given would be refused for by the names of its files,
  // as Files refuses it, without the disk and without drawing a row: validate asks it, so that it
  // refuses every name a run would.
  fault::Status NamesUsable(std::optional<manifestexport::Form> manifest) const;
  // The data files of the dry run as held in memory, sorted by name: every table's first row
  // (none for a table of no rows) written by the real writer. Kept for the tests: only through
  // it can they hold the rows a dry run draws against the first rows a real run writes.
  fault::Result<std::vector<File>> Trial() const;
  // The real run into settings.Into; stop is polled by the row producer and the writers. start
  // is when the run began, read once from the clock by the caller: the manifest's time stamp.
  // Every name the run writes is claimed before the first row is drawn, so that a name that is
  // taken refuses the run before any of its work. disk is where the staged files are written;
  // it outlives the call.
  fault::Result<Written> Write(const Settings& settings, rvane::generate::Halt& stop,
                               std::chrono::system_clock::time_point start,
                               store::Disk& disk) const;

  const recipe::Recipe& Recipe() const { return recipe_; }
  const rvane::generate::Plan& Plan() const { return plan_; }
  const values::Maker& Values() const { return values_; }
  // The catalog the run's damage is drawn from, as Prepare was handed it.
  const catalog::Catalog& Described() const { return *described_; }

 private:
  friend fault::Result<Prepared> Prepare(const recipe::Recipe& recipe, const values::Maker& values,
                                         const catalog::Catalog& described, const rvane::generate::Halt& stop);
  Prepared(recipe::Recipe recipe, values::Maker values, const catalog::Catalog& described, rvane::generate::Plan plan)
      : recipe_(std::move(recipe)), values_(std::move(values)), described_(&described), plan_(std::move(plan)) {}

  recipe::Recipe recipe_;
  values::Maker values_;
  const catalog::Catalog* described_;  // the caller's, which outlives the Prepared
  rvane::generate::Plan plan_;
};

// Plans the recipe (a copy is kept), refuses a damage policy a real run would refuse against
// described, the catalog of the run (which outlives the Prepared), and adds the notes on output
// settings the form does not read and the warning of a dataset past kLargeDataset. A planning
// failure is returned unchanged.
fault::Result<Prepared> Prepare(const recipe::Recipe& recipe, const values::Maker& values,
                                const catalog::Catalog& described, const rvane::generate::Halt& stop);

// The value maker a recipe's generator settings are checked by as the recipe is read, before
// its own locale is known, and the one that says what each generator is: the default locale's,
// seeded with nothing.
values::Maker RecipeChecker();

// The size of a dataset past which the plan warns that it is larger than a user is likely to
// have meant: 1 GiB of data files, as one row of each table through the real writers estimates
// it (docs/recipe.md says so).
inline constexpr std::int64_t kLargeDataset = std::int64_t{1} << 30;

// The names a run writes: the data files, the manifest files when damage is ordered, and the
// run note last.
std::vector<std::string> Writes(std::vector<std::string> data, bool damaged, std::optional<manifestexport::Form> form);

}  // namespace rvane::command::generate
