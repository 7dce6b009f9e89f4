#include "command/generate/command.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace rvane::command::generate {
namespace {

// Each flag of the command's table fills its own field and no other: every flag is given a value
// of its own, and every field is read back. A binding to the wrong member shows as a field
// holding another flag's value.
TEST(GenerateFlags, EveryFlagFillsItsOwnField) {
  const std::vector<std::string> every = {
      "--out", "o", "--seed", "s", "--format", "f", "--dialect", "d", "--manifest", "m", "--overwrite", "--dry-run"};
  cli::FlagSet g("generate");
  cli::DeclareLines(g, cli::LinesOf(BoundFlags()));
  ASSERT_TRUE(g.Parse(every).ok());
  const Flags own = FlagsOf(g);
  EXPECT_EQ(std::vector<std::string>({own.out, own.seed, own.format, own.dialect, own.manifest}),
            std::vector<std::string>({"o", "s", "f", "d", "m"}));
  EXPECT_TRUE(own.overwrite && own.dryRun);
  EXPECT_EQ(own.given, std::set<std::string>({"out", "seed", "format", "dialect", "manifest", "overwrite", "dry-run"}));
}

// Nothing given: every field holds its table's default, and nothing counts as given.
TEST(GenerateFlags, DefaultsWhenNothingIsGiven) {
  cli::FlagSet g("generate");
  cli::DeclareLines(g, cli::LinesOf(BoundFlags()));
  ASSERT_TRUE(g.Parse({}).ok());
  const Flags own = FlagsOf(g);
  EXPECT_TRUE(own.out.empty() && own.seed.empty() && own.manifest.empty() && !own.overwrite && !own.dryRun);
  EXPECT_TRUE(own.given.empty());
}

}  // namespace
}  // namespace rvane::command::generate
