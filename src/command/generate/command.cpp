#include "command/generate/command.h"

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "adapter/json/write.h"
#include "adapter/recipeyaml/decode.h"
#include "adapter/catalogyaml/load.h"
#include "adapter/store/disk.h"
#include "adapter/values/maker.h"
#include "cli/progress.h"
#include "cli/signals.h"
#include "cli/wording.h"
#include "command/damage/damage.h"
#include "command/damage/words.h"
#include "command/generate/damage.h"
#include "command/generate/form.h"
#include "command/generate/generate.h"
#include "command/recipes/recipes.h"
#include "domain/dataset/vocabulary.h"
#include "domain/provider/show.h"
#include "domain/recipe/recipe.h"
#include "shared/prose.h"

namespace rvane::command::generate {

namespace {

// A recipe read and checked, or the status the command ends with.
struct readRecipeOutcome {
  std::optional<recipe::Recipe> recipe;
  cli::ExitCode status = cli::kCodeOK;
  recipeyaml::LineMap lines{};  // where each key of the recipe stands
};

readRecipeOutcome recipeAt(cli::Streams& out, const std::string& path, const Flags& own,
                           store::Reader& reader) {
  const recipes::RecipeBytes bytes = recipes::ReadRecipeOrSay(out, path, reader);
  if (!bytes.bytes) return {std::nullopt, bytes.status};
  const values::Maker checking = RecipeChecker();
  recipeyaml::Decoding read = recipeyaml::Decode(*bytes.bytes).ReadBy(checking);
  // A setting a flag replaces is checked as the flag gives it (seedRefused, Replace).
  const Replacements given = own.replacements();
  std::erase_if(read.Problems,
                [&](const recipe::Problem& p) { return Replaced(p, read.Recipe, given); });
  if (!read.Problems.empty()) {
    recipes::WriteProblems(out, read.Problems);
    const auto count = static_cast<std::int64_t>(read.Problems.size());
    return {std::nullopt,
            cli::Fail(out, fault::Error::New(fault::Kind::kConfig, cli::Counted(count, "problem") + " in " + path))};
  }
  read.Recipe.Unchecked = std::move(read.Unchecked);
  return {std::move(read.Recipe), cli::kCodeOK, std::move(read.Lines)};
}

std::string overrideLine(const Override& o) {
  std::string line = o.Setting + " came from the command line as " +
                     (o.FromFlag.empty() ? std::string("an empty value") : o.FromFlag);
  if (!o.FromRecipe.empty()) return line + " rather than from the recipe as " + o.FromRecipe;
  return line + ", and the recipe does not set it";
}

void writeJSONPlan(cli::Streams& out, const rvane::generate::Plan& plan, const std::vector<recipe::Unchecked>& unchecked,
                   const std::vector<Override>& overrides, const recipeyaml::LineMap& lines) {
  json::StringSink sink;
  json::Writer doc(sink);
  doc.BeginObject();
  doc.Key("seed");
  doc.String(plan.Seed);
  doc.Key("locale");
  doc.String(plan.Locale);
  WriteTables(doc, Tables(plan));
  WriteNotDone(doc, NotDone(plan, unchecked));
  WriteOverrides(doc, overrides);
  recipes::WriteWarnings(doc, plan.Notes, lines);
  doc.EndObject();
  if (const fault::Status& done = doc.Flush(); !done.ok()) {
    out.keepDataErr(done.error());
    return;
  }
  out.emit(sink.Text());  // emit ends the line
}

void writePlan(cli::Streams& out, const rvane::generate::Plan& plan, const std::vector<recipe::Unchecked>& unchecked,
               const std::vector<Override>& overrides, const recipeyaml::LineMap& lines, const cli::CrossCutting& flags,
               bool trial) {
  if (flags.json) {
    writeJSONPlan(out, plan, unchecked, overrides, lines);
    return;
  }
  for (const rvane::generate::Note& n : plan.Notes) out.warn(n.Where + ": " + n.What);
  recipes::WriteUnchecked(out, unchecked);
  for (const Override& o : overrides) out.detail(overrideLine(o));
  for (const dataset::Table& t : plan.Entities) {
    // Every form writes a child table's parent key as a column of its own after the fields.
    const auto columns = static_cast<std::int64_t>(t.Columns.size()) + (t.Parent.empty() ? 0 : 1);
    out.detail(t.Entity + ": " + cli::Counted(t.Rows, "row") + ", " + cli::Counted(columns, "column"));
  }
  for (const rvane::generate::Implied& i : plan.Implied) out.detail(recipes::ImpliedLine(i));
  out.note(cli::Counted(static_cast<std::int64_t>(plan.Entities.size()), "table") + ", " +
           cli::Counted(plan.TotalRows(), "row") + (trial ? " would be written" : " written"));
}

std::vector<std::string> unusedForm(const recipe::Recipe& recipe, const Settings& settings) {
  if (!settings.FormUnused(recipe)) return {};
  return {"--manifest " + std::string(manifestexport::Text(*settings.Manifest)) +
          " has nothing to export, because this recipe orders no damage and so no manifest is written. A policy "
          "section in the recipe is what makes a run write one"};
}

// What a real run says about its damage: the summary, then each manifest too large to read back.
void damageTold(cli::Streams& out, const Written& written, const Settings& settings) {
  if (!written.Damaged) return;
  for (const std::string& line : damage::SummaryOf(written.Counts, settings.Manifest)) out.note(line);
  // A warning, not a note: --quiet must not hide that verify will refuse the manifest.
  for (const command::damage::Oversize& big : written.Oversized) out.warn(command::damage::OversizeSentence(big));
}

cli::ExitCode generateFrom(cli::Streams& out, const std::string& path, const Flags& own,
                           std::optional<manifestexport::Form> manifest, const cli::CrossCutting& flags) {
  if (own.given.count("out")) {
    if (fault::Status given = cli::OutNotEmpty(own.out); !given.ok()) return cli::Fail(out, given.error());
  }
  if (own.given.count("seed")) {
    if (fault::Status blank = cli::SeedNotBlank(own.seed); !blank.ok()) return cli::Fail(out, blank.error());
    if (fault::Status fits = cli::SeedFits(own.seed); !fits.ok()) {
      // A run given no --seed takes the recipe's own, so there is no seed to draw here.
      return cli::Fail(out, std::move(fits).error().DoInstead(
                           "shorten the seed, or leave --seed out to run with the recipe's seed"));
    }
  }
  // Watched from the reading of the recipe on, so that a signal while the recipe is read and
  // planned ends the run as cleanly as one during the write: planning polls the watch, and a
  // dry run asks it before it answers.
  std::unique_ptr<cli::Halt> watcher = cli::WatchSignals();
  readRecipeOutcome read = recipeAt(out, path, own, store::TheSystem());
  if (!read.recipe) return read.status;
  recipe::Recipe recipe = std::move(*read.recipe);
  auto replacing = Replace(recipe, own.replacements());
  if (!replacing.ok()) return cli::Fail(out, replacing.error());
  const std::vector<Override> replaced = std::move(replacing).value();
  const values::Maker maker = values::Maker::New(recipe.Locale, recipe.Seed);
  if (auto usable = UsableForm(recipe, maker); !usable.ok()) return cli::Fail(out, usable.error());

  const auto& described = catalogyaml::Load();
  if (!described.ok()) return cli::Fail(out, described.error());
  auto prepared = Prepare(recipe, maker, described.value(), *watcher);
  if (!prepared.ok()) return cli::Fail(out, recipes::AtItsLine(prepared.error(), read.lines));

  Settings settings = SettingsFor(recipe);
  settings.Replace = own.overwrite;
  settings.Manifest = manifest;
  settings.Overrides = replaced;
  settings.Reads = {path};

  if (own.dryRun) {
    auto files = prepared.value().Files(settings, store::TheSystem());
    // Nothing long is left to stop: an interrupt now takes its usual course.
    watcher->release();
    if (fault::Status stopped = watcher->Stopped(); !stopped.ok()) return cli::Fail(out, stopped.error());
    if (!files.ok()) return cli::Fail(out, files.error());
    writePlan(out, prepared.value().Plan(), recipe.Unchecked, replaced, read.lines, flags, true);
    for (const std::string& line : damage::PlannedDamage(recipe, described.value())) out.note(line);
    for (const std::string& line : damage::Overweight(recipe.Policy, described.value(), recipe.Seed, prepared.value().Plan().Entities))
      out.warn(line);
    if (const auto landing = LandingOf(recipe, maker, described.value()); landing && damage::FewLand(*landing))
      out.note(damage::LandingLine(*landing));
    for (const std::string& line : unusedForm(recipe, settings)) out.note(line);
    out.note("a real run would write " + shared::Listed(files.value().Names) + " in " + settings.Into);
    cli::SayWhatIsInTheWay(out, settings.Into, files.value().There, settings.Replace);
    return cli::Finish(out, cli::kCodeOK);
  }

  // Said before anything is written, so that a run whose manifest verify will refuse is not
  // found out only at its end.
  for (const std::string& line : damage::Overweight(recipe.Policy, described.value(), recipe.Seed, prepared.value().Plan().Entities))
    out.warn(line);
  // With --verbose the run counts its writes into the progress, which passes the watcher's
  // stop check through.
  cli::Progress told(out, *watcher);
  rvane::generate::Halt& stop = flags.verbose ? static_cast<rvane::generate::Halt&>(told) : *watcher;
  // The one reading of the clock: when the run began, the manifest's time stamp.
  const auto start = std::chrono::system_clock::now();
  auto written = prepared.value().Write(settings, stop, start, store::TheSystem());
  if (!written.ok()) return cli::Fail(out, written.error());
  writePlan(out, written.value().Plan, recipe.Unchecked, replaced, read.lines, flags, false);
  for (const std::string& line : unusedForm(recipe, settings)) out.note(line);
  out.note("wrote " + shared::Listed(written.value().Files) + " in " + settings.Into);
  damageTold(out, written.value(), settings);
  if (written.value().Damaged)
    damage::SayNothingDamaged(out, written.value().Counts, written.value().Rows, "rows in the policy of the recipe");
  // A warning, so that --quiet keeps it: a claim left behind refuses the next run.
  for (const std::string& line : written.value().Leftovers) out.warn(line);
  // The files are committed by now, whatever becomes of the plan on the data channel.
  return cli::FinishDone(out, cli::kCodeOK, shared::Listed(written.value().Files) + " in " + settings.Into);
}

}  // namespace

const cli::FlagTable<Flags>& BoundFlags() {
  using F = Flags;
  static const cli::FlagTable<F> kTable = {
      {.name = "out", .value = &F::out, .valueName = "dir", .what = "Write the dataset here rather than where the recipe says."},
      {.name = "seed",
       .value = &F::seed,
       .valueName = "text",
       .what = "Draw from this seed rather than the one in the recipe. The same seed gives the same data."},
      {.name = "format",
       .value = &F::format,
       .valueName = "name",
       .what = "Write " + shared::Alternatives(dataset::Forms()) + " rather than the format the recipe asks for."},
      {.name = "dialect",
       .value = &F::dialect,
       .valueName = "name",
       .what = "Write sql for " + shared::Alternatives(dataset::Dialects()) +
               ". sql needs one, from here or from the recipe."},
      {.name = "manifest", .value = &F::manifest, .valueName = "form", .what = damage::ManifestFlagHelp()},
      {.name = "overwrite", .on = &F::overwrite, .what = damage::OverwriteFlagHelp()},
      {.name = "dry-run", .on = &F::dryRun, .what = "Say what would be produced and write nothing."},
  };
  return kTable;
}

Flags FlagsOf(const cli::FlagSet& set) {
  Flags f;
  cli::ReadAll(set, BoundFlags(), f);
  for (const cli::BoundFlag<Flags>& flag : BoundFlags()) {
    if (set.Given(flag.name)) f.given.insert(flag.name);
  }
  return f;
}

Replacements Flags::replacements() const {
  Replacements r;
  if (given.count("seed")) r.Seed = seed;
  if (given.count("out")) r.Dir = out;
  if (given.count("format")) r.Format = format;
  if (given.count("dialect")) r.Dialect = dialect;
  return r;
}

cli::ExitCode Body(cli::Streams& out, const cli::Parsed& given) {
  const Flags own = FlagsOf(given.set);
  if (given.rest.size() != 1) {
    return cli::Fail(out, fault::Error::Refusal(fault::Kind::kUsage, "generate takes one recipe",
                                           "it reads a recipe and writes the dataset that recipe describes",
                                           "one path to a recipe file", "rvane generate recipe.yaml"));
  }
  const std::optional<manifestexport::Form> form = manifestexport::ParseForm(own.manifest);
  if (!form && !own.manifest.empty()) {
    return cli::Fail(out, command::damage::UnknownExport(own.manifest, "rvane generate --manifest gherkin recipe.yaml"));
  }
  return generateFrom(out, given.rest[0], own, form, given.flags);
}

cli::Command Record() {
  return {.name = "generate",
          .summary = "Produce the dataset a recipe describes.",
          .arguments = "<recipe>",
          .what = "Reads a recipe, produces its records and writes them as CSV, JSON or SQL statements\n"
                  "beside a note of what the run made. Nothing appears under its final name until the whole\n"
                  "run has succeeded, so a failed or stopped run leaves nothing behind. With --verbose the\n"
                  "log channel shows each table's progress and how long it took. The layers of damage a\n"
                  "policy can name, what each needs of the data and which this build applies, are in\n"
                  "docs/recipe.md.",
          .example = "rvane generate --out ./data recipe.yaml",
          .flags = cli::LinesOf(BoundFlags()),
          .body = [](cli::Streams& out, const cli::Parsed& given) { return Body(out, given); },
          .json = true,
          .advice = {.config = "rvane validate <recipe> reports every problem the recipe has at once",
                     .data = std::string(recipes::kCannotBeSatisfied)}};
}

}  // namespace rvane::command::generate
