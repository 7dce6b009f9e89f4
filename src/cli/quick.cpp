/*
 * Runs the command that writes generated values to the data channel without a recipe. quickWith
 * checks the argument and flags and builds a request; writeValues draws a seed if none came, has
 * the request checked, then writes the values as they are produced. Refusals from run::quick carry
 * a kind and the text at fault, which quickRefusalOf turns into a problem for usage. The flags
 * come from a fixed table plus one flag for each generator setting, and the setting names are
 * asked of run::quick rather than listed.
 */
#include "cli/quick.h"

#include <algorithm>
#include <array>
#include <functional>

#include "cli/commands.h"
#include "cli/wording.h"
#include "fault/bug.h"
#include "shared/prose.h"

namespace rvane::cli {

namespace {

using run::quick::RequestRefusal;
using run::quick::RequestRefusalKind;

// The fixed words of one kind of refusal; an empty allowed text means the refusal's own list.
struct refusalWords {
  std::string_view what, why, allowed, instead;
};

// Indexed by the numeric value of RequestRefusalKind, so the rows must stand in the order of that
// enum, and a new kind needs a row here and a larger size. Some texts start or end with a blank
// because quickRefusalOf joins the value or setting on there.
constexpr std::array<refusalWords, 10> quickRefusalSays = {{
    {"", "", "", ""},  // NotRefused: never worded
    {"no generator called ", "the value asked for is not one this build can produce", "",
     "rvane help generators lists every one with what it produces"},
    {"no account is taken of that value by ",
     "one value is asked for here, so a value bound to something this generator ignores has no other "
     "column to be for. It is refused rather than accepted and forgotten",
     "", "leave the flag out, or ask for a value that does take account of it"},
    {"not a gender this command takes: ",
     "a gender may be written several ways, including the digits a database export gives, and this is "
     "not one of them",
     "", "rvane quick pesel --gender female"},
    {"not a date this command takes: ",
     "a date of birth is read as a calendar date, and the scheme carrying it accepts one way of writing "
     "one",
     "a calendar date written as YYYY-MM-DD", "rvane quick pesel --birth-date 1980-05-05"},
    {"not a number of values this command takes: ",
     "this command answers a request for a value, and a run producing none cannot be told apart from one "
     "that failed without printing anything",
     "one or more", "rvane quick pesel --count 10"},
    {"not a number of values: ",
     "how many values to produce is written as a whole number, in ordinary digits and with nothing "
     "around them",
     "", "rvane quick pesel --count 10"},
    {"this build cannot produce ",
     "values of this kind are drawn from data this build carries for some locales, and it carries none "
     "for that one",
     "", "choose a locale it is produced in with --locale. rvane help generators lists the locales of "
         "every generator"},
    {" is not a setting of ",
     "one value is asked for here, so a setting this generator does not take would change nothing. It is "
     "refused rather than accepted and forgotten",
     "", "leave the flag out, or ask for a value that takes it"},
    {" cannot be used: ",
     "a generator checks what it is told before it draws anything, so no value was written", "",
     "change the value, or leave the flag out for the default"},
}};

// The help of a generator setting, given as a flag of its own name.
struct settingLine {
  std::string_view name, valueName, what;
};

constexpr settingLine settingHelp[] = {
    {"pattern", "pattern",
     "The shape of a SKU: # for a digit, ? for a capital letter, * for either, anything else as written, such as "
     "'SKU-??####'. Quote it, since a shell reads those three characters. It is not a regular expression, and it is "
     "refused for a generator that takes no pattern."},
};

// " in " and the locale, when the refusal names one.
std::string inLocale(const RequestRefusal& refusal) {
  return refusal.Locale.empty() ? std::string() : " in " + shared::Shorten(refusal.Locale);
}

// Digits with at most a sign before them: a whole number, however large.
bool looksWhole(std::string_view text) {
  // Takes off one sign at most, so "+12" passes while "+" and "+-5" do not.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

const flagTable<quickFlags>& quickFlagTable() {
  using F = quickFlags;
  // The count is kept as text, so wholeCount can answer a bad number in this command's own words.
  static const flagTable<F> table = {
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
  return table;
}

const std::vector<flagLine>& quickFlagLines() {
  static const std::vector<flagLine> lines = [] {
    std::vector<flagLine> all = linesOf(quickFlagTable());
    std::vector<std::string> taken;
    // std::cref lets the loop run over both lists without copying them into the initializer list.
    // The names are collected before the settings are added, so a setting is compared with the
    // fixed flags only.
    for (const std::vector<flagLine>& of : {std::cref(all), std::cref(commonFlags())}) {
      for (const flagLine& line : of) taken.insert(taken.end(), line.names.begin(), line.names.end());
    }
    for (const std::string& name : run::quick::SettingNames()) {
      // A setting named like another flag would silently take that flag's place.
      if (std::find(taken.begin(), taken.end(), name) != taken.end()) {
        // A throw here leaves the static unbuilt, so the next call runs the checks again.
        throw fault::Bug("the generator setting " + name + " has the name of another flag of quick");
      }
      const auto help = std::find_if(std::begin(settingHelp), std::end(settingHelp),
                                     [&](const settingLine& s) { return s.name == name; });
      if (help == std::end(settingHelp)) throw fault::Bug("the generator setting " + name + " has no help line");
      all.push_back({.names = {name}, .valueName = std::string(help->valueName), .what = std::string(help->what)});
    }
    return all;
  }();
  return lines;
}

quickFlags quickFlagsOf(const FlagSet& set) {
  quickFlags flags;
  readAll(set, quickFlagTable(), flags);
  // Puts in an entry for each setting, given or not; settingsBy later keeps those that were given.
  for (const std::string& name : run::quick::SettingNames()) flags.settings[name] = set.ValueOf(name);
  return flags;
}

bool isSet(const FlagSet& set, const std::string& name) { return set.Given(name); }

// CountFrom decides; looksWhole only chooses the words for a text it refused. Twenty nines are all
// digits but fit no 64-bit number, so once refused they are answered as too many, while a refused
// "ten" gets the general wording. On a refusal the count is 0 and means nothing, so the caller
// must look at refused first.
countRead wholeCount(std::string_view text) {
  const auto [count, refusal] = run::quick::CountFrom(text);
  if (!refusal.Refused()) return {count, std::nullopt};
  if (looksWhole(text)) {
    return {0, problem{"more values than this build can count to: " + shared::Shorten(text),
                       "the number given is larger than a whole number this machine holds, so it was "
                       "never a number of values that could be produced",
                       "", "ask for a number of values a machine could actually write"}};
  }
  return {0, quickRefusalOf(refusal)};
}

// Only a flag that was given gets an entry, so the request can tell an absent binding from an
// empty one. The key is written birth_date while the flag is birth-date.
std::map<std::string, std::string> boundBy(const FlagSet& set, const quickFlags& flags) {
  std::map<std::string, std::string> agrees;
  if (isSet(set, "gender")) agrees["gender"] = flags.gender;
  if (isSet(set, "birth-date")) agrees["birth_date"] = flags.birthDate;
  return agrees;
}

// Filters the full map of quickFlagsOf, so a generator is not refused over a setting the user
// never gave.
std::map<std::string, std::string> settingsBy(const FlagSet& set, const quickFlags& flags) {
  std::map<std::string, std::string> settings;
  for (const auto& [name, value] : flags.settings) {
    if (isSet(set, name)) settings[name] = value;
  }
  return settings;
}

problem quickRefusalOf(const RequestRefusal& refusal) {
  const auto kind = static_cast<std::size_t>(refusal.Kind);
  // Kind 0 means nothing was refused and has only empty words. A kind beyond the table is caught
  // too, instead of reading past its end.
  if (kind == 0 || kind >= quickRefusalSays.size()) {
    throw fault::Bug("no words for the quick refusal " + std::string(run::quick::String(refusal.Kind)));
  }
  const refusalWords& row = quickRefusalSays[kind];
  // Everything echoed back was typed by the user, so it is cut to a length a line can carry.
  const std::string value = shared::Shorten(refusal.Value);
  const std::string setting = shared::Shorten(refusal.Setting);
  problem p{std::string(row.what), std::string(row.why), std::string(row.allowed), std::string(row.instead)};
  switch (refusal.Kind) {
    case RequestRefusalKind::RoleNotRead:
      p.what += value + ", which was given a " + refusal.Role + inLocale(refusal);
      break;
    case RequestRefusalKind::Unavailable:
      p.what += value + inLocale(refusal);
      break;
    case RequestRefusalKind::SettingNotRead:
      // Here the row's text goes in the middle: setting pattern and value pesel give "--pattern is
      // not a setting of pesel".
      p.what = "--" + setting + p.what + value;
      break;
    case RequestRefusalKind::SettingRefused:
      p.what = "--" + setting + p.what + (refusal.Reason ? refusal.Reason->Text() : std::string());
      if (refusal.Reason) {
        if (std::string hint = fault::InsteadOf(*refusal.Reason); !hint.empty()) p.instead = std::move(hint);
      }
      break;
    case RequestRefusalKind::UnknownGenerator:
      p.what += value;
      // Hands over the full value, not the shortened one, so the search for a similar name is not
      // misled by the cut.
      p.instead = shared::MeantOr(refusal.Value, refusal.Allowed, p.instead);
      break;
    default:
      p.what += value;
      break;
  }
  if (p.allowed.empty()) p.allowed = shared::Joined(refusal.Allowed);
  return p;
}

exitCode writeValues(streams& out, run::quick::Request request) {
  // Noted before the seed is filled in, since afterwards a drawn seed looks like a given one; the
  // note at the end depends on it.
  const bool drawn = request.Seed.empty();
  if (drawn) {
    fault::Result<std::string> seed = run::quick::NewSeed();
    if (!seed.ok()) return fail(out, seed.error());
    request.Seed = std::move(seed).value();
  }
  if (const RequestRefusal refused = run::quick::Check(request); refused.Refused()) return usage(out, quickRefusalOf(refused));

  bool written = false;
  // The held write error stops production at once: a closed pipe costs no further draws.
  const fault::Status made = run::quick::Each(request, [&](std::string_view value) -> fault::Status {
    written = true;
    out.emitBatched(value);
    if (out.dataErr()) return *out.dataErr();
    return fault::Ok();
  });
  // Values may still be waiting in the batch; sending them comes before the error is looked at
  // below, so a failure in this last write counts too.
  out.flushBatch();
  // The seed is named only if this run drew it and a value came out, so the run can be repeated
  // with --seed.
  if (drawn && written) out.note("drawn from seed " + request.Seed);
  // Production stopped by the data channel ends as the channel says: a reader that had enough,
  // or the failed write.
  if (!made.ok() && !out.dataErr()) return finishFailed(out, made.error());
  return finish(out, codeOK);
}

exitCode quickWith(streams& out, const parsed& given) {
  if (given.rest.size() != 1) {
    return usage(out, {"quick takes one generator",
                       "it produces values of the kind named, without a recipe and without writing anything",
                       "one generator name, such as pesel", "rvane quick pesel"});
  }
  // Seed and count are checked in turn and the first refusal ends the command, so the user sees
  // one problem at a time and nothing is drawn before both pass.
  const quickFlags flags = quickFlagsOf(given.set);
  if (std::optional<problem> refused = seedRefused(flags.seed)) return usage(out, *refused);
  const countRead count = wholeCount(flags.count);
  if (count.refused) return usage(out, *count.refused);
  return writeValues(out, run::quick::Request{given.rest[0], flags.locale, flags.seed, boundBy(given.set, flags),
                                         count.count, settingsBy(given.set, flags)});
}

}  // namespace rvane::cli
