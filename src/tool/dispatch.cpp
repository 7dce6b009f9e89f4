/*
 * Turns the arguments into one exit status. Run puts Dispatch under Guard, so an exception ends as
 * a crash report. Dispatch parses the flags that stand before the command, then goes to runCommand
 * when a word is left and to runReports when none is. runCommand looks the word up, and runOne
 * parses what follows it and calls the command's body. The refusals made here go out through
 * cli::Fail, whose status is returned at once.
 */
#include "tool/dispatch.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flags.h"
#include "cli/streams.h"
#include "domain/seed/sha256.h"
#include "shared/prose.h"
#include "shared/text.h"
#include "tool/commands.h"
#include "tool/help.h"
#include "tool/reports.h"

namespace rvane::tool {

namespace {

using fault::Error;
using fault::Kind;

std::string firstLine(std::string_view message) { return std::string(shared::TrimmedASCII(message.substr(0, message.find('\n')))); }

// The first line of the parser's message becomes the headline, and the failure's kind picks the
// reason. Three kinds are answered on their own; whatever is left falls through to the end and is
// explained as a flag this build does not define.
cli::ExitCode flagFailure(cli::Streams& out, const fault::Error& failure, const cli::FlagSet& set, const std::string& advice) {
  const std::string what = firstLine(failure.Message());
  if (failure.Is(cli::kSwitchGivenValue)) {
    return cli::Fail(
        out, Error::Refusal(Kind::kUsage, what,
                            "that flag is a switch, so it is either given or not given and takes no value",
                            "the flag on its own, such as --json", "remove the equals sign and whatever follows it"));
  }
  if (failure.Is(cli::kValueMissing)) {
    return cli::Fail(out, Error::Refusal(Kind::kUsage, what, "that flag takes a value, and nothing came after it to be one",
                                    "the flag with its value after it, or written as --flag=value", advice));
  }
  if (failure.Is(cli::kGivenTwice)) {
    return cli::Fail(out, Error::Refusal(Kind::kUsage, what,
                                    "that flag takes one value, so the run could follow only one of the two and drop "
                                    "the other",
                                    "the flag once, or again with the same value",
                                    "keep the value you meant and remove the other"));
  }
  std::string why = "this build does not define that flag";
  std::string instead = advice;
  // Failed gives the name without its dashes, which the text below adds. A near match replaces the
  // advice passed in, so the try line names a flag instead of a help page.
  if (!set.Failed().empty()) {
    if (const std::optional<std::string> meant = set.Meant(set.Failed())) {
      why += "; the nearest one it defines is " + *meant;
      instead = *meant + " in place of --" + set.Failed();
    }
  }
  return cli::Fail(out,
              Error::Refusal(Kind::kUsage, what, std::move(why), shared::Joined(set.Spellings()), std::move(instead)));
}

// Gives a status when the two switches conflict; otherwise sets the level and gives nothing.
std::optional<cli::ExitCode> applyVerbosity(cli::Streams& out, const cli::CrossCutting& flags) {
  // The conflict is tested before the level is touched. With neither switch the level stays as it
  // was, so runOne can call this a second time with the merged flags.
  if (flags.quiet && flags.verbose) {
    return cli::Fail(out, Error::Refusal(Kind::kUsage, "--quiet and --verbose were both given",
                                           "one asks for less log output and the other for more",
                                           "one of the two, or neither", "drop the flag you did not mean"));
  }
  if (flags.quiet) out.level = cli::Verbosity::kLevelQuiet;
  else if (flags.verbose) out.level = cli::Verbosity::kLevelVerbose;
  return std::nullopt;
}

// The warning for --json given to a command that prints nothing machine readable: the run goes
// on as without it, and the warning names what does take it.
std::string jsonIgnored(const std::string& name) {
  std::vector<std::string> taking;
  for (const cli::Command& other : Commands()) {
    if (other.json) taking.push_back(other.name);
  }
  taking.push_back("--version");
  taking.push_back("--license");
  return "--json changes nothing for " + name + ", which has no machine readable output; " +
         shared::Listed(taking) + " have one";
}

cli::ExitCode runOne(cli::Streams& out, const cli::Command& v, const std::vector<std::string>& args,
                         const cli::CrossCutting& before) {
  cli::FlagSet set(v.name);
  cli::DeclareFlags(set, v);

  cli::Anywhere got = cli::ParseAnywhere(set, args);
  if (!got.failure.ok()) {
    const std::string advice = v.insteadOf ? v.insteadOf(set, args) : "rvane help " + v.name;
    return flagFailure(out, got.failure.error(), set, advice);
  }
  // Help is answered before the verbosity check, so quick -h --quiet --verbose prints the help
  // rather than a refusal.
  if (set.On("help") || set.On("h")) return PrintCommandHelp(out, v);

  // A switch counts on either side of the command: in rvane --quiet generate --verbose neither
  // parse sees both, but merged holds both and the check below refuses. A switch that is on before
  // the command cannot be turned off after it.
  const cli::CrossCutting merged{before.json || set.On("json"), before.quiet || set.On("quiet"),
                            before.verbose || set.On("verbose")};
  if (auto refused = applyVerbosity(out, merged)) return *refused;
  // NoteHashing goes by the level, so it has to follow applyVerbosity.
  NoteHashing(out, seed::Chosen());
  if (merged.json && !v.json) out.warn(jsonIgnored(v.name));
  return v.body(out, cli::Parsed{set, std::move(got.rest), merged});
}

cli::ExitCode runCommand(cli::Streams& out, const cli::FlagSet& top, const cli::CrossCutting& global) {
  // This comes before the lookup, so --version with an unknown word gets this refusal too.
  if (top.On("help") || top.On("h") || top.On("version") || top.On("license")) {
    return cli::Fail(
        out, Error::Refusal(Kind::kUsage, "a command and a report were asked for at once",
                                   "answering one would leave the other unanswered",
                                   "a command, or one of --help, --license and --version", "run them as two commands"));
  }
  // Dispatch calls this only when Args is not empty, which args[0] relies on.
  const std::vector<std::string>& args = top.Args();
  const std::string& word = args[0];
  out.verb = word;
  if (const cli::Command* named = CommandNamed(word)) {
    out.advice = named->advice;
    return runOne(out, *named, {args.begin() + 1, args.end()}, global);
  }
  const std::vector<std::string> names = CommandNames();
  std::string why = "this build does not define that command", instead = "rvane --help";
  if (auto near = shared::Meant(word, names)) {
    // One edit from a command (case aside) is a slip of the keyboard, said as such; a looser
    // guess is only the nearest name.
    std::string lower = word;
    // Only A to Z are folded, so GENERATE is at distance 0 from generate and genrate at 1. Both
    // are called one small edit away; qucik is further off and gets the looser wording.
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (shared::EditDistance(lower, *near) <= 1) {
      why += ", and " + *near + " is one small edit away";
    } else {
      why += "; the nearest one it defines is " + *near;
    }
    instead = "rvane " + *near;
  }
  return cli::Fail(out, Error::Refusal(Kind::kUsage, "unknown command " + word, std::move(why), shared::Joined(names),
                                  std::move(instead)));
}

cli::ExitCode runReports(cli::Streams& out, const cli::FlagSet& top, const cli::CrossCutting& global) {
  const bool help = top.On("help") || top.On("h");
  const bool version = top.On("version"), license = top.On("license");
  const int asked = int(help) + int(version) + int(license);
  // Tested before the help refusal below, so --json --help --version is told about the number of
  // reports.
  if (global.json && asked >= 2) {
    return cli::Fail(
        out, Error::Refusal(Kind::kUsage, "--json was given with more than one report",
                                   "each report is its own document, and printing two of them on one channel gives a "
                                   "reader that stops after the first",
                                   "one report at a time: --json with --version, or --json with --license",
                                   "run the tool twice, once for each report"));
  }
  if (global.json && help) {
    return cli::Fail(out, fault::Error::Refusal(
                         fault::Kind::kUsage, "--json was given, but the requested output has no machine readable form",
                         "--version and --license print machine readable output, and the other reports are prose",
                         "--json with --version, or --json with --license", "drop --json to get the readable form"));
  }
  if (asked == 0) {
    std::vector<std::string> accepted = CommandNames();
    for (const std::string& s : top.Spellings()) accepted.push_back(s);
    return cli::Fail(out, Error::Refusal(Kind::kUsage, "no command given",
                                           "a command says what to do, and this run said nothing",
                                           shared::Joined(accepted), "rvane --help"));
  }
  bool printed = false;
  // Called before each report, this puts an empty line between two of them and none before the
  // first. They come out as help, version, license, whatever their order in the arguments.
  const auto separate = [&] {
    if (printed) out.emit("");
    printed = true;
  };
  if (help) {
    separate();
    if (auto failed = PrintHelp(out)) return cli::FinishFailed(out, *failed);
  }
  if (version) {
    separate();
    if (auto failed = PrintVersion(out, global.json)) return cli::FinishFailed(out, *failed);
  }
  if (license) {
    separate();
    if (auto failed = PrintLicense(out, global.json)) return cli::FinishFailed(out, *failed);
  }
  return cli::Finish(out, cli::kCodeOK);
}

}  // namespace

bool DecideColor(const cli::Environment& environment) {
  bool off = false;
  // The raw arguments are read instead of a parsed set, because the refusal of a failed parse
  // needs the colour decision too. In --no-color --no-color=F the first sets off and the second
  // clears it, so colour stays on.
  for (const std::string& arg : environment.Args) {
    if (arg == "--") break;
    const std::size_t eq = arg.find('=');
    const std::string_view name = std::string_view(arg).substr(0, eq);
    if (name != "-no-color" && name != "--no-color") continue;
    // A bare flag turns colour off; a value that ParseBool cannot read leaves off as it was.
    if (eq == std::string::npos) {
      off = true;
    } else if (const std::optional<bool> b = cli::ParseBool(arg.substr(eq + 1))) {
      off = *b;
    }
  }
  // --no-color=false only clears off; it cannot bring colour back against NO_COLOR or where there
  // is no terminal.
  return environment.StderrIsTerminal && !environment.NoColorRequested && !off;
}

cli::ExitCode Dispatch(cli::Environment& environment) {
  cli::FlagSet top("rvane");
  cli::DeclareLines(top, ReportFlags());
  cli::DeclareLines(top, cli::CommonFlags());
  const fault::Status parsed = top.Parse(environment.Args);

  // The streams are made before the parse result is looked at, since a refusal is written through
  // them.
  cli::Streams out(*environment.Stdout, environment.Stderr, DecideColor(environment));
  if (!parsed.ok()) {
    return flagFailure(out, parsed.error(), top, "rvane --help lists every flag this build accepts");
  }
  // The parse stops at the first word that is not a flag, so flags after the command are not in
  // top and are left for runOne.
  const cli::CrossCutting global{top.On("json"), top.On("quiet"), top.On("verbose")};
  if (auto refused = applyVerbosity(out, global)) return *refused;
  if (!top.Args().empty()) return runCommand(out, top, global);
  return runReports(out, top, global);
}

cli::ExitCode Guard(const cli::Environment& environment, const std::function<cli::ExitCode()>& work) {
  try {
    return work();
  } catch (const std::exception& e) {
    return cli::ReportCrash(environment, e.what());
  } catch (...) {
    return cli::ReportCrash(environment, "an exception of a type this tool does not know");
  }
}

int Run(cli::Environment& environment) {
  return Guard(environment, [&] { return Dispatch(environment); });
}

}  // namespace rvane::tool
