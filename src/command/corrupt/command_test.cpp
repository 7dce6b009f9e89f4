#include "command/corrupt/command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rvane::command::corrupt {
namespace {

// Each flag of the command's table fills its own field and no other: every flag is given a value
// of its own, and every field is read back. A binding to the wrong member shows as a field
// holding another flag's value.
TEST(CorruptFlags, EveryFlagFillsItsOwnField) {
  cli::FlagSet c("corrupt");
  cli::DeclareLines(c, cli::LinesOf(BoundFlags()));
  ASSERT_TRUE(c.Parse({"--out", "o", "--seed", "s", "--layers", "l", "--rows", "r", "--per-row", "p",
                       "--exclude-fields", "e", "--delimiter", "d", "--locale", "c", "--manifest", "m",
                       "--overwrite", "--dry-run"})
                  .ok());
  const Flags taken = FlagsOf(c);
  EXPECT_EQ(std::vector<std::string>({taken.out, taken.seed, taken.layers, taken.rows, taken.perRow,
                                      taken.excludeFields, taken.delimiter, taken.locale, taken.manifest}),
            std::vector<std::string>({"o", "s", "l", "r", "p", "e", "d", "c", "m"}));
  EXPECT_TRUE(taken.overwrite && taken.dryRun);
}

// Nothing given: every field holds its table's default, and nothing counts as given.
TEST(CorruptFlags, DefaultsWhenNothingIsGiven) {
  cli::FlagSet c("corrupt");
  cli::DeclareLines(c, cli::LinesOf(BoundFlags()));
  ASSERT_TRUE(c.Parse({}).ok());
  const Flags taken = FlagsOf(c);
  const Settings defaults = Defaults();
  EXPECT_EQ(std::vector<std::string>({taken.out, taken.seed, taken.delimiter, taken.locale, taken.layers}),
            std::vector<std::string>({defaults.Out, defaults.Seed, defaults.Delimiter, defaults.Locale, ""}));
}

}  // namespace
}  // namespace rvane::command::corrupt
