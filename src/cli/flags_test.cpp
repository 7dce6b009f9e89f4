/*
 * Checks the flag parser from declaration to result: refusal texts and their marks, repeated
 * flags, where parsing stops, suggestions for mistyped names, truth values and help lines. The
 * tests that parse take a fresh set from generateLike for each row or scenario, because a set
 * remembers which flags were given and a reused one could refuse a later value as a second one.
 * The help test parses nothing: it follows a flag table through LinesOf and DeclareLines into a
 * set and looks at what was declared.
 */
#include "cli/flags.h"

#include <gtest/gtest.h>

#include "testkit/refusal.h"

namespace rvane::cli {
namespace {

// Three switches and two value flags. Neither value flag has a fallback, so an empty ValueOf in
// the tests below means nothing was stored or an empty value was given.
FlagSet generateLike() {
  FlagSet set("generate");
  set.Switch("json");
  set.Value("out");
  set.Value("seed");
  set.Switch("dry-run");
  set.Switch("h");
  return set;
}

// Each failure has its fixed message, and the ones a caller explains apart carry their mark.
TEST(FlagSet, MessagesOfTheFiveFailures) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
    // Null where the refusal carries none of the three marks, as for bad syntax and unknown names.
    const fault::Sentinel* mark;
  } cases[] = {
      {{"--nope"}, "--nope is not a flag of generate", nullptr},
      {{"-nope=1"}, "-nope is not a flag of generate", nullptr},  // as typed, without its value
      {{"--dry-run=maybe"}, "invalid boolean value \"maybe\" for --dry-run: parse error", &kSwitchGivenValue},
      {{"--dry-run="}, "invalid boolean value \"\" for --dry-run: parse error", &kSwitchGivenValue},
      {{"--dry-run=a\"b"}, "invalid boolean value \"a\\\"b\" for --dry-run: parse error", &kSwitchGivenValue},
      {{"--out"}, "flag needs an argument: --out", &kValueMissing},
      {{"---out"}, "bad flag syntax: ---out", nullptr},
      {{"-=x"}, "bad flag syntax: -=x", nullptr},
      {{"--=x"}, "bad flag syntax: --=x", nullptr},
      {{"--out", "a", "--out", "b"}, "flag given twice with different values: --out \"a\" and \"b\"", &kGivenTwice},
      {{"--seed=", "-seed", "x y"}, "flag given twice with different values: --seed \"\" and \"x y\"", &kGivenTwice},
  };
  const fault::Sentinel* marks[] = {&kSwitchGivenValue, &kValueMissing, &kGivenTwice};
  for (const Case& c : cases) {
    FlagSet set = generateLike();
    const fault::Status parsed = set.Parse(c.args);
    ASSERT_FALSE(parsed.ok()) << c.args[0];
    EXPECT_EQ(parsed.error().kind(), fault::Kind::kUsage) << c.args[0];
    EXPECT_EQ(parsed.error().Message(), c.message) << c.args[0];
    // Every mark is asked about, not just the expected one, so a refusal carrying a wrong or
    // additional mark fails too. With a null mark all three must answer false.
    for (const fault::Sentinel* mark : marks) EXPECT_EQ(parsed.error().Is(*mark), mark == c.mark) << c.args[0];
  }
}

// A value flag given again with the same value is taken; a switch may be given again with any
// value, the last one counting.
TEST(FlagSet, TheSameValueTwiceAndSwitchesAgainAreTaken) {
  FlagSet set = generateLike();
  // The two forms of out are compared by value alone, so "--out=d" and "--out d" agree. The
  // closing "r" is a non-flag and ends the parsing without failing it.
  ASSERT_TRUE(set.Parse({"--out=d", "--out", "d", "--dry-run", "--dry-run=false", "r"}).ok());
  EXPECT_EQ(set.ValueOf("out"), "d");
  EXPECT_FALSE(set.On("dry-run"));
}

