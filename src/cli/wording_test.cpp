/*
 * Compares the text of the shared wording helpers character for character, so a reworded message
 * has to be changed here too. Each test walks a table of cases: plain strings for the counts, the
 * parts of a refusal for the seeds, and captured log output for the names a dry run found.
 */
#include "cli/wording.h"

#include <gtest/gtest.h>

#include "adapter/json/write.h"

namespace rvane::cli {
namespace {

TEST(Wording, Counted) {
  struct Case {
    std::int64_t number;
    std::string_view word, want;
  } cases[] = {
      {0, "row", "0 rows"},      {1, "table", "1 table"},   {2, "defect", "2 defects"},
      {-1, "row", "-1 rows"},    {1000000, "value", "1000000 values"},
  };
  for (const Case& c : cases) EXPECT_EQ(Counted(c.number, c.word), c.want);
}

// The limit is 128 characters, so 128 and 129 sit on either side of it. The two-byte cases tell
// characters from bytes: 130 of them are 260 bytes, and the refusal has to say 130.
TEST(Wording, SeedRefusedCountsCharactersNotBytes) {
  struct Case {
    std::string seed;
    bool refused;
    std::string what;
  } cases[] = {
      {"", false, ""},
      {std::string(128, 'x'), false, ""},
      {std::string(129, 'x'), true, "a seed longer than this tool takes: 129 characters"},
      // 128 two-byte characters: 256 bytes, still a seed that fits.
      {[] {
         std::string s;
         for (int i = 0; i < 128; ++i) s += "\xc5\x82";
         return s;
       }(),
       false, ""},
      {[] {
         std::string s;
         for (int i = 0; i < 130; ++i) s += "\xc5\x82";
         return s;
       }(),
       true, "a seed longer than this tool takes: 130 characters"},
      // A byte that does not decode counts as one character.
      {std::string(129, '\xff'), true, "a seed longer than this tool takes: 129 characters"},
  };
  for (const Case& c : cases) {
    const fault::Status got = SeedFits(c.seed);
    ASSERT_EQ(!got.ok(), c.refused) << c.seed.size();
    // A seed that fits has no error to read, so the checks below are for refusals only.
    if (got.ok()) continue;
    EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::kUsage);
    EXPECT_EQ(got.error().Text(), c.what);
    EXPECT_EQ(got.error().Allowed(), "128 characters or fewer");
    EXPECT_EQ(got.error().Instead(), "shorten the seed, or leave it out and let the run draw one");
    EXPECT_FALSE(got.error().Why().empty());
  }
}

TEST(Wording, SaysInOneLineWhatIsInTheWay) {
  const std::string dir = "out/set";
  const std::vector<std::string> there = {"a.csv", "run-note.json"};
  struct Case {
    bool overwrite;
    std::string want;
  } cases[] = {
      {false, "warning: a real run would find " + dir + "/a.csv and " + dir +
                  "/run-note.json already there and stop without writing anything, unless you add --overwrite\n"},
      {true, "with --overwrite, a real run would replace what is already there: " + dir + "/a.csv and " +
                 dir + "/run-note.json\n"},
  };
  for (const Case& c : cases) {
    // Fresh sinks for each case, so the log holds one case's line and can be compared whole.
    json::StringSink data, log;
    Streams out(data, &log, false);
    SayWhatIsInTheWay(out, dir, there, c.overwrite);
    EXPECT_EQ(log.Text(), c.want);
  }
  json::StringSink data, log;
  Streams out(data, &log, false);
  // With no names found the log stays empty, even without overwrite.
  SayWhatIsInTheWay(out, dir, {}, false);
  EXPECT_EQ(log.Text(), "");
}

}  // namespace
}  // namespace rvane::cli
