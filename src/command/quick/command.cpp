/*
 * Turns a quick command line into one request to the value engine and prints the values that come
 * back. Body judges the arguments, the seed and the count, then WriteValues completes the seed,
 * has the request checked and streams the values. The bound flag table serves both the help lines
 * and the reading of values, while generator settings come by name from the engine and get their
 * help text here. Whether a flag was given is asked of the parsed set, because an empty field
 * cannot tell an empty value from a missing flag.
 */
#include "command/quick/command.h"

#include <algorithm>
#include <functional>

#include "cli/command.h"
#include "cli/wording.h"
#include "fault/bug.h"

namespace rvane::command::quick {

namespace {

// The help of a generator setting, given as a flag of its own name.
struct settingLine {
  std::string_view name, valueName, what;
};

// Needs an entry for every name SettingNames returns, since FlagLines throws on a name it cannot
// find here. A new generator setting therefore needs its line in this table too.
constexpr settingLine kSettingHelp[] = {
    {"pattern", "pattern",
     "The shape of a SKU: # for a digit, ? for a capital letter, * for either, anything else as written, such as "
     "'SKU-??####'. Quote it, since a shell reads those three characters. It is not a regular expression, and it is "
     "refused for a generator that takes no pattern."},
};

}  // namespace

const cli::FlagTable<Flags>& BoundFlags() {
  using F = Flags;
  // Each entry points at a member of Flags, and through it ReadAll fills the struct. Only count
  // has a fallback, so its text is "1" rather than empty when the flag is missing.
  static const cli::FlagTable<F> kTable = {
      {.name = "count",
       .value = &F::count,
       .valueName = "number",
       .what = "How many values to produce, one to a line. They are drawn rather than dealt, so with a short "
               "list of data behind them some may repeat.",
       .fallback = "1"},
      {.name = "locale",
       .value = &F::locale,
       .valueName = "name",
       .what = "Which locale to draw from. A generator that has no data for it is refused with the reason."},
      {.name = "seed",
       .value = &F::seed,
       .valueName = "text",
       .what = "Draw from this seed. Without it a fresh one is drawn and named on the log channel."},
      {.name = "gender",
       .value = &F::gender,
       .valueName = "female|male",
       .what = "The gender the value has to agree with. Refused for a generator that takes no account of it."},
      {.name = "birth-date",
       .value = &F::birthDate,
       .valueName = "YYYY-MM-DD",
       .what = "The date of birth the value has to agree with. Refused for a generator that takes no account of "
               "it."},
  };
  return kTable;
}

const std::vector<cli::FlagLine>& FlagLines() {
  // Built once, on the first call. If the building throws, the static stays uninitialised and the
  // next call tries again, so a faulty table never yields a partial list.
  static const std::vector<cli::FlagLine> kLines = [] {
    std::vector<cli::FlagLine> all = cli::LinesOf(BoundFlags());
    std::vector<std::string> taken;
    // The references spare a copy of either list. The names are gathered before any setting line
    // is appended, so the list is not changed while it is being walked.
    for (const std::vector<cli::FlagLine>& of : {std::cref(all), std::cref(cli::CommonFlags())}) {
      for (const cli::FlagLine& line : of) taken.insert(taken.end(), line.names.begin(), line.names.end());
    }
    for (const std::string& name : SettingNames()) {
      // A setting named like another flag would silently take that flag's place.
      if (std::find(taken.begin(), taken.end(), name) != taken.end()) {
        throw fault::Bug("the generator setting " + name + " has the name of another flag of quick");
      }
      const auto help = std::find_if(std::begin(kSettingHelp), std::end(kSettingHelp),
                                     [&](const settingLine& s) { return s.name == name; });
      if (help == std::end(kSettingHelp)) throw fault::Bug("the generator setting " + name + " has no help line");
      all.push_back({.names = {name}, .valueName = std::string(help->valueName), .what = std::string(help->what)});
    }
    return all;
  }();
  return kLines;
}

Flags FlagsOf(const cli::FlagSet& set) {
  Flags flags;
  cli::ReadAll(set, BoundFlags(), flags);
  // Asks for the same names FlagLines declares, so the set must have been declared from those
  // lines. Every setting gets an entry here, given or not, and SettingsBy later drops those not
  // given.
  for (const std::string& name : SettingNames()) flags.settings[name] = set.ValueOf(name);
  return flags;
}

bool IsSet(const cli::FlagSet& set, const std::string& name) { return set.Given(name); }

std::map<std::string, std::string> BoundBy(const cli::FlagSet& set, const Flags& flags) {
  std::map<std::string, std::string> agrees;
  if (IsSet(set, "gender")) agrees["gender"] = flags.gender;
  // The key changes from the flag's hyphen to an underscore, because birth_date is the role name
  // Check looks up: --birth-date 1980-05-05 becomes birth_date with 1980-05-05.
  if (IsSet(set, "birth-date")) agrees["birth_date"] = flags.birthDate;
  return agrees;
}

std::map<std::string, std::string> SettingsBy(const cli::FlagSet& set, const Flags& flags) {
  std::map<std::string, std::string> settings;
  for (const auto& [name, value] : flags.settings) {
    // Without this test an untouched --pattern would be passed on, and Check would refuse every
    // generator that takes no pattern.
    if (IsSet(set, name)) settings[name] = value;
  }
  return settings;
}

cli::ExitCode WriteValues(cli::Streams& out, Wanted wanted) {
  // Remembered before the seed is filled in, since afterwards a drawn seed looks just like a given
  // one.
  const bool drawn = wanted.Seed.empty();
  if (drawn) {
    fault::Result<std::string> seed = NewSeed();
    if (!seed.ok()) return cli::Fail(out, seed.error());
    wanted.Seed = std::move(seed).value();
  }
  // Runs to the end before the first value is produced, so a refused request leaves the data
  // channel empty. It comes after the draw because the check already builds its value source from
  // the seed.
  if (fault::Status usable = Check(wanted); !usable.ok()) return cli::Fail(out, usable.error());

  bool written = false;
  // The held write error stops production at once: a closed pipe costs no further draws.
  const fault::Status made = Each(wanted, [&](std::string_view value) -> fault::Status {
    written = true;
    out.emitBatched(value);
    // Values go out in batches, so an error may show only on a later value, once a full batch is
    // sent.
    if (out.dataErr()) return *out.dataErr();
    return fault::Ok();
  });
  // Sends the last, partly filled batch, also when production failed midway. It has to come before
  // the code below, which decides the ending by the state of the data channel.
  out.flushBatch();
  if (drawn && written) out.note("drawn from seed " + wanted.Seed);
  // Production stopped by the data channel ends as the channel says: a reader that had enough,
  // or the failed write.
  if (!made.ok() && !out.dataErr()) return cli::FinishFailed(out, made.error());
  // The success code is only what the run proposes: after a failed write to a full disk the
  // command still ends with 6.
  return cli::Finish(out, cli::kCodeOK);
}

cli::ExitCode Body(cli::Streams& out, const cli::Parsed& given) {
  if (given.rest.size() != 1) {
    return cli::Fail(out, fault::Error::Refusal(
                         fault::Kind::kUsage, "quick takes one generator",
                         "it produces values of the kind named, without a recipe and without writing anything",
                         "one generator name, such as pesel", "rvane quick pesel"));
  }
  const Flags flags = FlagsOf(given.set);
  // An empty seed is none, and one is drawn for it; a seed of white space alone is refused, as
  // every command that takes one refuses it.
  if (!flags.seed.empty()) {
    if (fault::Status blank = cli::SeedNotBlank(flags.seed); !blank.ok()) {
      return cli::Fail(out, std::move(blank).error().DoInstead(
                           "give a seed such as --seed 42, or leave --seed out and let the run draw one"));
    }
  }
  if (fault::Status fits = cli::SeedFits(flags.seed); !fits.ok()) return cli::Fail(out, fits.error());
  // Only the writing of the number is judged here. A count of 0 passes and is refused by Check,
  // after the generator's name, so "quick no_such --count 0" complains about the generator.
  const fault::Result<std::int64_t> count = CountFrom(flags.count);
  if (!count.ok()) return cli::Fail(out, count.error());
  // The members are given by position, so this list has to follow the field order of Wanted.
  return WriteValues(out, Wanted{given.rest[0], flags.locale, flags.seed, BoundBy(given.set, flags), *count,
                                             SettingsBy(given.set, flags)});
}

cli::Command Record() {
  // Filling in the flags calls FlagLines, so a setting with a clashing name or no help line throws
  // while the record is built, not when quick is run.
  return {.name = "quick",
          .summary = "Produce values, with no recipe and nothing written.",
          .arguments = "<generator>",
          .what = "Writes values of the named kind one to a line. It is the only command whose runs differ:\n"
                  "without a seed it draws a new one every time, while naming a seed makes it repeatable.",
          .example = "rvane quick pesel --count 10 --gender female",
          .flags = FlagLines(),
          .body = [](cli::Streams& out, const cli::Parsed& given) { return Body(out, given); }};
}

}  // namespace rvane::command::quick