// The name a failure was about, and the flag a mistyped name most likely meant.
TEST(FlagSet, NamesTheFailedFlagAndTheOneMeant) {
  struct Case {
    std::vector<std::string> args;
    std::string failed;
    // The suggestion for the failed name. A declared name such as "out", which failed only for
    // lack of a value, is expected to lead back to itself.
    std::optional<std::string> meant;
  } cases[] = {
      {{"--ouput", "x"}, "ouput", "--out"},      {{"--sed"}, "sed", "--seed"},
      {{"--dryrun"}, "dryrun", "--dry-run"},     {{"-jsno"}, "jsno", "--json"},  // two letters swapped
      {{"--frobnicate"}, "frobnicate", std::nullopt},
      {{"--out"}, "out", "--out"},               {{"---x"}, "", std::nullopt},
  };
  for (const Case& c : cases) {
    FlagSet set = generateLike();
    ASSERT_FALSE(set.Parse(c.args).ok()) << c.args[0];
    EXPECT_EQ(set.Failed(), c.failed) << c.args[0];
    // Bad syntax such as "---x" leaves no name, so Meant is not asked and the row expects none.
    EXPECT_EQ(c.failed.empty() ? std::nullopt : set.Meant(c.failed), c.meant) << c.args[0];
  }
  FlagSet fine = generateLike();
  // Success must leave Failed empty, since parseOne records the name before it knows how the flag
  // will turn out.
  ASSERT_TRUE(fine.Parse({"--json"}).ok());
  EXPECT_EQ(fine.Failed(), "");
}

TEST(FlagSet, ReadsSwitchesValuesAndStopsAtTheFirstNonFlag) {
  FlagSet set = generateLike();
  // One dash before a long name reads as that whole name, so "-json" is the switch json and not
  // four letters. The "--out" after recipe.yaml is past the stop and must not change the "dir"
  // read earlier.
  ASSERT_TRUE(
      set.Parse({"-json", "--out=dir", "--seed", "-5", "--dry-run=false", "recipe.yaml", "--out", "x"}).ok());
  EXPECT_TRUE(set.On("json"));
  EXPECT_FALSE(set.On("dry-run"));
  // Given tells that the switch was typed, even though "=false" turned it off.
  EXPECT_TRUE(set.Given("dry-run"));
  EXPECT_EQ(set.ValueOf("out"), "dir");
  EXPECT_EQ(set.ValueOf("seed"), "-5");
  EXPECT_EQ(set.Args(), (std::vector<std::string>{"recipe.yaml", "--out", "x"}));

  FlagSet ended = generateLike();
  // The "--" itself disappears, and the "--out" behind it is left as a plain argument instead of
  // being refused for its missing value.
  ASSERT_TRUE(ended.Parse({"--json", "--", "--out"}).ok());
  EXPECT_EQ(ended.Args(), std::vector<std::string>{"--out"});

  FlagSet lone = generateLike();
  // A lone "-" is no flag, so it stops the parsing and stays in Args, with "--json" unread behind
  // it.
  ASSERT_TRUE(lone.Parse({"-", "--json"}).ok());
  EXPECT_EQ(lone.Args(), (std::vector<std::string>{"-", "--json"}));
}

TEST(FlagSet, SpellingsAreSortedWithTheShortFlagLast) {
  EXPECT_EQ(generateLike().Spellings(), (std::vector<std::string>{"--dry-run", "--json", "--out", "--seed", "-h"}));
}

