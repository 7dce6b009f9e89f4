/*
 * Pins the numbers that Current returns and the Reading that Compatibility gives for pairs of
 * versions. The pairs stand in one table run by one loop, and each row gives the reader's version
 * first and the document's second. Swapping the two would turn kEarlier into kLater and back, so a
 * new row must keep that order.
 */
#include "version/version.h"

#include <gtest/gtest.h>

namespace rvane::version {
namespace {

TEST(VersionTest, CurrentSpeaksTheFourVersions) {
  // These literals repeat the ones in version.h on purpose: raising a version there fails here
  // until both agree.
  const Set set = Current();
  EXPECT_EQ(set.Tool, "0.3.0");
  EXPECT_EQ(set.Catalog, "0.1");
  EXPECT_EQ(set.Manifest, "0.2");
  EXPECT_EQ(set.Recipe, "0.1");
}

TEST(VersionTest, Compatibility) {
  struct Case {
    std::string_view speaks, claimed;
    Reading want;
  };
  // Missing minor parts count as 0, so "0.2" and "0.2.0" match. The first part that differs
  // decides: "0.1.9" is earlier than "0.2" because 1 < 2, whatever follows.
  const Case cases[] = {
      {"0.2", "0.2", Reading::kAsWritten},      {"0.2", "  0.2\t\n", Reading::kAsWritten},
      {" 0.2 ", "0.2", Reading::kAsWritten},    {"0.2", "0.2.0", Reading::kAsWritten},
      {"0.2.0", "0.2", Reading::kAsWritten},    {"0.2", "0.2.0.0", Reading::kAsWritten},
      {"0.2", "0.1", Reading::kEarlier},        {"0.2", "0.1.9", Reading::kEarlier},
      {"0.2", "0", Reading::kEarlier},                                            // no minor part counts as 0
      {"0.2", "0.3", Reading::kLater},          {"0.2", "0.10", Reading::kLater},  // compared as numbers, not as text
      {"0.2", "0.2.1", Reading::kLater},        {"0.2", "0.999999999", Reading::kLater},
      {"0.2", "1.0", Reading::kUnreadable},     {"0.2", "01.2", Reading::kUnreadable},
      {"0.2", "", Reading::kUnreadable},        {"0.2", "   ", Reading::kUnreadable},
      {"0.2", "v0.2", Reading::kUnreadable},    {"0.2", ".2", Reading::kUnreadable},
      {"0.2", "-0.2", Reading::kUnreadable},    {"0.2", "0x0.2", Reading::kUnreadable},
      {"", "", Reading::kUnreadable},  // equal but empty is no version
      {"", "0.2", Reading::kUnreadable},        {"0.2", "0.02", Reading::kLater},
      {"0.2", "0.2beta", Reading::kLater},      {"0.2", "0.", Reading::kLater},
      {"0.2", "0.2.", Reading::kLater},         {"0.2", "0..2", Reading::kLater},
      {"0.2", "0.1234567890", Reading::kLater},  // ten digits is not a minor part
      {"0.2", "0.1 ", Reading::kEarlier},       {"1.4", "1.3", Reading::kEarlier},
      {"1.4", "10.4", Reading::kUnreadable},    {"10.4", "10.5", Reading::kLater},
  };
  for (const Case& c : cases) {
    // The quotes make blanks visible, so a failing "0.1 " can be told from "0.1".
    EXPECT_EQ(Compatibility(c.speaks, c.claimed), c.want) << '"' << c.speaks << "\" reading \"" << c.claimed << '"';
  }
}

}  // namespace
}  // namespace rvane::version
