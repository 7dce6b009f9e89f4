/*
 * Drives the tool in process and compares its exit status and its two output channels with exact
 * texts. Most tests go through run, which hands Run an Environment with string sinks in place of
 * the standard streams; NoteHashing and Guard are also called directly, and two wording helpers of
 * cli are checked beside them. The expected texts spell out command lists, flag lists and version
 * numbers, so adding a command or a flag, or raising a version, means changing them here as well.
 */
#include "tool/dispatch.h"

#include <new>

#include <gtest/gtest.h>

#include "cli/wording.h"
#include "domain/seed/draws.h"
#include "domain/seed/sha256.h"
#include "tool/reports.h"

namespace rvane::tool {
namespace {

struct Outcome {
  int code;
  std::string out, err;
};

// The arguments leave out the program's name, so an empty list is a bare rvane. By default there
// is no terminal, which keeps colour codes out of the texts that the other tests compare.
Outcome run(std::vector<std::string> args, bool terminal = false, bool noColor = false) {
  json::StringSink out, err;
  cli::Environment env;
  env.Args = std::move(args);
  env.Stdout = &out;
  env.Stderr = &err;
  env.StderrIsTerminal = terminal;
  env.NoColorRequested = noColor;
  const int code = Run(env);
  return {code, out.Text(), err.Text()};
}

// Without a line break find gives npos, and the whole text comes back.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(Dispatch, RefusalsOfTheCommandLine) {
  // The allowed line depends on what failed: no command lists the commands and then the tool's
  // flags, an unknown command lists the commands alone, and a bad flag lists the flags of the set
  // that refused it. That is why --version is allowed after --bogus but not after verify
  // --version.
  struct Case {
    std::vector<std::string> args;
    std::string err;  // the whole log channel
  } cases[] = {
      {{},
       "error: no command given\n       a command says what to do, and this run said nothing\n"
       "       allowed: corrupt, generate, help, quick, validate, verify, --help, --json, --license, --no-color, "
       "--quiet, --verbose, --version, -h\n       try: rvane --help\n"},
      {{"genrate"},
       "error: unknown command genrate\n"
       "       this build does not define that command, and generate is one small edit away\n"
       "       allowed: corrupt, generate, help, quick, validate, verify\n       try: rvane generate\n"},
      {{"GENERATE"},
       "error: unknown command GENERATE\n"
       "       this build does not define that command, and generate is one small edit away\n"
       "       allowed: corrupt, generate, help, quick, validate, verify\n       try: rvane generate\n"},
      // Two letters swapped: more than Nearest's edits, and still the one name meant.
      {{"qucik"},
       "error: unknown command qucik\n"
       "       this build does not define that command; the nearest one it defines is quick\n"
       "       allowed: corrupt, generate, help, quick, validate, verify\n       try: rvane quick\n"},
      {{"he"},
       "error: unknown command he\n       this build does not define that command\n"
       "       allowed: corrupt, generate, help, quick, validate, verify\n       try: rvane --help\n"},
      {{"--bogus"},
       "error: --bogus is not a flag of rvane\n       this build does not define that flag\n"
       "       allowed: --help, --json, --license, --no-color, --quiet, --verbose, --version, -h\n"
       "       try: rvane --help lists every flag this build accepts\n"},
      {{"--quiet", "--verbose"},
       "error: --quiet and --verbose were both given\n       one asks for less log output and the other for more\n"
       "       allowed: one of the two, or neither\n       try: drop the flag you did not mean\n"},
      {{"--json", "--version", "--license"},
       "error: --json was given with more than one report\n"
       "       each report is its own document, and printing two of them on one channel gives a reader that stops "
       "after the first\n"
       "       allowed: one report at a time: --json with --version, or --json with --license\n"
       "       try: run the tool twice, once for each report\n"},
      {{"--version", "generate"},
       "error: a command and a report were asked for at once\n"
       "       answering one would leave the other unanswered\n"
       "       allowed: a command, or one of --help, --license and --version\n       try: run them as two commands\n"},
      {{"generate", "--dry-run=maybe"},
       "error: invalid boolean value \"maybe\" for --dry-run: parse error\n"
       "       that flag is a switch, so it is either given or not given and takes no value\n"
       "       allowed: the flag on its own, such as --json\n"
       "       try: remove the equals sign and whatever follows it\n"},
      {{"generate", "recipe.yaml", "--out"},
       "error: flag needs an argument: --out\n"
       "       that flag takes a value, and nothing came after it to be one\n"
       "       allowed: the flag with its value after it, or written as --flag=value\n"
       "       try: rvane help generate\n"},
      {{"verify", "--version"},
       "error: --version is not a flag of verify\n       this build does not define that flag\n"
       "       allowed: --help, --json, --no-color, --quiet, --verbose, -h\n       try: rvane help verify\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = run(c.args);
    // A refusal has status 2 and leaves standard output empty, so a program reading the data never
    // takes an error for it.
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, "");
  }
}

TEST(Dispatch, StatusTwoForEveryConflictOfSwitches) {
  // The rows are refused for different reasons. --quiet or --json alone lacks a command, --json
  // with --help asks for a form that help does not have, and -h quick and --license verify each
  // pair a report with a command.
  const std::vector<std::vector<std::string>> cases = {
      {"--quiet"}, {"--json"}, {"--json", "--help"}, {"--quiet", "generate", "--verbose"},
      {"generate", "--quiet", "--verbose"}, {"-h", "quick"}, {"--license", "verify"}};
  // The first argument labels a failure, so a row needs at least one.
  for (const auto& args : cases) EXPECT_EQ(run(args).code, 2) << args[0];
  EXPECT_EQ(firstLine(run({"--quiet"}).err), "error: no command given");
  EXPECT_EQ(firstLine(run({"--json"}).err), "error: no command given");
  // The tool's own flags hold --quiet and those of generate hold --verbose, so this conflict shows
  // up only once runOne has merged the two.
  EXPECT_EQ(firstLine(run({"--quiet", "generate", "--verbose"}).err), "error: --quiet and --verbose were both given");
}

TEST(Dispatch, CorruptAndQuickFlagListsAndHelpsOwnAdvice) {
  // The flags of quick and the common ones form one sorted list, with -h last because a dash sorts
  // before a letter in its second place.
  EXPECT_EQ(run({"quick", "--nope"}).err,
            "error: --nope is not a flag of quick\n       this build does not define that flag\n"
            "       allowed: --birth-date, --count, --gender, --help, --json, --locale, --no-color, --pattern, "
            "--quiet, --seed, --verbose, -h\n       try: rvane help quick\n");
  // One flag of corrupt is enough to show that its own list was printed; the rest of that list is
  // not held here.
  EXPECT_NE(run({"corrupt", "--nope"}).err.find("--exclude-fields"), std::string::npos);
  // Help reads a flag it does not know as a topic written with dashes. --genrators=1 loses its
  // dashes and its =1, and genrators is nearest to generators; zzzzzz is near no topic, so the
  // advice falls back to help's own page.
  struct Case {
    std::vector<std::string> args;
    std::string advice;
  } cases[] = {{{"help", "--generatr"}, "       try: rvane help generate\n"},
               {{"help", "--genrators=1"}, "       try: rvane help generators\n"},
               {{"help", "--qucik"}, "       try: rvane help quick\n"},
               {{"help", "--zzzzzz"}, "       try: rvane help help\n"}};
  for (const Case& c : cases) {
    const std::string err = run(c.args).err;
    // The try line closes a refusal, so cutting at its last occurrence leaves that line alone.
    // With no such line rfind gives npos and substr throws, which also fails the test.
    EXPECT_EQ(err.substr(err.rfind("       try:")), c.advice) << c.args[1];
  }
}

TEST(Dispatch, VersionReportAsTextAndJson) {
  Outcome text = run({"--version"});
  EXPECT_EQ(text.code, 0);
  EXPECT_EQ(text.out, "rvane 0.3.0\ncorruption catalog 0.1\nmanifest format 0.2\nrecipe schema 0.1\n");
  EXPECT_EQ(text.err, "");
  Outcome json = run({"--json", "--version"});
  EXPECT_EQ(json.code, 0);
  // The hashing is asked for at run time, so the test does not fix which one a machine must give.
  // Only the JSON form names it; the text form above has just the four versions.
  EXPECT_EQ(json.out, "{\"tool\":\"0.3.0\",\"catalog\":\"0.1\",\"manifest_format\":\"0.2\",\"recipe_schema\":\"0.1\","
                      "\"hashing\":\"" + std::string(seed::Name(seed::Fastest())) + "\"}\n");
}

// A hashing passed over is named with --verbose only, each on its line, with the one taken.
TEST(Dispatch, AHashingPassedOverIsToldWithVerbose) {
  // The choice is built by hand, so the notes can be checked without a hashing that really fails.
  // The order of the passed-over list is the order of the lines expected below.
  const seed::Choice fellBack{seed::Hashing::kPortable, {seed::Hashing::kVectors, seed::Hashing::kInstructions}};
  const struct Case {
    cli::Verbosity level;
    seed::Choice choice;
    std::string err;
  } cases[] = {
      {cli::Verbosity::kLevelVerbose, fellBack,
       "the vectors hashing gave other digests than the portable one on its check, so this run hashes with the "
       "portable one, which gives the same bytes\n"
       "the instructions hashing gave other digests than the portable one on its check, so this run hashes with "
       "the portable one, which gives the same bytes\n"},
      {cli::Verbosity::kLevelNormal, fellBack, ""},
      {cli::Verbosity::kLevelQuiet, fellBack, ""},
      {cli::Verbosity::kLevelVerbose, {seed::Hashing::kInstructions, {}}, ""},
  };
  for (const Case& c : cases) {
    json::StringSink data, log;
    cli::Streams out(data, &log, false);
    // The level is set directly, as applyVerbosity would do from the flags. The last row is
    // verbose as well but passes nothing over, so it stays silent.
    out.level = c.level;
    NoteHashing(out, c.choice);
    EXPECT_EQ(log.Text(), c.err);
    // The notes belong to the log, and standard output must stay free for data.
    EXPECT_EQ(data.Text(), "");
  }
}

TEST(Colour, OnlyOnATerminalWithoutNoColorAndTheLastFlagWins) {
  // The word zzz is no command, so these runs end in a refusal whose heading shows the colour
  // decision. The row with --no-color=false and noColorEnv set shows that the flag cannot overrule
  // NO_COLOR.
  struct Case {
    std::vector<std::string> args;
    bool terminal, noColorEnv, coloured;
  } cases[] = {
      {{"zzz"}, true, false, true},
      {{"zzz"}, false, false, false},
      {{"zzz"}, true, true, false},
      {{"--no-color", "zzz"}, true, false, false},
      {{"-no-color", "zzz"}, true, false, false},
      {{"--no-color=false", "zzz"}, true, false, true},
      {{"--no-color=0", "zzz"}, true, false, true},
      {{"--no-color=true", "zzz"}, true, false, false},
      {{"--no-color", "--no-color=F", "zzz"}, true, false, true},
      {{"--no-color=false", "--no-color", "zzz"}, true, false, false},
      {{"--no-color=false", "zzz"}, true, true, false},
      {{"generate", "--", "--no-color"}, true, false, true},  // after "--" it is an argument
  };
  for (const Case& c : cases) {
    const Outcome o = run(c.args, c.terminal, c.noColorEnv);
    // With a start position of 0, rfind can match only at the very beginning, so this asks whether
    // the log opens with the red heading. The colour is reset before the message itself.
    EXPECT_EQ(o.err.rfind("\x1b[31merror: \x1b[0m", 0) == 0, c.coloured) << o.err;
  }
}

TEST(Guard, AnythingThrownBecomesTheCrashReport) {
  json::StringSink out, err;
  cli::Environment env;
  env.Stdout = &out;
  env.Stderr = &err;
  // The lambdas name their return type because a body that only throws would be deduced as void,
  // which does not fit work. The line break ending the first message is expected as the three
  // bytes of U+FFFD, so a thrown text cannot break up the report. The text for std::bad_alloc
  // comes from the standard library and may differ with another one.
  struct Case {
    std::function<cli::ExitCode()> work;
    std::string shown;
  } cases[] = {
      {[]() -> cli::ExitCode { throw std::out_of_range("index 7 out of range\n"); }, "index 7 out of range\xef\xbf\xbd"},
      {[]() -> cli::ExitCode { throw std::bad_alloc(); }, "std::bad_alloc"},
      {[]() -> cli::ExitCode { throw 42; }, "an exception of a type this tool does not know"},
  };
  for (const Case& c : cases) {
    // A sink for each case keeps one report out of the next comparison.
    json::StringSink log;
    env.Stderr = &log;
    EXPECT_EQ(Guard(env, c.work), 1);
    EXPECT_EQ(log.Text(), "error: internal defect: the run stopped unexpectedly\n       " + c.shown +
                              "\n       try: report this together with the command that produced it\n");
  }
  env.Stderr = nullptr;  // no standard error: nothing is written, the status stays
  EXPECT_EQ(Guard(env, []() -> cli::ExitCode { throw 1; }), 1);
}

TEST(Wording, UncheckedHeadlineAndUnderstood) {
  // The singular is used for 1 alone, and 0 takes the plural. The hint about --quiet appears only
  // when the second argument is true.
  EXPECT_EQ(cli::UncheckedHeadline(1, false), "1 part of the recipe is not checked or not carried out");
  EXPECT_EQ(cli::UncheckedHeadline(3, true), "3 parts of the recipe are not checked or not carried out. Run without --quiet to see which.");
  EXPECT_EQ(cli::UncheckedHeadline(0, false), "0 parts of the recipe are not checked or not carried out");
  EXPECT_EQ(cli::Understood(1, 1), "1 entity and 1 field.");
  EXPECT_EQ(cli::Understood(2, 0), "2 entities and 0 fields.");
}

}  // namespace
}  // namespace rvane::tool

namespace rvane::tool {
namespace {

// A programming fault deep in the tool, such as a draw with a bound of zero, must reach the
// guard with its own text rather than end the process some other way.
TEST(Guard, ABadDrawBoundReachesTheGuardWithItsText) {
  json::StringSink out, err;
  cli::Environment env;
  env.Stdout = &out;
  env.Stderr = &err;
  const seed::Draws draws("demo");
  // IntN throws before there is a value to cast; the cast only lets the lambda return an ExitCode.
  // The middle line of the report shows that the exception's own text came through Guard
  // unchanged.
  EXPECT_EQ(Guard(env, [&]() -> cli::ExitCode { return static_cast<cli::ExitCode>(draws.IntN({"t", 1, "f", "p"}, 0)); }), 1);
  EXPECT_EQ(err.Text(),
            "error: internal defect: the run stopped unexpectedly\n"
            "       seed: IntN needs a bound above zero, got 0\n"
            "       try: report this together with the command that produced it\n");
}

}  // namespace
}  // namespace rvane::tool
