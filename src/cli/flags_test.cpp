#include "cli/flags.h"

#include <gtest/gtest.h>

#include "cli/corrupt.h"
#include "cli/generate.h"
#include "cli/quick.h"
#include "testkit/refusal.h"

namespace rvane::cli {
namespace {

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
    for (const fault::Sentinel* mark : marks) EXPECT_EQ(parsed.error().Is(*mark), mark == c.mark) << c.args[0];
  }
}

// A value flag given again with the same value is taken; a switch may be given again with any
// value, the last one counting.
TEST(FlagSet, TheSameValueTwiceAndSwitchesAgainAreTaken) {
  FlagSet set = generateLike();
  ASSERT_TRUE(set.Parse({"--out=d", "--out", "d", "--dry-run", "--dry-run=false", "r"}).ok());
  EXPECT_EQ(set.ValueOf("out"), "d");
  EXPECT_FALSE(set.On("dry-run"));
}

// The name a failure was about, and the flag a mistyped name most likely meant.
TEST(FlagSet, NamesTheFailedFlagAndTheOneMeant) {
  struct Case {
    std::vector<std::string> args;
    std::string failed;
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
    EXPECT_EQ(c.failed.empty() ? std::nullopt : set.Meant(c.failed), c.meant) << c.args[0];
  }
  FlagSet fine = generateLike();
  ASSERT_TRUE(fine.Parse({"--json"}).ok());
  EXPECT_EQ(fine.Failed(), "");
}

TEST(FlagSet, ReadsSwitchesValuesAndStopsAtTheFirstNonFlag) {
  FlagSet set = generateLike();
  ASSERT_TRUE(
      set.Parse({"-json", "--out=dir", "--seed", "-5", "--dry-run=false", "recipe.yaml", "--out", "x"}).ok());
  EXPECT_TRUE(set.On("json"));
  EXPECT_FALSE(set.On("dry-run"));
  EXPECT_TRUE(set.Given("dry-run"));
  EXPECT_EQ(set.ValueOf("out"), "dir");
  EXPECT_EQ(set.ValueOf("seed"), "-5");
  EXPECT_EQ(set.Args(), (std::vector<std::string>{"recipe.yaml", "--out", "x"}));

  FlagSet ended = generateLike();
  ASSERT_TRUE(ended.Parse({"--json", "--", "--out"}).ok());
  EXPECT_EQ(ended.Args(), std::vector<std::string>{"--out"});

  FlagSet lone = generateLike();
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
    anywhere got = parseAnywhere(set, c.args);
    ASSERT_TRUE(got.failure.ok()) << got.failure.error().Text();
    EXPECT_EQ(got.rest, c.rest);
    EXPECT_EQ(set.ValueOf("out"), c.out);
    EXPECT_EQ(set.ValueOf("seed"), c.seed);
    EXPECT_EQ(set.On("dry-run"), c.dryRun);
  }
}

TEST(ParseAnywhere, AFlagWithEqualsOrAnUnknownNameTakesNoNextArgument) {
  FlagSet set = generateLike();
  anywhere got = parseAnywhere(set, {"--nope", "r"});
  EXPECT_EQ(testkit::RefusalText(got.failure), "--nope is not a flag of generate");
  EXPECT_EQ(got.rest, std::vector<std::string>{"r"});

  FlagSet last = generateLike();
  EXPECT_EQ(testkit::RefusalText(parseAnywhere(last, {"r", "--out"}).failure), "flag needs an argument: --out");
}

TEST(ParseBool, AcceptsExactlyTheTwelveSpellings) {
  for (const char* t : {"1", "t", "T", "TRUE", "true", "True"}) EXPECT_EQ(parseBool(t), true) << t;
  for (const char* f : {"0", "f", "F", "FALSE", "false", "False"}) EXPECT_EQ(parseBool(f), false) << f;
  for (const char* n : {"", "yes", "tRUE", "2", " true"}) EXPECT_FALSE(parseBool(n).has_value()) << n;
}

