/*
 * Checks SortProblems against an expected order written out in full, and on an empty list. Hint
 * takes no part in the comparison, so it tags equal problems and shows whether they kept their
 * order.
 */
#include "domain/recipe/problem.h"

#include <gtest/gtest.h>

namespace rvane::recipe {
namespace {

TEST(SortProblems, OrdersByWhereThenWhatAndKeepsTiesInPlace) {
  // The non-ASCII Where has 0xC3 where the others have a letter, and bytes compare as unsigned, so
  // it ends up last.
  std::vector<Problem> problems = {
      {.Where = "entities.b", .What = "is wrong", .Hint = "first"},
      {.Where = "entities.a", .What = "zzz"},
      {.Where = "entities.b", .What = "is wrong", .Hint = "second"},
      {.Where = "", .What = "whole file"},
      {.Where = "entities.a", .What = "aaa"},
      {.Where = "entities.b", .What = "is wrong", .Hint = "third"},
      {.Where = "Entities", .What = "upper case sorts first in byte order"},
      {.Where = "entities.\xc3\xa9", .What = "non-ASCII after ASCII"},
  };
  SortProblems(problems);
  struct Want {
    std::string where, what, hint;
  } want[] = {
      {"", "whole file", ""},
      {"Entities", "upper case sorts first in byte order", ""},
      {"entities.a", "aaa", ""},
      {"entities.a", "zzz", ""},
      {"entities.b", "is wrong", "first"},
      {"entities.b", "is wrong", "second"},
      {"entities.b", "is wrong", "third"},
      {"entities.\xc3\xa9", "non-ASCII after ASCII", ""},
  };
  // Asserted, not just expected, because the loop indexes want by the size of problems.
  ASSERT_EQ(problems.size(), std::size(want));
  for (std::size_t i = 0; i < problems.size(); ++i) {
    EXPECT_EQ(problems[i].Where, want[i].where) << i;
    EXPECT_EQ(problems[i].What, want[i].what) << i;
    EXPECT_EQ(problems[i].Hint, want[i].hint) << i;
  }
}

TEST(SortProblems, LeavesAnEmptyListEmpty) {
  std::vector<Problem> none;
  SortProblems(none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace rvane::recipe
