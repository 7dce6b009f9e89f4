/*
 * Checks that a location counts as empty only while nothing in it is set, one member at a time. A
 * negative row and a related place that is itself empty both count as set.
 */
#include "domain/manifest/location.h"

#include <gtest/gtest.h>

namespace rvane::manifest {
namespace {

TEST(Location, EmptyOnlyWithNothingSet) {
  EXPECT_TRUE(Location{}.Empty());
  struct Case {
    const char* what;
    void (*set)(Location&);
  } cases[] = {
      {"entity", [](Location& l) { l.Entity = "orders"; }},
      {"row", [](Location& l) { l.Row = 1; }},
      {"negative row", [](Location& l) { l.Row = -1; }},
      {"field", [](Location& l) { l.Field = "name"; }},
      {"path", [](Location& l) { l.Path = "$.a"; }},
      {"byte offset 0 that is present", [](Location& l) { l.HasByteOffset = true; }},
      {"related", [](Location& l) { l.Related.push_back(Location{}); }},
  };
  for (const Case& c : cases) {
    // A fresh location each time, so that the one member set has to be enough by itself.
    Location l;
    c.set(l);
    EXPECT_FALSE(l.Empty()) << c.what;
  }
  // Without its flag an offset is not there at all.
  Location unflagged;
  unflagged.ByteOffset = 12;
  EXPECT_TRUE(unflagged.Empty());
}

}  // namespace
}  // namespace rvane::manifest
