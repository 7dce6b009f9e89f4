/*
 * Pins the printed sentences word for word, using counts and landings filled in by hand, so no run
 * and no file is needed. The landing cases come first without a run, then again with the layers a
 * run applied, then with advice on drawing again, and finally inside a whole summary. The planned
 * damage is read from the built-in catalog, so its numbers move when that catalog does. Landing is
 * filled by position: layers asked, those that apply, those not implemented, those unsuited, then
 * kinds asked and kinds that land.
 */
#include "command/damage/words.h"

#include <gtest/gtest.h>

#include "cli/wording.h"
#include "testkit/catalog.h"

namespace rvane::command::damage {
namespace {

TEST(DamageWording, SummaryOfARun) {
  Counts all;
  all.Requested = 3;
  all.Applied = 3;
  EXPECT_EQ(SummaryOf(all, std::nullopt), std::vector<std::string>{"3 defects ordered, 3 applied, manifest in expectation-manifest.json"});

  Counts some;
  // With 14 ordered and 1 applied, 13 are missing, and the two lines by kind add up to that: 1 +
  // 12. Far fewer than half were applied, yet no landing line is expected, because Landing is left
  // empty here.
  some.Requested = 14;
  some.Applied = 1;
  some.ByKind = {"  1 because the values in those rows did not suit them",
                 "  12 because this build has no implementation of them yet"};
  some.Unpartnered = 2;
  // The Gherkin form puts a second file beside the JSON, with the ending .feature, and the summary
  // names both.
  EXPECT_EQ(SummaryOf(some, manifestexport::Form::kGherkin),
            (std::vector<std::string>{
                "14 defects ordered, 1 applied, manifest in expectation-manifest.json and expectation-manifest.feature",
                "13 defects could not be applied, and the manifest carries the reason for each one",
                "  1 because the values in those rows did not suit them",
                "  12 because this build has no implementation of them yet",
                "2 defects about the integrity of the set were not ordered at all, because a table of one row has no "
                "second record for such a defect to span"}));
}

TEST(DamageWording, WhichOfTheAskedLayersCanGiveDamage) {
  // The cases at index 0, 2 and 5 are used again further down, so a new case belongs at the end of
  // the list.
  struct Case {
    Landing landing;
    std::string line;
  } cases[] = {
      {{{"L1", "L2", "L3", "L5"}, {"L2", "L3"}, {"L1", "L5"}, {}, 27, 5},
       "only L2 and L3 of L1, L2, L3 and L5 hold damage this build can apply to these columns, and 5 of the 27 "
       "kinds asked can land on them. L1 and L5 have none implemented"},
      {{{"L1", "L2", "L3", "L5"}, {"L3"}, {"L1", "L5"}, {"L2"}, 27, 2},
       "only L3 of L1, L2, L3 and L5 holds damage this build can apply to these columns, and 2 of the 27 kinds "
       "asked can land on them. L1 and L5 have none implemented. L2 has none that suits these columns"},
      {{{"L2", "UNI"}, {"L2", "UNI"}, {}, {}, 15, 7},
       "each of L2 and UNI holds damage this build can apply to these columns, and 7 of the 15 kinds asked can "
       "land on them"},
      {{{"L0", "L4"}, {}, {"L0"}, {"L4"}, 12, 0},
       "none of L0 and L4 holds damage this build can apply to these columns. L0 has none implemented. L4 has "
       "none that suits these columns"},
      {{{"L2"}, {"L2"}, {}, {}, 9, 3},
       "L2 holds damage this build can apply to these columns, and 3 of the 9 kinds asked can land on them"},
      {{{"L1"}, {}, {"L1"}, {}, 5, 0}, "L1 has none implemented"},
      {{{"L4"}, {}, {}, {"L4"}, 7, 0}, "L4 has none that suits these columns"},
  };
  // No list of applied layers is passed, so these are the forecasts a dry run prints.
  for (const Case& c : cases) EXPECT_EQ(LandingLine(c.landing), c.line);

  // After a run the line says what the run applied, whatever could have landed: a run that
  // applied nothing says so.
  const Landing all = cases[2].landing;
  // An empty list is not the same as a null pointer: its address says that a run took place and
  // applied nothing.
  const std::vector<std::string> none;
  const std::vector<std::string> one = {"UNI"};
  // Given in the opposite order to the policy on purpose; the sentence still has to read "L2 and
  // UNI".
  const std::vector<std::string> both = {"UNI", "L2"};
  EXPECT_EQ(LandingLine(all, &none),
            "this run applied damage from none of L2 and UNI, and 7 of the 15 kinds asked can land on these columns");
  EXPECT_EQ(LandingLine(all, &one),
            "this run applied damage from only UNI of L2 and UNI, and 7 of the 15 kinds asked can land on these "
            "columns");
  EXPECT_EQ(LandingLine(all, &both),
            "this run applied damage from each of L2 and UNI, and 7 of the 15 kinds asked can land on these columns");
  // One layer with nothing applied reads "no damage from L1". The count of kinds is missing
  // because none can land.
  EXPECT_EQ(LandingLine(cases[5].landing, &none), "this run applied no damage from L1. L1 has none implemented");

  // Given the way to draw again, the line says apart the layers whose damage suits these columns
  // and gave none, and leaves the unsuited and unimplemented ones as they were.
  const std::string reach = "a larger --rows or another --seed";
  // L3, L4 and UNI suit the columns and only UNI is applied, so L3 and L4 are left for the
  // sentence about the draw. L2 and REV are unsuited, and no new draw would help them.
  const Landing mixed = {{"L2", "L3", "L4", "UNI", "REV"}, {"L3", "L4", "UNI"}, {}, {"L2", "REV"}, 36, 9};
  EXPECT_EQ(LandingLine(mixed, &one, reach),
            "this run applied damage from only UNI of L2, L3, L4, UNI and REV, and 9 of the 36 kinds asked can land "
            "on these columns. L3 and L4 have damage that suits these columns, but none of it was applied in this "
            "run, as the draw of rows and kinds fell elsewhere; a larger --rows or another --seed can reach it. L2 "
            "and REV have none that suits these columns");
  // Each layer that suits the columns gave damage, so there is nothing left to reach and the
  // advice changes nothing.
  EXPECT_EQ(LandingLine(all, &both, reach), LandingLine(all, &both));
  // Without the advice, L3 and L4 are not mentioned as missed at all.
  EXPECT_EQ(LandingLine(mixed, &one), "this run applied damage from only UNI of L2, L3, L4, UNI and REV, and 9 of "
                                      "the 36 kinds asked can land on these columns. L2 and REV have none that suits "
                                      "these columns");

  // A run says it after its refusals by kind when fewer than half its orders were applied.
  Counts half;
  half.Requested = 4;
  half.Applied = 2;
  half.Landing = cases[0].landing;
  // Exactly half applied, 2 of 4, is not few. The two lines are the opening one and the count of
  // missing defects, as ByKind is empty.
  EXPECT_EQ(SummaryOf(half, std::nullopt).size(), 2u);
  Counts fewer = half;
  // One of 4 is below half, so the landing line comes last, after the reasons. Its landing is the
  // one copied from half.
  fewer.Applied = 1;
  fewer.AppliedIn = {"L3"};
  fewer.ByKind = {"  3 because this build has no implementation of them yet"};
  EXPECT_EQ(SummaryOf(fewer, std::nullopt), (std::vector<std::string>{
                                      "4 defects ordered, 1 applied, manifest in expectation-manifest.json",
                                      "3 defects could not be applied, and the manifest carries the reason for each one",
                                      "  3 because this build has no implementation of them yet",
                                      "this run applied damage from only L3 of L1, L2, L3 and L5, and 5 of the 27 "
                                      "kinds asked can land on these columns. L1 and L5 have none implemented"}));
  // A dry run says it when fewer than half the kinds asked can land.
  EXPECT_TRUE(FewLand(cases[0].landing));
  // Two of 4 kinds is exactly half and does not count as few. The empty landing on the next line
  // has no layers asked and gives false as well.
  EXPECT_FALSE(FewLand(Landing{{"L2"}, {"L2"}, {}, {}, 4, 2}));
  EXPECT_FALSE(FewLand(Landing{}));
}

TEST(DamageWording, PlannedDamageOfAPolicy) {
  recipe::Recipe r;
  // A recipe without layers asks for no damage, so there is nothing to say about it.
  EXPECT_TRUE(PlannedDamage(r, testkit::BuiltIn()).empty());
  r.Policy.Layers = {"L2", "UNI"};
  // L2 describes 9 kinds and UNI 6, which makes 15; 3 and 6 of them are built, which makes 9.
  EXPECT_EQ(PlannedDamage(r, testkit::BuiltIn()), std::vector<std::string>{
                                  "the policy draws on 15 kinds of damage described in L2, UNI, and this build "
                                  "implements 9 of them. A real run writes one manifest entry per ordered defect, "
                                  "applied or not"});
}

TEST(DamageWording, ABlankSeedIsRefused) {
  // The last seed joins a tab and U+3000, the ideographic space, so white space outside ASCII has
  // to count as blank too.
  for (const char* seed : {"", " ", "\t\u3000"}) {
    const fault::Status refused = cli::SeedNotBlank(seed);
    ASSERT_FALSE(refused.ok()) << seed;
    EXPECT_EQ(fault::KindOf(refused.error()), fault::Kind::kUsage);
    EXPECT_EQ(refused.error().Allowed(), "a text with at least one character that is not white space");
  }
  // Spaces around a visible character do no harm. The refusal quotes the seed, so that a lone
  // space can be seen in the message.
  EXPECT_TRUE(cli::SeedNotBlank(" 0 ").ok());
  EXPECT_EQ(cli::SeedNotBlank(" ").error().Text(), "a blank seed: \" \"");
}

}  // namespace
}  // namespace rvane::command::damage