// Each flag of a command's table fills its own field and no other: every flag is given a value
// of its own, and every field is read back. A binding to the wrong member shows as a field
// holding another flag's value.
TEST(FlagTable, EveryFlagFillsItsOwnField) {
  const std::vector<std::string> every = {
      "--out", "o", "--seed", "s", "--format", "f", "--dialect", "d", "--manifest", "m", "--overwrite", "--dry-run"};
  FlagSet g("generate");
  declareLines(g, linesOf(generateFlagTable()));
  ASSERT_TRUE(g.Parse(every).ok());
  const generateFlags own = generateFlagsOf(g);
  EXPECT_EQ(std::vector<std::string>({own.out, own.seed, own.format, own.dialect, own.manifest}),
            std::vector<std::string>({"o", "s", "f", "d", "m"}));
  EXPECT_TRUE(own.overwrite && own.dryRun);
  EXPECT_EQ(own.given, std::set<std::string>({"out", "seed", "format", "dialect", "manifest", "overwrite", "dry-run"}));

  FlagSet c("corrupt");
  declareLines(c, linesOf(corruptFlagTable()));
  ASSERT_TRUE(c.Parse({"--out", "o", "--seed", "s", "--layers", "l", "--rows", "r", "--per-row", "p",
                       "--exclude-fields", "e", "--delimiter", "d", "--locale", "c", "--manifest", "m",
                       "--overwrite", "--dry-run"})
                  .ok());
  const takeFlags taken = takeFlagsOf(c);
  EXPECT_EQ(std::vector<std::string>({taken.out, taken.seed, taken.layers, taken.rows, taken.perRow,
                                      taken.excludeFields, taken.delimiter, taken.locale, taken.manifest}),
            std::vector<std::string>({"o", "s", "l", "r", "p", "e", "d", "c", "m"}));
  EXPECT_TRUE(taken.overwrite && taken.dryRun);

  FlagSet q("quick");
  declareLines(q, quickFlagLines());
  ASSERT_TRUE(q.Parse({"--locale", "l", "--seed", "s", "--gender", "g", "--birth-date", "b", "--count", "c"}).ok());
  const quickFlags asked = quickFlagsOf(q);
  EXPECT_EQ(std::vector<std::string>({asked.locale, asked.seed, asked.gender, asked.birthDate, asked.count}),
            std::vector<std::string>({"l", "s", "g", "b", "c"}));
}

// Nothing given: every field holds its table's default, and nothing counts as given.
TEST(FlagTable, DefaultsWhenNothingIsGiven) {
  FlagSet g("generate");
  declareLines(g, linesOf(generateFlagTable()));
  ASSERT_TRUE(g.Parse({}).ok());
  const generateFlags own = generateFlagsOf(g);
  EXPECT_TRUE(own.out.empty() && own.seed.empty() && own.manifest.empty() && !own.overwrite && !own.dryRun);
  EXPECT_TRUE(own.given.empty());

  FlagSet c("corrupt");
  declareLines(c, linesOf(corruptFlagTable()));
  ASSERT_TRUE(c.Parse({}).ok());
  const takeFlags taken = takeFlagsOf(c);
  const run::corrupt::Settings defaults = run::corrupt::Defaults();
  EXPECT_EQ(std::vector<std::string>({taken.out, taken.seed, taken.delimiter, taken.locale, taken.layers}),
            std::vector<std::string>({defaults.Out, defaults.Seed, defaults.Delimiter, defaults.Locale, ""}));

  FlagSet q("quick");
  declareLines(q, quickFlagLines());
  ASSERT_TRUE(q.Parse({}).ok());
  EXPECT_EQ(quickFlagsOf(q).count, "1");
}

// The help's line of a flag: its spelling, the value name in angle brackets for a value flag.
TEST(FlagTable, HelpLinesComeFromTheTable) {
  struct fields {
    std::string out;
    bool dryRun = false;
  };
  const flagTable<fields> table = {
      {.name = "out", .value = &fields::out, .valueName = "dir", .what = "Where."},
      {.name = "dry-run", .on = &fields::dryRun, .what = "Nothing written."},
  };
  const std::vector<flagLine> lines = linesOf(table);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Shown(), "--out <dir>");
  EXPECT_EQ(lines[0].Spellings(), std::vector<std::string>({"--out"}));
  EXPECT_EQ(lines[0].what, "Where.");
  EXPECT_EQ(lines[1].Shown(), "--dry-run");
  EXPECT_EQ(lines[1].Spellings(), std::vector<std::string>({"--dry-run"}));
  // What the parser declares from the lines: a switch and a value flag, under every name.
  FlagSet set("x");
  declareLines(set, lines);
  declareLines(set, {{.names = {"h", "help"}, .isSwitch = true, .what = "Help."}});
  EXPECT_EQ(set.Spellings(), std::vector<std::string>({"--dry-run", "--help", "--out", "-h"}));
  EXPECT_TRUE(set.TakesValue("out") && !set.TakesValue("dry-run") && !set.TakesValue("h"));
  EXPECT_EQ((flagLine{.names = {"h", "help"}, .isSwitch = true}).Shown(), "-h, --help");
}

}  // namespace
}  // namespace rvane::cli
