#include "cli/wording.h"

#include <gtest/gtest.h>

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
  for (const Case& c : cases) EXPECT_EQ(counted(c.number, c.word), c.want);
}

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
    const fault::Status got = seedFits(c.seed);
    ASSERT_EQ(!got.ok(), c.refused) << c.seed.size();
    if (got.ok()) continue;
    EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::kUsage);
    EXPECT_EQ(got.error().Text(), c.what);
    EXPECT_EQ(got.error().Allowed(), "128 characters or fewer");
    EXPECT_EQ(got.error().Instead(), "shorten the seed, or leave it out and let the run draw one");
    EXPECT_FALSE(got.error().Why().empty());
  }
}

}  // namespace
}  // namespace rvane::cli
