#include "version/version.h"

#include <gtest/gtest.h>

namespace rvane::version {
namespace {

TEST(VersionTest, CurrentSpeaksTheFourVersions) {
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
  const Case cases[] = {
      {"0.2", "0.2", Reading::AsWritten},      {"0.2", "  0.2\t\n", Reading::AsWritten},
      {" 0.2 ", "0.2", Reading::AsWritten},    {"0.2", "0.2.0", Reading::AsWritten},
      {"0.2.0", "0.2", Reading::AsWritten},    {"0.2", "0.2.0.0", Reading::AsWritten},
      {"0.2", "0.1", Reading::Earlier},        {"0.2", "0.1.9", Reading::Earlier},
      {"0.2", "0", Reading::Earlier},                                            // no minor part counts as 0
      {"0.2", "0.3", Reading::Later},          {"0.2", "0.10", Reading::Later},  // compared as numbers, not as text
      {"0.2", "0.2.1", Reading::Later},        {"0.2", "0.999999999", Reading::Later},
      {"0.2", "1.0", Reading::Unreadable},     {"0.2", "01.2", Reading::Unreadable},
      {"0.2", "", Reading::Unreadable},        {"0.2", "   ", Reading::Unreadable},
      {"0.2", "v0.2", Reading::Unreadable},    {"0.2", ".2", Reading::Unreadable},
      {"0.2", "-0.2", Reading::Unreadable},    {"0.2", "0x0.2", Reading::Unreadable},
      {"", "", Reading::Unreadable},  // equal but empty is no version
      {"", "0.2", Reading::Unreadable},        {"0.2", "0.02", Reading::Later},
      {"0.2", "0.2beta", Reading::Later},      {"0.2", "0.", Reading::Later},
      {"0.2", "0.2.", Reading::Later},         {"0.2", "0..2", Reading::Later},
      {"0.2", "0.1234567890", Reading::Later},  // ten digits is not a minor part
      {"0.2", "0.1 ", Reading::Earlier},       {"1.4", "1.3", Reading::Earlier},
      {"1.4", "10.4", Reading::Unreadable},    {"10.4", "10.5", Reading::Later},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Compatibility(c.speaks, c.claimed), c.want) << '"' << c.speaks << "\" reading \"" << c.claimed << '"';
  }
}

}  // namespace
}  // namespace rvane::version
