// The word-list store over a tree the test controls: parsing, what each call answers, and that
// the caches keep every answer, a missing list included.

#include "adapter/provider/corpus/corpus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>

namespace rvane::corpus {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A tree of a few files that counts every read, so that a test sees a cache hit.
class Watched final : public Tree {
 public:
  // Takes the files by value and moves them in, so the tree owns the bytes that Read and Paths
  // hand out as views.
  explicit Watched(std::map<std::string, std::string> files) : files_(std::move(files)) {}

  // Counts the call before looking the path up, so a read of a missing file counts too; the test
  // of missing lists depends on that. The view points into the map's own string, so the tree must
  // outlive whatever still uses it, which is why each test declares its tree before its store.
  std::optional<std::string_view> Read(std::string_view path) const override {
    ++reads;
    const auto it = files_.find(std::string(path));
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  // Lists the map's keys, in byte order, without touching the read counter.
  std::vector<std::string_view> Paths() const override {
    std::vector<std::string_view> paths;
    for (const auto& [path, bytes] : files_) paths.push_back(path);
    return paths;
  }

  // Mutable because Read is const in the interface and still has to count.
  mutable std::atomic<int> reads{0};

 private:
  std::map<std::string, std::string> files_;
};

// The atomic counter makes Watched neither copyable nor movable, so this has to return the
// temporary directly, and callers initialise their tree straight from the call. Putting it in a
// named variable first would not compile.
Watched sample() {
  return Watched({
      {"pl-PL/first.txt", "# Title\n# 2 entries, sorted by code point.\nAda\nŁucja\n"},
      {"pl-PL/second.txt", "Zenon\n"},
      {"pl-PL/headers-only.txt", "# nothing but a header\n\n"},
      {"en-US/first.txt", "Mary Ann\n"},
      {"README", "a file at the top is no locale\n"},
  });
}

TEST(Parse, KeepsEveryLineThatIsNeitherEmptyNorHeader) {
  struct Case {
    const char* text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"", {}},
      {"# header\nA\n", {"A"}},
      {"A\n\nB\n", {"A", "B"}},                       // an empty line is no entry
      {"A\r\n\r\nB\r\n", {"A", "B"}},                 // a lone carriage return is no entry
      {"A\r\r\n", {"A\r"}},                           // one carriage return only is removed
      {" inner  spaces \n", {" inner  spaces "}},     // nothing is trimmed
      {"B\nA\nB\n", {"B", "A", "B"}},                 // nor sorted or de-duplicated
      {"last line without a feed", {"last line without a feed"}},
      {"A\n #not a header\n", {"A", " #not a header"}},
  };
  // Streams the input text into the failure message, since the loop gives the cases no other name.
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.want) << c.text;
}

// README has no folder in its path, so it must not show up as a locale.
TEST(Store, LocalesAreTheTopFoldersSorted) {
  Watched tree = sample();
  Store store(tree);
  EXPECT_THAT(store.Locales(), ElementsAre("en-US", "pl-PL"));
}

TEST(Store, LoadReadsOnceAndAnswersFromTheCache) {
  Watched tree = sample();
  Store store(tree);
  const Found first = store.Load("pl-PL", "first");
  ASSERT_TRUE(first.Ok);
  EXPECT_THAT(*first.Entries, ElementsAre("Ada", "Łucja"));
  const Found again = store.Load("pl-PL", "first");
  EXPECT_TRUE(again.Ok);
  EXPECT_EQ(again.Entries, first.Entries);  // the same held list, not a copy
  EXPECT_EQ(tree.reads, 1);
}

// Three asks but one read: the first miss is remembered as an answer of its own. Entries is
// checked for null before it is dereferenced, because even a missing list must come with an empty
// one.
TEST(Store, AMissingListAnswersFalseAgainWithoutReadingTheTree) {
  Watched tree = sample();
  Store store(tree);
  for (int i = 0; i < 3; ++i) {
    const Found found = store.Load("en-US", "cities");
    EXPECT_FALSE(found.Ok);
    ASSERT_NE(found.Entries, nullptr);
    EXPECT_THAT(*found.Entries, IsEmpty());
  }
  EXPECT_EQ(tree.reads, 1);
}

// The file exists, but its header and its empty line are both dropped, which leaves no entry and
// so the same answer as a missing file.
TEST(Store, AFileOfHeadersOnlyIsNoList) {
  Watched tree = sample();
  Store store(tree);
  EXPECT_FALSE(store.Load("pl-PL", "headers-only").Ok);
}

// Both locales have a list named "first", so a cache keyed by the list name alone would give the
// second caller the wrong entries. The last check asks en-US for "second", which only pl-PL has.
TEST(Store, ListsOfOneLocaleAreNotThoseOfAnother) {
  Watched tree = sample();
  Store store(tree);
  EXPECT_THAT(*store.Load("en-US", "first").Entries, ElementsAre("Mary Ann"));
  EXPECT_THAT(*store.Load("pl-PL", "first").Entries, ElementsAre("Ada", "Łucja"));
  EXPECT_FALSE(store.Load("en-US", "second").Ok);
}

