/*
 * Checks how a record reads its marks of absence and what records and tables hold by default.
 */
#include "domain/dataset/table.h"

#include <gtest/gtest.h>

namespace rvane::dataset {
namespace {

TEST(Record, AbsentAtReadsOnlyWhatAbsentCovers) {
  // Four values but two marks: columns 2 and 3 count as present, and 100 is past the values too.
  const Record r{.Values = {"a", "", "c", "d"}, .Absent = {false, true}};
  struct Case {
    std::size_t column;
    bool absent;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {100, false}};
  for (const Case& c : cases) EXPECT_EQ(r.AbsentAt(c.column), c.absent) << c.column;
  EXPECT_FALSE(Record{}.AbsentAt(0));
}

TEST(Record, HasNoParentUnlessTold) {
  EXPECT_EQ(Record{}.Parent, kNoParent);
  EXPECT_EQ(kNoParent, -1);
  EXPECT_TRUE(Table{}.Parent.empty());
  EXPECT_EQ(Table{}.Ownership.Rows(), 0);
}

}  // namespace
}  // namespace rvane::dataset
