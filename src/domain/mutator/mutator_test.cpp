/*
 * Pins how settings are read by name and kind, and which flags and text each way of making an
 * outcome leaves.
 */
#include "domain/mutator/mutator.h"

#include <gtest/gtest.h>

#include <vector>

namespace rvane::mutator {
namespace {

TEST(Parameters, ReadsByKindAndTheLastOfANameWins) {
  // Kept in a named vector because the Parameters below only views it.
  const std::vector<catalog::Parameter> given = {
      {"position", "where", std::string("start")},
      {"overshoot", "how far", std::int64_t{3}},
      {"ratio", "how much", 0.5},
      {"none", "nothing", catalog::Null{}},
      {"position", "where, again", std::string("end")},
  };
  const Parameters p(given);
  EXPECT_EQ(p.Text("position"), "end");
  EXPECT_EQ(p.Whole("overshoot"), 3);
  EXPECT_FALSE(p.Text("overshoot"));  // a number is not text
  EXPECT_FALSE(p.Whole("ratio"));     // nor is a decimal a whole number
  EXPECT_FALSE(p.Text("none"));
  EXPECT_FALSE(p.Whole("missing"));
  // Without a list the look-up has nothing to walk and ends at null.
  EXPECT_FALSE(Parameters().Text("position"));
}

TEST(Outcome, EachConstructorSaysOneThing) {
  // An empty text is a valid damaged value, so Applied, not an empty Value, tells whether damage
  // was done.
  const Outcome damaged = Outcome::Damaged("");
  EXPECT_TRUE(damaged.Applied());
  EXPECT_FALSE(damaged.ValueUnfit());
  EXPECT_EQ(damaged.Value(), "");
  const Outcome skipped = Outcome::Skipped("cannot");
  EXPECT_FALSE(skipped.Applied());
  EXPECT_FALSE(skipped.ValueUnfit());
  EXPECT_EQ(skipped.Reason(), "cannot");
  const Outcome unfit = Outcome::Unfit("does not suit");
  EXPECT_FALSE(unfit.Applied());
  EXPECT_TRUE(unfit.ValueUnfit());
  EXPECT_EQ(unfit.Reason(), "does not suit");
}

}  // namespace
}  // namespace rvane::mutator
