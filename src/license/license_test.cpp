#include "license/license.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace rvane::license {
namespace {

// A file that cannot be opened gives an empty string, so a missing notice shows up as a failed
// comparison with the built-in text. Binary mode keeps the bytes as they are on disk.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the Debian package database says of the package, through dpkg-query itself.
std::string packageVersion(const std::string& package) {
  // The single quotes stop the shell from expanding ${Version} itself, so dpkg-query receives it
  // as its own format. Errors are discarded, which leaves empty output for an absent tool or
  // package.
  const std::string command = "dpkg-query -W -f='${Version}' " + package + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  return out;
}

TEST(License, ExactlyTheLibrariesThisBinaryLinks) {
  std::vector<std::string> names;
  for (const Library& l : ThirdParty()) names.emplace_back(l.Name);
  // Vectors compare element by element, so a library added, dropped or moved in the report fails
  // here.
  EXPECT_EQ(names, (std::vector<std::string>{"libfyaml", "RE2", "simdjson", "OpenSSL libcrypto", "ICU",
                                             "libstdc++, the C++ runtime"}));
}

// The versions come from the build's package configuration, so the package database that
// installed those packages must agree with each one.
TEST(License, VersionsAgreeWithTheInstalledPackagesAndNoticesWithTheirFiles) {
  for (const Library& l : ThirdParty()) {
    const std::string package(l.Notice.substr(0, l.Notice.find('/')));
    const std::string installed = packageVersion(package);
    // The skip leaves the whole test, not just this round of the loop, so the libraries after this
    // one go unchecked as well.
    if (installed.empty()) GTEST_SKIP() << "no dpkg-query to ask about " << package;
    // Checked before the search below, because an empty version would be found in any string.
    ASSERT_FALSE(l.Version.empty()) << l.Name;
    // A Debian version may wrap the upstream one in an epoch and a revision, as "1:2.3-4" wraps
    // "2.3", so the test asks for containment and not equality.
    EXPECT_NE(installed.find(l.Version), std::string::npos) << l.Name << " " << l.Version << " vs " << installed;
    EXPECT_EQ(NoticeOf(l), fileText("/usr/share/doc/" + std::string(l.Notice))) << l.Name;
    EXPECT_FALSE(l.License.empty());
    EXPECT_TRUE(l.Source.starts_with("https://")) << l.Source;
  }
}

TEST(License, OwnLicenceIsTheRootFile) {
  EXPECT_EQ(Own(), fileText(RVANE_SOURCE_DIR "/LICENSE"));
  EXPECT_TRUE(Own().starts_with("MIT License\n"));
}

TEST(License, WordListsGroupedBySourceWithThePostalListUnderBSD) {
  const std::vector<Data> rows = DataRows();
  // A fatal assertion, since front() on an empty vector is undefined; the group count below guards
  // its indexing in the same way.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows.front().Corpus, "en-US/first-names-female");
  const std::vector<Group> groups = BySource(rows);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].Project, "@faker-js/faker");
  EXPECT_EQ(groups[0].Version, "10.6.0");
  EXPECT_EQ(groups[0].License, "MIT");
  EXPECT_EQ(groups[0].Source, "https://github.com/faker-js/faker");
  EXPECT_EQ(groups[0].Corpora.size(), 9u);
  EXPECT_EQ(groups[1].Project, "zipcodes");
  EXPECT_EQ(groups[1].Version, "8.0.0");
  EXPECT_EQ(groups[1].License, "BSD-3-Clause");
  EXPECT_EQ(groups[1].Corpora, std::vector<std::string>{"en-US/postal-places"});
  // Each source's header and licence text stand in the notice the report prints.
  for (const Group& g : groups) EXPECT_NE(DataNotice().find(g.Project + " " + g.Version), std::string::npos);
  EXPECT_NE(DataNotice().find("Software License Agreement (BSD License)"), std::string::npos);
}

TEST(License, GroupsKeepFirstAppearanceAndTheFactsOfTheirFirstRow) {
  // Rows a and c share project p and version 1, so they form one group although c names another
  // licence and source. Row d has the same project at version 2 and stands alone. The order is
  // therefore p 1, q 2, p 2.
  const std::vector<Data> rows = {{"a", "p", "1", "MIT", "s1"}, {"b", "q", "2", "BSD-3-Clause", "s2"},
                                  {"c", "p", "1", "other", "s3"}, {"d", "p", "2", "MIT", "s4"}};
  const std::vector<Group> groups = BySource(rows);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].Corpora, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(groups[0].License, "MIT");
  EXPECT_EQ(groups[0].Source, "s1");
  EXPECT_EQ(groups[1].Project, "q");
  EXPECT_EQ(groups[2].Corpora, std::vector<std::string>{"d"});
}

}  // namespace
}  // namespace rvane::license
