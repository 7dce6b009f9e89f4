/*
 * Pins how child counts become running totals, how a row leads back to its parent, and what a cut
 * changes. Most lookups use the counts {0, 3, 0, 2}, where childless parents stand before and
 * between the owning ones, so a search that stopped at a repeated end would name the wrong parent.
 */
#include "domain/dataset/ownership.h"

#include <gtest/gtest.h>

#include <limits>

#include "fault/bug.h"

namespace rvane::dataset {
namespace {

constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();

// Totals that land exactly on the largest int64 are accepted, and a zero count after that still
// adds nothing.
TEST(OwnershipOf, EndsAreRunningTotals) {
  struct Case {
    std::vector<std::int64_t> counts, ends;
    std::int64_t rows;
  } cases[] = {
      {{0, 3, 0, 2}, {0, 3, 3, 5}, 5},
      {{}, {}, 0},
      {{0, 0}, {0, 0}, 0},
      {{1}, {1}, 1},
      {{kMost}, {kMost}, kMost},
      {{kMost - 1, 1, 0}, {kMost - 1, kMost, kMost}, kMost},
  };
  for (const Case& c : cases) {
    const Ownership o = OwnershipOf(c.counts);
    EXPECT_EQ(o.Ends(), c.ends);
    EXPECT_EQ(o.Rows(), c.rows);
  }
}

TEST(OwnershipOf, RefusesNegativeCountsAndOverflowAsProgrammingFaults) {
  EXPECT_THROW(OwnershipOf({2, -1}), fault::Bug);
  EXPECT_THROW(OwnershipOf({kMost, 1}), fault::Bug);
  // Each count is 2^62 and valid alone; together they make 2^63, one past the largest int64.
  EXPECT_THROW(OwnershipOf({kMost / 2 + 1, kMost / 2 + 1}), fault::Bug);
}

TEST(Ownership, ParentOfFindsTheOwningParentRow) {
  const Ownership o = OwnershipOf({0, 3, 0, 2});
  struct Case {
    std::int64_t row, parent;
  } cases[] = {
      {-1, kNoParent}, {0, 1},           {1, 1},
      {2, 1},         {3, 3},           {4, 3},
      {5, kNoParent},  {kMost, kNoParent}, {std::numeric_limits<std::int64_t>::min(), kNoParent},
  };
  for (const Case& c : cases) EXPECT_EQ(o.ParentOf(c.row), c.parent) << c.row;
  EXPECT_EQ(Ownership().ParentOf(0), kNoParent);
  // Both ends are 0, so there are parents but no row to own.
  EXPECT_EQ(OwnershipOf({0, 0}).ParentOf(0), kNoParent);
}

TEST(Ownership, CutCoversAtMostTheFirstRowsAndKeepsTheEnds) {
  const Ownership o = OwnershipOf({0, 3, 0, 2});
  const Ownership one = o.Cut(1);
  EXPECT_EQ(one.Rows(), 1);
  EXPECT_EQ(one.Ends(), o.Ends());
  EXPECT_EQ(one.ParentOf(0), 1);
  // The kept ends still reach row 1; the lowered row count is what refuses it.
  EXPECT_EQ(one.ParentOf(1), kNoParent);
  EXPECT_EQ(o.Rows(), 5);  // the original stays as it was

  struct Case {
    std::int64_t cut, rows;
  } cases[] = {{0, 0}, {4, 4}, {5, 5}, {6, 5}, {kMost, 5}, {-3, 0}};
  for (const Case& c : cases) EXPECT_EQ(o.Cut(c.cut).Rows(), c.rows) << c.cut;
  EXPECT_EQ(o.Cut(4).ParentOf(3), 3);
  EXPECT_EQ(o.Cut(0).ParentOf(0), kNoParent);
}

}  // namespace
}  // namespace rvane::dataset