TEST(Store, JoinedPutsTheFirstListBeforeTheSecond) {
  Watched tree = sample();
  Store store(tree);
  const Found both = store.Joined("pl-PL", "first", "second");
  ASSERT_TRUE(both.Ok);
  EXPECT_THAT(*both.Entries, ElementsAre("Ada", "Łucja", "Zenon"));
  const Found swapped = store.Joined("pl-PL", "second", "first");
  EXPECT_THAT(*swapped.Entries, ElementsAre("Zenon", "Ada", "Łucja"));
  // The two pairs name four lists between them, yet only two files are read, so Joined has to
  // reuse lists already loaded.
  EXPECT_EQ(tree.reads, 2);  // each list read once for both pairs
  // Asked again after the swapped pair, the first pair still gives its own held list, so the order
  // of the names is part of what is remembered.
  EXPECT_EQ(store.Joined("pl-PL", "first", "second").Entries, both.Entries);
}

// One list being present is not enough: the answer is false with no entries, not the first list by
// itself.
TEST(Store, JoinedWithAMissingSecondCachesTheEmptyAnswer) {
  Watched tree = sample();
  Store store(tree);
  const Found found = store.Joined("pl-PL", "first", "missing");
  EXPECT_FALSE(found.Ok);
  EXPECT_THAT(*found.Entries, IsEmpty());
  // Taken after the first ask, so the test does not fix how many reads a failed join costs, only
  // that repeating it costs none.
  const int reads = tree.reads;
  EXPECT_FALSE(store.Joined("pl-PL", "first", "missing").Ok);
  EXPECT_EQ(tree.reads, reads);
  // The first list itself is still there on its own.
  EXPECT_TRUE(store.Load("pl-PL", "first").Ok);
  EXPECT_FALSE(store.Joined("pl-PL", "missing", "first").Ok);
}

// The counter inside the build shows when the cache is missed: once for pl-PL, not again for the
// repeat, and once more for en-US under the same name.
TEST(Store, DerivedBuildsOncePerLocaleAndName) {
  Watched tree = sample();
  Store store(tree);
  int builds = 0;
  const Build upper = [&](std::string_view locale) -> std::optional<List> {
    ++builds;
    const Found base = store.Load(locale, "first");  // a build may use the store itself
    if (!base.Ok) return std::nullopt;
    // A held list is shared and const, so the build adds to a copy of its own.
    List out = *base.Entries;
    out.push_back(std::string(locale));
    return out;
  };
  const Found pl = store.Derived("pl-PL", "with-locale", upper);
  ASSERT_TRUE(pl.Ok);
  EXPECT_THAT(*pl.Entries, ElementsAre("Ada", "Łucja", "pl-PL"));
  EXPECT_EQ(store.Derived("pl-PL", "with-locale", upper).Entries, pl.Entries);
  EXPECT_EQ(builds, 1);
  EXPECT_TRUE(store.Derived("en-US", "with-locale", upper).Ok);
  EXPECT_EQ(builds, 2);
}

// A build that returns none and one that returns an empty list both answer false, and both are
// remembered: four asks over two names run two builds.
TEST(Store, DerivedRemembersAFailedOrEmptyBuild) {
  Watched tree = sample();
  Store store(tree);
  int builds = 0;
  const Build failing = [&](std::string_view) -> std::optional<List> {
    ++builds;
    return std::nullopt;
  };
  const Build empty = [&](std::string_view) -> std::optional<List> {
    ++builds;
    return List{};
  };
  EXPECT_FALSE(store.Derived("pl-PL", "failing", failing).Ok);
  EXPECT_FALSE(store.Derived("pl-PL", "failing", failing).Ok);
  EXPECT_FALSE(store.Derived("pl-PL", "empty", empty).Ok);
  EXPECT_FALSE(store.Derived("pl-PL", "empty", empty).Ok);
  EXPECT_EQ(builds, 2);
}

// A build may read the store itself, and every later ask of a list is answered with the list
// first made.
TEST(Store, ABuildMayReadTheStoreAndLaterAsksShareOneList) {
  Watched tree = sample();
  Store store(tree);
  std::vector<Found> seen(8);
  // Even turns ask for the joined list and odd turns for the derived one, so seen[0] and seen[1]
  // hold the first answer of each kind.
  for (std::size_t i = 0; i < seen.size(); ++i) {
    seen[i] = i % 2 == 0 ? store.Joined("pl-PL", "first", "second")
                         : store.Derived("pl-PL", "copy", [&](std::string_view locale) {
                             return std::optional<List>(*store.Load(locale, "first").Entries);
                           });
  }
  for (std::size_t i = 0; i < seen.size(); ++i) {
    ASSERT_TRUE(seen[i].Ok);
    // Compares the pointers, so an equal list built afresh would fail; seen[6], for instance, must
    // be the very list in seen[0].
    EXPECT_EQ(seen[i].Entries, seen[i % 2].Entries);
  }
  // Compares the contents this time, since the derived list is a copy with storage of its own.
  EXPECT_EQ(*seen[1].Entries, *store.Load("pl-PL", "first").Entries);
}

// Goes through the free functions, and so the process-wide store over the embedded data. The false
// answers name lists that exist for the other locale only.
TEST(BuiltIn, HasTheTwoLocales) {
  EXPECT_THAT(Locales(), ElementsAre("en-US", "pl-PL"));
  EXPECT_TRUE(Load("pl-PL", "regions").Ok);
  EXPECT_FALSE(Load("en-US", "regions").Ok);
  EXPECT_FALSE(Load("pl-PL", "postal-places").Ok);
  EXPECT_FALSE(Load("en-US", "cities").Ok);
  EXPECT_TRUE(Joined("en-US", "first-names-female", "first-names-male").Ok);
}

}  // namespace
}  // namespace rvane::corpus
