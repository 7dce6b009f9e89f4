#include "domain/catalog/vocabulary.h"

#include <gtest/gtest.h>

namespace rvane::catalog {
namespace {

TEST(Vocabulary, KnownSetsMatchExactly) {
  for (const char* l : {"L0", "L1", "L2", "L3", "L4", "L5", "SEC", "UNI", "REV"}) EXPECT_TRUE(KnownLayer(l)) << l;
  for (const char* l : {"L6", "l0", "", "SEC ", "uni"}) EXPECT_FALSE(KnownLayer(l)) << l;
  for (const char* e : {"rejection", "acceptance", "warning"}) EXPECT_TRUE(KnownExpectation(e));
  for (const char* e : {"Rejection", "reject", ""}) EXPECT_FALSE(KnownExpectation(e));
  EXPECT_TRUE(KnownConfidence("hard"));
  EXPECT_TRUE(KnownConfidence("soft"));
  EXPECT_FALSE(KnownConfidence("HARD"));
}

}  // namespace
}  // namespace rvane::catalog
