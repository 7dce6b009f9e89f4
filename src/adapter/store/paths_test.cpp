/*
 * Checks the lexical rules through tables: Join's rows also exercise Clean, and each split row
 * runs Base and Dir on the same path.
 */
#include "adapter/store/paths.h"

#include <gtest/gtest.h>

namespace rvane::store::paths {
namespace {

TEST(Paths, CleanJoinBaseAndDirFollowLexicalRules) {
  struct Case {
    const char* dir;
    const char* name;
    const char* joined;
  };
  const Case cases[] = {
      {".", "customers.csv", "customers.csv"},
      {"", "customers.csv", "customers.csv"},
      {"out/", "a.csv", "out/a.csv"},
      {"out//deep/./", "a.csv", "out/deep/a.csv"},
      {"./out", ".a.csv.claim", "out/.a.csv.claim"},
      {"out/x/..", "a", "out/a"},
      {"../up", "a", "../up/a"},
      {"/", "a", "/a"},
      {"/..", "a", "/a"},
      {"/tmp/run", "", "/tmp/run"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Join(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
  }

  struct Split {
    const char* path;
    const char* base;
    const char* dir;
  };
  // Base drops trailing slashes but Dir cuts at the last one, so "out/" gives "out" for both and
  // joining the two would not restore the path.
  const Split splits[] = {
      {"out/a.csv", "a.csv", "out"}, {"a.csv", "a.csv", "."}, {"/a", "a", "/"},   {"/", "/", "/"},
      {"out/", "out", "out"},        {"", ".", "."},          {"a/b/", "b", "a/b"},
  };
  for (const Split& s : splits) {
    EXPECT_EQ(Base(s.path), s.base) << s.path;
    EXPECT_EQ(Dir(s.path), s.dir) << s.path;
  }
  EXPECT_EQ(Clean(""), ".");
  // The first ".." removes "a"; the second finds nothing left to remove and is kept.
  EXPECT_EQ(Clean("a/../.."), "..");
}

}  // namespace
}  // namespace rvane::store::paths
