#include "cli/generate.h"

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "adapter/json/write.h"
#include "adapter/recipeyaml/decode.h"
#include "adapter/store/disk.h"
#include "adapter/values/maker.h"
#include "cli/damage.h"
#include "cli/progress.h"
#include "cli/recipes.h"
#include "cli/signals.h"
#include "cli/wording.h"
#include "domain/provider/show.h"
#include "domain/recipe/recipe.h"
#include "run/damage/damage.h"
#include "run/generate/damage.h"
#include "run/generate/form.h"
#include "run/generate/generate.h"

namespace rvane::cli {

namespace {

// A recipe read and checked, or the status the command ends with.
struct readRecipeOutcome {
  std::optional<recipe::Recipe> recipe;
  exitCode status = kCodeOK;
  recipeyaml::LineMap lines{};  // where each key of the recipe stands
};

readRecipeOutcome recipeAt(streams& out, const std::string& path, const generateFlags& own) {
  const recipeBytes bytes = readRecipeOrSay(out, path);
  if (!bytes.bytes) return {std::nullopt, bytes.status};
  const values::Maker checking = run::generate::RecipeChecker();
  recipeyaml::Decoding read = recipeyaml::Decode(*bytes.bytes).ReadBy(checking);
  // A setting a flag replaces is checked as the flag gives it (seedRefused, Replace).
  const run::generate::Replacements given = own.replacements();
  std::erase_if(read.Problems,
                [&](const recipe::Problem& p) { return run::generate::Replaced(p, read.Recipe, given); });
  if (!read.Problems.empty()) {
    for (const recipe::Problem& p : read.Problems) {
      out.report(p.Where.empty() ? p.What : p.Where + ": " + p.What, "", p.Allowed, p.Hint);
    }
    const auto count = static_cast<std::int64_t>(read.Problems.size());
    return {std::nullopt,
            fail(out, fault::Error::New(fault::Kind::kConfig, counted(count, "problem") + " in " + path))};
  }
  read.Recipe.Unchecked = std::move(read.Unchecked);
  return {std::move(read.Recipe), kCodeOK, std::move(read.Lines)};
}

std::string overrideLine(const run::generate::Override& o) {
  std::string line = o.Setting + " came from the command line as " +
                     (o.FromFlag.empty() ? std::string("an empty value") : o.FromFlag);
  if (!o.FromRecipe.empty()) return line + " rather than from the recipe as " + o.FromRecipe;
  return line + ", and the recipe does not set it";
}

void writeJSONPlan(streams& out, const generate::Plan& plan, const std::vector<recipe::Unchecked>& unchecked,
                   const std::vector<run::generate::Override>& overrides) {
  json::StringSink sink;
  json::Writer doc(sink);
  doc.BeginObject();
  doc.Key("seed");
  doc.String(plan.Seed);
  doc.Key("locale");
  doc.String(plan.Locale);
  run::generate::writeTables(doc, run::generate::Tables(plan));
  run::generate::writeNotDone(doc, run::generate::NotDone(plan, unchecked));
  run::generate::writeOverrides(doc, overrides);
  doc.EndObject();
  if (const fault::Status& done = doc.Flush(); !done.ok()) {
    out.keepDataErr(done.error());
    return;
  }
  out.emit(sink.Text());  // emit ends the line
}

void writePlan(streams& out, const generate::Plan& plan, const std::vector<recipe::Unchecked>& unchecked,
               const std::vector<run::generate::Override>& overrides, const crossCutting& flags, bool trial) {
  if (flags.json) {
    writeJSONPlan(out, plan, unchecked, overrides);
    return;
  }
  for (const generate::Note& n : plan.Notes) out.warn(n.Where + ": " + n.What);
  writeUnchecked(out, unchecked);
  for (const run::generate::Override& o : overrides) out.detail(overrideLine(o));
  for (const dataset::Table& t : plan.Entities) {
    // Every form writes a child table's parent key as a column of its own after the fields.
    const auto columns = static_cast<std::int64_t>(t.Columns.size()) + (t.Parent.empty() ? 0 : 1);
    out.detail(t.Entity + ": " + counted(t.Rows, "row") + ", " + counted(columns, "column"));
  }
  for (const generate::Implied& i : plan.Implied) out.detail(impliedLine(i));
  out.note(counted(static_cast<std::int64_t>(plan.Entities.size()), "table") + ", " +
           counted(plan.TotalRows(), "row") + (trial ? " would be written" : " written"));
}

std::vector<std::string> unusedForm(const recipe::Recipe& recipe, const run::generate::Settings& settings) {
  if (!settings.FormUnused(recipe)) return {};
  return {"--manifest " + settings.Manifest +
          " has nothing to export, because this recipe orders no damage and so no manifest is written. A policy "
          "section in the recipe is what makes a run write one"};
}

// What a real run says about its damage: the summary, then each manifest too large to read back.
void damageTold(streams& out, const run::generate::Written& written, const run::generate::Settings& settings) {
  if (!written.Damaged) return;
  for (const std::string& line : summaryOf(written.Counts, settings.Manifest)) out.note(line);
  // A warning, not a note: --quiet must not hide that verify will refuse the manifest.
  for (const run::damage::Oversize& big : written.Oversized) out.warn(run::damage::OversizeSentence(big));
}

exitCode generateFrom(streams& out, const std::string& path, const generateFlags& own, const crossCutting& flags) {
  if (own.given.count("seed")) {
    if (fault::Status blank = seedNotBlank(own.seed); !blank.ok()) return fail(out, blank.error());
    if (fault::Status fits = seedFits(own.seed); !fits.ok()) {
      // A run given no --seed takes the recipe's own, so there is no seed to draw here.
      return fail(out, std::move(fits).error().DoInstead(
                           "shorten the seed, or leave --seed out to run with the recipe's seed"));
    }
  }
  // Watched from the reading of the recipe on, so that a signal while the recipe is read and
  // planned ends the run as cleanly as one during the write: planning polls the watch, and a
  // dry run asks it before it answers.
  std::unique_ptr<halt> watcher = watchSignals();
  readRecipeOutcome read = recipeAt(out, path, own);
  if (!read.recipe) return read.status;
  recipe::Recipe recipe = std::move(*read.recipe);
  auto replacing = run::generate::Replace(recipe, own.replacements());
  if (!replacing.ok()) return fail(out, replacing.error());
  const std::vector<run::generate::Override> replaced = std::move(replacing).value();
  const values::Maker maker = values::Maker::New(recipe.Locale, recipe.Seed);
  if (auto usable = run::generate::UsableForm(recipe, maker); !usable.ok()) return fail(out, usable.error());

  auto prepared = run::generate::Prepare(recipe, maker, *watcher);
  if (!prepared.ok()) return fail(out, atItsLine(prepared.error(), read.lines));

  run::generate::Settings settings = run::generate::SettingsFor(recipe);
  settings.Replace = own.overwrite;
  settings.Manifest = own.manifest;
  settings.Overrides = replaced;
  settings.Reads = {path};

  if (own.dryRun) {
    auto files = prepared.value().Files(settings, store::TheSystem());
    // Nothing long is left to stop: an interrupt now takes its usual course.
    watcher->release();
    if (fault::Status stopped = watcher->Stopped(); !stopped.ok()) return fail(out, stopped.error());
    if (!files.ok()) return fail(out, files.error());
    writePlan(out, prepared.value().Plan(), recipe.Unchecked, replaced, flags, true);
    for (const std::string& line : plannedDamage(recipe)) out.note(line);
    for (const std::string& line : overweight(recipe.Policy, recipe.Seed, prepared.value().Plan().Entities))
      out.warn(line);
    if (const auto landing = run::generate::LandingOf(recipe, maker); landing && fewLand(*landing))
      out.note(landingLine(*landing));
    for (const std::string& line : unusedForm(recipe, settings)) out.note(line);
    out.note("a real run would write " + listOf(files.value().Names) + " in " + settings.Into);
    sayWhatIsInTheWay(out, settings.Into, files.value().There, settings.Replace);
    return finish(out, kCodeOK);
  }

  // Said before anything is written, so that a run whose manifest verify will refuse is not
  // found out only at its end.
  for (const std::string& line : overweight(recipe.Policy, recipe.Seed, prepared.value().Plan().Entities))
    out.warn(line);
  // With --verbose the run counts its writes into the progress, which passes the watcher's
  // stop check through.
  progress told(out, *watcher);
  generate::Halt& stop = flags.verbose ? static_cast<generate::Halt&>(told) : *watcher;
  // The one reading of the clock: when the run began, the manifest's time stamp.
  const auto start = std::chrono::system_clock::now();
  auto written = prepared.value().Write(settings, stop, start, store::TheSystem());
  if (!written.ok()) return fail(out, written.error());
  writePlan(out, written.value().Plan, recipe.Unchecked, replaced, flags, false);
  for (const std::string& line : unusedForm(recipe, settings)) out.note(line);
  out.note("wrote " + listOf(written.value().Files) + " in " + settings.Into);
  damageTold(out, written.value(), settings);
  if (written.value().Damaged)
    sayNothingDamaged(out, written.value().Counts, written.value().Rows, "rows in the policy of the recipe");
  // A warning, so that --quiet keeps it: a claim left behind refuses the next run.
  for (const std::string& line : written.value().Leftovers) out.warn(line);
  // The files are committed by now, whatever becomes of the plan on the data channel.
  return finishDone(out, kCodeOK, listOf(written.value().Files) + " in " + settings.Into);
}

}  // namespace

const flagTable<generateFlags>& generateFlagTable() {
  using F = generateFlags;
  static const flagTable<F> kTable = {
      {.name = "out", .value = &F::out, .valueName = "dir", .what = "Write the dataset here rather than where the recipe says."},
      {.name = "seed",
       .value = &F::seed,
       .valueName = "text",
       .what = "Draw from this seed rather than the one in the recipe. The same seed gives the same data."},
      {.name = "format",
       .value = &F::format,
       .valueName = "name",
       .what = "Write csv, json or sql rather than the format the recipe asks for."},
      {.name = "dialect",
       .value = &F::dialect,
       .valueName = "name",
       .what = "Write sql for postgresql, mysql, sqlserver or sqlite. sql needs one, from here or from the recipe."},
      {.name = "manifest", .value = &F::manifest, .valueName = "form", .what = manifestFlagHelp()},
      {.name = "overwrite", .on = &F::overwrite, .what = overwriteFlagHelp()},
      {.name = "dry-run", .on = &F::dryRun, .what = "Say what would be produced and write nothing."},
  };
  return kTable;
}

generateFlags generateFlagsOf(const FlagSet& set) {
  generateFlags f;
  readAll(set, generateFlagTable(), f);
  for (const boundFlag<generateFlags>& flag : generateFlagTable()) {
    if (set.Given(flag.name)) f.given.insert(flag.name);
  }
  return f;
}

run::generate::Replacements generateFlags::replacements() const {
  run::generate::Replacements r;
  if (given.count("seed")) r.Seed = seed;
  if (given.count("out")) r.Dir = out;
  if (given.count("format")) r.Format = format;
  if (given.count("dialect")) r.Dialect = dialect;
  return r;
}

exitCode generateWith(streams& out, const parsed& given) {
  const generateFlags own = generateFlagsOf(given.set);
  if (given.rest.size() != 1) {
    return fail(out, fault::Error::Refusal(fault::Kind::kUsage, "generate takes one recipe",
                                           "it reads a recipe and writes the dataset that recipe describes",
                                           "one path to a recipe file", "rvane generate recipe.yaml"));
  }
  if (fault::Status form = run::damage::UsableExport(own.manifest, "rvane generate --manifest gherkin recipe.yaml"); !form.ok()) return fail(out, form.error());
  return generateFrom(out, given.rest[0], own, given.flags);
}

}  // namespace rvane::cli
