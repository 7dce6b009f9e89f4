/*
 * Runs the corrupt command from parsed flags to exit code. Body checks that one path was given and
 * hands it, with the flags read through the table of BoundFlags, to corruptFile. That refuses
 * unusable settings before it opens the source, reports what was worked out of the columns, then
 * branches: a dry run prints the plan, a real run writes the copy and its manifest and reports the
 * counts. Both branches build their Settings from the same Flags, so they judge the same request.
 * One interrupt watcher serves the survey and the copy, and every refusal ends through cli::Fail.
 */
#include "command/corrupt/command.h"

#include <chrono>
#include <optional>

#include "adapter/catalogyaml/load.h"
#include "adapter/store/disk.h"
#include "cli/progress.h"
#include "cli/signals.h"
#include "cli/wording.h"
#include "command/damage/words.h"
#include "domain/recipe/per_row.h"
#include "shared/prose.h"

namespace rvane::command::corrupt {

namespace {

// "1 more column" or "12 more columns", then what the rest of the line says of them.
void sayHowManyMore(cli::Streams& out, std::int64_t all, std::string_view what, bool dryRun) {
  // The count passed in is of everything, listed or not, so three above the limit prints "3 more
  // columns" and a count at the limit prints nothing.
  if (all <= kColumnsListed) return;
  out.detail(cli::Counted(all - kColumnsListed, "more " + std::string(what)) +
             " worked out the same way and not named here. " +
             (dryRun ? "Run this without --dry-run and the manifest names every one." : "The manifest names every one."));
}

// Called before the dry run and the real run part ways, so both report the same reading of the
// file.
void sayWhatWasWorkedOut(cli::Streams& out, const Opened& opened, bool dryRun) {
  const dataset::Table& table = opened.Table();
  out.note(table.Entity + ": " + cli::Counted(table.Rows, "row") + ", " +
           cli::Counted(static_cast<std::int64_t>(table.Columns.size()), "column") +
           ", nothing declared what any of them holds");
  const std::vector<infer::Classification>& columns = opened.Shape().Classifications();
  for (std::size_t i = 0; i < columns.size() && static_cast<std::int64_t>(i) < kColumnsListed; ++i) {
    const infer::Classification& f = columns[i];
    // A scheme, where one was recognised, is named in place of the type; an empty scheme falls
    // back to the type's name.
    out.detail(f.Field + " taken for a column of " + (f.Scheme.empty() ? std::string(recipe::Text(f.Type)) : f.Scheme) + " values, because " +
               f.Basis);
  }
  sayHowManyMore(out, static_cast<std::int64_t>(columns.size()), "column", dryRun);
  out.detail(std::string(infer::FreeTextRule()));
  const std::vector<infer::Relation>& relations = opened.Shape().Relations();
  for (std::size_t i = 0; i < relations.size() && static_cast<std::int64_t>(i) < kColumnsListed; ++i) {
    const infer::Relation& r = relations[i];
    out.detail(r.Field + " taken to agree with " + r.With + " on " + std::string(infer::String(r.Kind)) +
               ", because " + r.Basis);
  }
  sayHowManyMore(out, static_cast<std::int64_t>(relations.size()), "relation", dryRun);
  if (opened.HadByteOrderMark()) {
    out.warn("the source begins with a byte order mark and the output does not. That is a consequence of writing "
             "rather than damage that was ordered, so it is not in the manifest");
  }
  // A zero character means there is no other separator to suggest. The run goes on after this
  // warning with the delimiter it was given, since a file of one column is allowed.
  if (const char separator = opened.LooksSeparatedBy(); separator != 0) {
    out.warn("the header reads as one column and holds " + sourcecsv::SeparatorNamed(separator) +
             ", so the file looks " +
             sourcecsv::Separated(std::string(1, separator)) + ". If it is, run this again with " +
             sourcecsv::DelimiterFlag(separator));
  }
  // A line with nothing on it is a record only where a record is one empty value.
  const bool oneColumn = table.Columns.size() == 1;
  out.detail("the output is written as UTF-8 with newline line endings and this tool's quoting, whatever the source "
             "used, except that an empty field written \"\" keeps its quotation marks, which tell an empty text "
             "from a missing value; " +
             std::string(oneColumn ? "every record of the source comes back, an empty line as an empty line, "
                                     "which a loader reads as it read the source's"
                                   : "a line with nothing on it is not a record, so it does not come back"));
  // The verb follows the count as the noun does: "1 empty line of the source was left out", "3
  // empty lines of the source were left out".
  if (const std::int64_t empty = opened.EmptyLinesLeftOut(); empty > 0) {
    out.note(cli::Counted(empty, "empty line") + " of the source " + (empty == 1 ? "was" : "were") +
             " left out: in a file of several columns a line with nothing on it is no record, so it is not damaged, "
             "takes no row number and is not in the copy, and the manifest counts it");
  }
  out.note("what this mode does not read out of a file is listed in the manifest, and damage needing any of it is "
           "recorded as not applied with the reason");
}

void sayWhatWouldBeChosen(cli::Streams& out, const Plan& plan, const Settings& settings) {
  const rvane::damage::Expected& expected = plan.Expected;
  out.note("with seed " + settings.Seed + ", a share of " + plan.Share + " chooses " + std::to_string(expected.Chosen) +
           " of " + cli::Counted(expected.Rows, "row") + " for damage, and a real run would order " +
           cli::Counted(expected.Defects, "defect"));
  // Picking no row is not a failure: the command still ends with success, so this warning is what
  // tells the user that the copy would carry no damage.
  if (expected.Chosen == 0) {
    out.warn("at this share the random pick takes none of these rows, so the damaged copy would be the same as the "
             "file. Raise --rows, up to 100% for every row, or try another --seed");
  }
  if (expected.Unpartnered > 0) {
    out.warn(cli::Counted(expected.Unpartnered, "defect") +
             " about the integrity of the set would not be ordered, because a table of one row has no second record "
             "for such a defect to span");
  }
}

// Tells what a real run would do without writing. The plan makes the same checks of names and
// policy that Corrupt makes before its first file, so what those refuse is refused here too. Names
// already there do not fail the dry run; they are only reported.
cli::ExitCode sayWhatWouldHappen(cli::Streams& out, const Opened& opened, const Flags& flags,
                            const catalog::Catalog& described) {
  const Settings settings = flags.settings();
  auto plan = opened.Plan(settings, described, store::TheSystem());
  if (!plan.ok()) return cli::Fail(out, plan.error());
  sayWhatWouldBeChosen(out, plan.value(), settings);
  // Overweight takes one entry per table, so the single table and its column sizes go in as lists
  // of one. The sizes are mean bytes per sampled value, in whole numbers: samples of 2 and 3 bytes
  // give 2.
  for (const std::string& line : damage::Overweight(settings.Policy(), described, settings.Seed, {opened.Table()}, {opened.ValueBytes()}))
    out.warn(line);
  const command::damage::Planned& planned = plan.value().Planned;
  // These are kinds of damage, not defects: the number of defects was given above from the random
  // pick, while this line compares what the layers describe with what the build can carry out.
  out.note("the policy draws on " + damage::KindsOfDamage(planned.Ordered) + " in " + flags.layers +
           ", and this build implements " + cli::Counted(planned.Implemented, "kind") +
           " of them. A real run writes one manifest entry per ordered defect, applied or not");
  for (const command::damage::LayerPlan& layer : planned.ByLayer) {
    out.note("in " + layer.Layer + ": " + cli::Counted(layer.Ordered, "kind") + ", of which this build implements " +
             std::to_string(layer.Implemented));
  }
  if (damage::FewLand(plan.value().Landing)) out.note(damage::LandingLine(plan.value().Landing));
  out.note("a real run would write " + shared::Listed(plan.value().Writes) + " in " + plan.value().Out);
  cli::SayWhatIsInTheWay(out, plan.value().Out, plan.value().There, settings.Overwrite);
  return cli::Finish(out, cli::kCodeOK);
}

// Makes the copy and its manifest, then reports them. No line says a file was written until
// Corrupt has returned success, which it does only after the whole set is committed.
cli::ExitCode writeDamaged(cli::Streams& out, Opened& opened, const Flags& flags, const catalog::Catalog& described,
                      cli::Halt& watcher, bool verbose) {
  const Settings settings = flags.settings();
  // With --verbose the copy counts its records into the progress, which passes the watcher's
  // answer through.
  cli::Progress told(out, watcher);
  // Both arms need one type for the result to be a reference to the object itself, hence the cast
  // to the base. The progress object is declared outside the choice because the reference has to
  // stay valid through the whole copy.
  rvane::generate::Halt& stop = verbose ? static_cast<rvane::generate::Halt&>(told) : watcher;
  // Said before anything is written, as a dry run says it.
  for (const std::string& line : damage::Overweight(settings.Policy(), described, settings.Seed, {opened.Table()}, {opened.ValueBytes()}))
    out.warn(line);
  // The one reading of the clock: when the run began, the manifest's time stamp.
  const auto at = std::chrono::system_clock::now();
  // Corrupt closes the source on every way out, so it can be called once for an opened file. The
  // lines below use only its result and the table's row count, not the file's records.
  auto done = opened.Corrupt(settings, described, stop, at, store::TheSystem());
  if (!done.ok()) return cli::Fail(out, done.error());
  out.note(shared::Listed(done.value().Written) + " written to " + done.value().Out);
  for (const std::string& line : damage::SummaryOf(done.value().Counts, settings.Manifest, "a larger --rows or another --seed")) out.note(line);
  damage::SayNothingDamaged(out, done.value().Counts, opened.Table().Rows, "--rows");
  // A warning, not a note: --quiet must not hide that verify will refuse the manifest.
  for (const command::damage::Oversize& big : done.value().Oversized) out.warn(command::damage::OversizeSentence(big));
  // The files are committed by now, so what is left over is warned about and does not change the
  // exit code.
  for (const std::string& line : done.value().Leftovers) out.warn(line);
  return cli::Finish(out, cli::kCodeOK);
}

// The checks run from cheap to costly: the flags alone, the flags against the catalog, the
// source's name, the output directory, and only then the file itself. A mistyped flag is therefore
// told at once, even when the file is large.
cli::ExitCode corruptFile(cli::Streams& out, const std::string& path, const Flags& flags, bool verbose) {
  // A seed nothing could repeat the run from is refused before anything is read.
  if (fault::Status blank = cli::SeedNotBlank(flags.seed); !blank.ok()) {
    // The shared advice speaks of a run that draws its own seed. Here a seed left out is the
    // default "0", so the advice is replaced, as it is for a seed that is too long.
    return cli::Fail(out, std::move(blank).error().DoInstead(
                         "give a seed such as --seed 42, or leave --seed out to run with seed 0"));
  }
  // Leaving --out off gives ".", so an empty text here was passed on purpose or by an unset
  // variable.
  if (fault::Status given = cli::OutNotEmpty(flags.out); !given.ok()) return cli::Fail(out, given.error());
  if (fault::Status fits = cli::SeedFits(flags.seed); !fits.ok())
    return cli::Fail(out, std::move(fits).error().DoInstead("shorten the seed, or leave --seed out to run with seed 0"));
  const auto& described = catalogyaml::Load();
  if (!described.ok()) return cli::Fail(out, described.error());
  const Settings settings = flags.settings();
  if (fault::Status usable = Check(settings, described.value()); !usable.ok())
    return cli::Fail(out, usable.error());
  if (fault::Status usable = CheckSource(path); !usable.ok()) return cli::Fail(out, usable.error());
  if (fault::Status usable = CheckOutput(path, settings, store::TheSystem()); !usable.ok()) return cli::Fail(out, usable.error());

  // Watched from the survey on, so that an interrupt while a large file is read and its
  // columns are worked out ends the run as cleanly as one during the copy.
  std::unique_ptr<cli::Halt> watcher = cli::WatchSignals();
  auto opened = Opened::Open(path, settings, *watcher, store::TheSystem());
  // The opened source closes the file when it goes, whichever way the command ends.
  if (!opened.ok()) return cli::Fail(out, opened.error());
  // A flag the file cannot answer (a column it does not have) is told before the survey.
  if (fault::Status usable = opened.value()->Check(settings, described.value()); !usable.ok()) {
    return cli::Fail(out, usable.error());
  }

  sayWhatWasWorkedOut(out, *opened.value(), flags.dryRun);
  if (flags.dryRun) {
    // Nothing long is left to stop: an interrupt now takes its usual course.
    watcher->release();
    // Asked after the release, so that an interrupt caught before it still ends the run instead of
    // being passed over.
    if (fault::Status stopped = watcher->Stopped(); !stopped.ok()) return cli::Fail(out, stopped.error());
    return sayWhatWouldHappen(out, *opened.value(), flags, described.value());
  }
  return writeDamaged(out, *opened.value(), flags, described.value(), *watcher, verbose);
}

}  // namespace

// Turns the texts of the flags into the values the run works with and refuses nothing itself. A
// text that cannot be read is carried along for Check to refuse, so this can be called at any
// point and gives the same answer each time.
Settings Flags::settings() const {
  Settings s;
  s.Out = out;
  s.Seed = seed;
  // Names are trimmed and empty pieces dropped: "L2, ,L3" gives L2 and L3. A list of commas alone
  // gives no names, which Check refuses as it does a missing flag.
  s.Layers = NamesIn(layers);
  // Kept as typed. A blank share stands for the default one, which the plan fills in when it names
  // the share.
  s.Rows = rows;
  // Three outcomes: a known choice is stored, an unknown one is kept as text so that Check can
  // name it, and an empty one leaves the default. Dropping the unknown text would let a
  // misspelling run with the default unnoticed.
  if (const std::optional<recipe::PerRow> read = recipe::ParsePerRow(perRow)) {
    s.PerRow = *read;
  } else if (!perRow.empty()) {
    s.PerRowUnread = perRow;
  }
  s.ExcludeFields = NamesIn(excludeFields);
  // Turns the spellings "tab" and "\t" into the tab character and leaves any other text as it is;
  // whether it is a usable separator is for Check to decide.
  s.Delimiter = DelimiterIn(delimiter);
  s.Locale = locale;
  s.Overwrite = overwrite;
  // The same three outcomes as for the defects per row, with the unknown form kept for Check.
  if (const std::optional<manifestexport::Form> form = manifestexport::ParseForm(manifest)) {
    s.Manifest = *form;
  } else if (!manifest.empty()) {
    s.ManifestUnread = manifest;
  }
  return s;
}

// Built once, on the first call, and kept for the life of the process, so the reference stays
// valid. Text flags are bound through value and switches through on. A new flag needs a field in
// Flags, an entry here and, if the run is to act on it, a line in settings().
const cli::FlagTable<Flags>& BoundFlags() {
  using F = Flags;
  static const cli::FlagTable<F> kTable = [] {
    // Fallbacks come from Defaults(), so the command line and the run cannot disagree about them.
    // Flags without one, such as --layers and --rows, come back empty when not given.
    const Settings defaults = Defaults();
    return cli::FlagTable<F>{
        {.name = "layers",
         .value = &F::layers,
         .valueName = "list",
         .what = "Which lines of defence to attack, such as L2,L3. Required, because there is no safe default."},
        {.name = "rows",
         .value = &F::rows,
         .valueName = "share",
         .what = "The share of rows to damage, such as 5%. Defaults to 5%."},
        {.name = "out",
         .value = &F::out,
         .valueName = "dir",
         .what = "Write the damaged file and the manifest here. Defaults to the current directory.",
         .fallback = defaults.Out},
        {.name = "seed",
         .value = &F::seed,
         .valueName = "text",
         .what = "Draw from this seed. The same seed and the same file give the same damage.",
         .fallback = defaults.Seed},
        {.name = "delimiter",
         .value = &F::delimiter,
         .valueName = "char",
         .what = "The character between fields, for reading and for writing back. Defaults to a comma. "
                 "A tab may be written tab or \\t.",
         .fallback = defaults.Delimiter},
        {.name = "per-row",
         .value = &F::perRow,
         .valueName = "how",
         .what = shared::Alternatives(recipe::PerRowChoices()) + ", for how many defects one damaged row carries."},
        {.name = "exclude-fields",
         .value = &F::excludeFields,
         .valueName = "list",
         .what = "Columns to leave alone, whatever the layers say."},
        {.name = "locale",
         .value = &F::locale,
         .valueName = "name",
         .what = "Which locale's damage is available. It does not decide what the columns hold, the values do. "
                 "A locale this build has no data for is refused.",
         .fallback = defaults.Locale},
        {.name = "manifest", .value = &F::manifest, .valueName = "form", .what = damage::ManifestFlagHelp()},
        {.name = "overwrite", .on = &F::overwrite, .what = damage::OverwriteFlagHelp()},
        {.name = "dry-run",
         .on = &F::dryRun,
         .what = "Say what was worked out and what would be damaged, and write nothing."},
    };
  }();
  return kTable;
}

// Reads through the same table that declares the flags, so names and fields are paired in one
// place.
Flags FlagsOf(const cli::FlagSet& set) {
  Flags f;
  cli::ReadAll(set, BoundFlags(), f);
  return f;
}

cli::ExitCode Body(cli::Streams& out, const cli::Parsed& given) {
  // No path and two paths are refused alike. The delimiter is read straight from the flag set,
  // before any check of it, so that the refusal asks for the kind of file the user described, such
  // as a tab separated one.
  if (given.rest.size() != 1) {
    return cli::Fail(out, fault::Error::Refusal(
                         fault::Kind::kUsage, "corrupt takes one file",
                         "it reads a file of records and writes those records back with "
                         "damage in them",
                         "one path to a " +
                             sourcecsv::Separated(DelimiterIn(given.set.ValueOf("delimiter"))) + " file",
                         std::string(kLayersExample)));
  }
  return corruptFile(out, given.rest[0], FlagsOf(given.set), given.flags.verbose);
}

// The flag lines are made from BoundFlags, the table FlagsOf reads with, so the declared flags and
// the fields they fill stay in step.
cli::Command Record() {
  return {.name = "corrupt",
          .summary = "Damage a file this tool did not make.",
          .arguments = "<file>",
          .what = "Reads a comma separated file, works out what its columns hold from the values, and\n"
                  "writes them back damaged beside a manifest of what should happen to each defect. What\n"
                  "could not be worked out is listed rather than guessed. The layers --layers takes, what\n"
                  "each needs of the file and which this build applies, are in docs/recipe.md.",
          .example = "rvane corrupt --layers L2,L3 --rows 5% contacts.csv",
          .flags = cli::LinesOf(BoundFlags()),
          .body = [](cli::Streams& out, const cli::Parsed& given) { return Body(out, given); },
          .advice = {.data = "the file cannot be used as it stands, so change the file or the flags describing it"}};
}

}  // namespace rvane::command::corrupt