TEST(ParseAnywhere, FlagsStandAnywhereAndDoubleDashEndsThem) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> rest;
    // Empty where the row gives the flag no value. In the row "--seed", "--", "r" the "--" is
    // taken as the seed, so it does not end the flags.
    std::string out, seed;
    bool dryRun;
  } cases[] = {
      {{"recipe.yaml", "--out", "d", "--dry-run"}, {"recipe.yaml"}, "d", "", true},
      {{"--out", "d", "--dry-run", "recipe.yaml"}, {"recipe.yaml"}, "d", "", true},
      {{"--dry-run", "--", "--recipe.yaml"}, {"--recipe.yaml"}, "", "", true},
      {{"--seed", "-x", "r"}, {"r"}, "", "-x", false},
      {{"--seed", "--", "r"}, {"r"}, "", "--", false},
      {{"--out=d", "r", "-"}, {"r", "-"}, "d", "", false},
      {{"a", "b", "--json"}, {"a", "b"}, "", "", false},
  };
  for (const Case& c : cases) {
    FlagSet set = generateLike();
    // Args is not checked here: the positionals come back in rest, in the order typed, with those
    // after "--" appended last.
    Anywhere got = ParseAnywhere(set, c.args);
    ASSERT_TRUE(got.failure.ok()) << got.failure.error().Text();
    EXPECT_EQ(got.rest, c.rest);
    EXPECT_EQ(set.ValueOf("out"), c.out);
    EXPECT_EQ(set.ValueOf("seed"), c.seed);
    EXPECT_EQ(set.On("dry-run"), c.dryRun);
  }
}

TEST(ParseAnywhere, AFlagWithEqualsOrAnUnknownNameTakesNoNextArgument) {
  FlagSet set = generateLike();
  // The set does not know nope, so "r" is not drawn in as its value. The positionals are filled in
  // even though the parsing failed.
  Anywhere got = ParseAnywhere(set, {"--nope", "r"});
  EXPECT_EQ(testkit::RefusalText(got.failure), "--nope is not a flag of generate");
  EXPECT_EQ(got.rest, std::vector<std::string>{"r"});

  FlagSet last = generateLike();
  // No argument follows "--out" to be taken along, so the flag reaches Parse alone and is refused
  // there.
  EXPECT_EQ(testkit::RefusalText(ParseAnywhere(last, {"r", "--out"}).failure), "flag needs an argument: --out");
}

TEST(ParseBool, AcceptsExactlyTheTwelveSpellings) {
  for (const char* t : {"1", "t", "T", "TRUE", "true", "True"}) EXPECT_EQ(ParseBool(t), true) << t;
  for (const char* f : {"0", "f", "F", "FALSE", "false", "False"}) EXPECT_EQ(ParseBool(f), false) << f;
  // The match is exact: no trimming, no other mix of cases and no other numbers. An empty text is
  // no truth value either, which is why "--dry-run=" is refused above.
  for (const char* n : {"", "yes", "tRUE", "2", " true"}) EXPECT_FALSE(ParseBool(n).has_value()) << n;
}

// The help's line of a flag: its spelling, the value name in angle brackets for a value flag.
TEST(FlagTable, HelpLinesComeFromTheTable) {
  struct fields {
    std::string out;
    bool dryRun = false;
  };
  // A row is a switch exactly when its on member is bound; LinesOf derives isSwitch from that, so
  // the second row needs no value name.
  const FlagTable<fields> table = {
      {.name = "out", .value = &fields::out, .valueName = "dir", .what = "Where."},
      {.name = "dry-run", .on = &fields::dryRun, .what = "Nothing written."},
  };
  const std::vector<FlagLine> lines = LinesOf(table);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Shown(), "--out <dir>");
  EXPECT_EQ(lines[0].Spellings(), std::vector<std::string>({"--out"}));
  EXPECT_EQ(lines[0].what, "Where.");
  EXPECT_EQ(lines[1].Shown(), "--dry-run");
  EXPECT_EQ(lines[1].Spellings(), std::vector<std::string>({"--dry-run"}));
  // What the parser declares from the lines: a switch and a value flag, under every name.
  FlagSet set("x");
  DeclareLines(set, lines);
  // Written by hand because LinesOf gives each line a single name. Both names are declared, each
  // as an entry of its own.
  DeclareLines(set, {{.names = {"h", "help"}, .isSwitch = true, .what = "Help."}});
  EXPECT_EQ(set.Spellings(), std::vector<std::string>({"--dry-run", "--help", "--out", "-h"}));
  EXPECT_TRUE(set.TakesValue("out") && !set.TakesValue("dry-run") && !set.TakesValue("h"));
  EXPECT_EQ((FlagLine{.names = {"h", "help"}, .isSwitch = true}).Shown(), "-h, --help");
}

}  // namespace
}  // namespace rvane::cli
