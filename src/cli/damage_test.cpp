/*
 * These tests hold the user-facing wording about damage to exact text: the summary after a run,
 * the plan drawn from a policy, and the refusal of a blank seed.
 */
#include "cli/damage.h"

#include <gtest/gtest.h>

#include "cli/wording.h"

namespace rvane::cli {
namespace {

TEST(DamageWording, SummaryOfARun) {
  // With nothing missing and nothing unpartnered, the summary is a single line.
  damage::Counts all;
  all.Requested = 3;
  all.Applied = 3;
  EXPECT_EQ(summaryOf(all, ""), std::vector<std::string>{"3 defects ordered, 3 applied, manifest in expectation-manifest.json"});

  // The figures must agree: 14 ordered less 1 applied leaves 13 missing, which the two ByKind
  // lines split as 1 + 12. The 2 unpartnered defects stand outside the 14.
  damage::Counts some;
  some.Requested = 14;
  some.Applied = 1;
  some.ByKind = {"  1 because the values in those rows did not suit them",
                 "  12 because this build has no implementation of them yet"};
  some.Unpartnered = 2;
  EXPECT_EQ(summaryOf(some, "gherkin"),
            (std::vector<std::string>{
                "14 defects ordered, 1 applied, manifest in expectation-manifest.json and expectation-manifest.feature",
                "13 defects could not be applied, and the manifest carries the reason for each one",
                "  1 because the values in those rows did not suit them",
                "  12 because this build has no implementation of them yet",
                "2 defects about the integrity of the set were not ordered at all, because a table of one row has no "
                "second record for such a defect to span"}));
}

TEST(DamageWording, PlannedDamageOfAPolicy) {
  // A default recipe has a policy that asks for nothing, so there is no line to print.
  recipe::Recipe r;
  EXPECT_TRUE(plannedDamage(r).empty());
  r.Policy.Layers = {"L2", "UNI"};
  // The 15 and the 9 come from the loaded catalogue and the build, so adding a kind or an
  // implementation in these layers changes this text.
  EXPECT_EQ(plannedDamage(r), std::vector<std::string>{
                                  "the policy draws on 15 kinds of damage described in L2, UNI, and this build "
                                  "implements 9 of them. A real run writes one manifest entry per ordered defect, "
                                  "applied or not"});
}

TEST(DamageWording, ABlankSeedIsRefused) {
  // U+3000 is the ideographic space, so blankness is not judged by ASCII white space alone.
  for (const char* seed : {"", " ", "\t\u3000"}) {
    const std::optional<problem> refused = blankSeedRefused(seed);
    ASSERT_TRUE(refused) << seed;
    EXPECT_EQ(refused->allowed, "a text with at least one character that is not white space");
  }
  EXPECT_EQ(blankSeedRefused(" 0 "), std::nullopt);
  EXPECT_EQ(blankSeedRefused(" ")->what, "a blank seed: \" \"");
}

}  // namespace
}  // namespace rvane::cli
