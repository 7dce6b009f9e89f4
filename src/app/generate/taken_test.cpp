#include "app/generate/taken.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/generate/walker.h"
#include "domain/seed/draws.h"
#include "shared/hash.h"

namespace rvane::generate {
namespace {

// Texts that are numbers in their one plain form are held apart from the others: each must
// still be told from the texts that spell the same number another way.
TEST(TakenSet, NumbersAndTheirOtherSpellingsAreDifferentTexts) {
  const std::vector<std::string> texts = {
      "0", "-0", "00", "+0", "7", "07", "-7", "-07", "-1", "1", "",
      "9223372036854775807", "-9223372036854775808", "9223372036854775808", "-9223372036854775809",
      "18446744073709551615", "18446744073709551616", "1 ", " 1", "1.0", "1e3", "٣", "abc",
      std::string("1\0", 2), std::string(200, 'x'), std::string(200, 'x') + "y"};
  TakenSet set;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_FALSE(set.contains(texts[i])) << "[" << texts[i] << "] before it was added";
    EXPECT_TRUE(set.insert(texts[i])) << "[" << texts[i] << "]";
    EXPECT_FALSE(set.insert(texts[i])) << "[" << texts[i] << "] a second time";
    for (std::size_t j = 0; j < texts.size(); ++j) {
      EXPECT_EQ(set.contains(texts[j]), j <= i) << "[" << texts[j] << "] after [" << texts[i] << "]";
    }
  }
  EXPECT_EQ(set.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    set.erase(texts[i]);
    for (std::size_t j = 0; j < texts.size(); ++j) {
      EXPECT_EQ(set.contains(texts[j]), j > i) << "[" << texts[j] << "] after removing [" << texts[i] << "]";
    }
  }
  EXPECT_EQ(set.size(), 0u);
}

// Seeded adds and removals, many of them landing on texts already held, against std::set:
// removals in the middle of a run of full slots must leave every other text findable, as the
// table grows past the room it was made with; and numbers expected as bits (from -1000 to
// 999, -1 among them) and numbers outside that span held apart. With references, the texts
// "k" and an odd number are held by that number, the others in the buffer beside them, so
// that growth and removals move words of both kinds.
TEST(TakenSet, AgreesWithAnOrderedSetThroughAddsAndRemovals) {
  struct Case {
    int expected;
    bool bits;
    bool refs;
  };
  const seed::Draws s("taken");
  for (const Case c : {Case{0, false, false}, Case{3000, false, false}, Case{3000, true, false},
                       Case{0, false, true}, Case{3000, true, true}}) {
    SCOPED_TRACE(std::to_string(c.expected) + (c.bits ? " bits" : "") + (c.refs ? " refs" : ""));
    TakenSet set(c.expected, [](std::uint64_t ref) { return "k" + std::to_string(ref); }, 3000);
    if (c.bits) set.expectNumbers(-1000, 2000);
    std::set<std::string> want;
    for (std::int64_t step = 0; step < 20000; ++step) {
      const std::int64_t n = s.IntN({"t", step, "", "n"}, 3000);  // numbers from -1500 to 1499
      std::string text = s.IntN({"t", step, "", "kind"}, 2) == 0 ? std::to_string(n - 1500) : "k" + std::to_string(n);
      const std::int64_t what = s.IntN({"t", step, "", "what"}, 4);
      if (what == 0) {
        set.erase(text);
        want.erase(text);
      } else if (what == 1) {
        ASSERT_EQ(set.contains(text), want.contains(text)) << text << " at step " << step;
      } else if (c.refs && text.front() == 'k' && n % 2 == 1) {
        ASSERT_EQ(set.insert(text, static_cast<std::uint64_t>(n)), want.insert(text).second) << text << " at step " << step;
      } else {
        ASSERT_EQ(set.insert(text), want.insert(text).second) << text << " at step " << step;
      }
      ASSERT_EQ(set.size(), want.size()) << "at step " << step;
    }
    for (std::int64_t n = 0; n < 3000; ++n) {
      for (const std::string& text : {std::to_string(n - 1500), "k" + std::to_string(n)}) {
        EXPECT_EQ(set.contains(text), want.contains(text)) << text;
      }
    }
  }
}

// Two texts whose hashes share their top 24 bits: all a slot keeps of a text's hash beside a
// reference of 40 bits, and so the same first slot too.
std::pair<std::string, std::string> textsThatMeet() {
  std::map<std::uint64_t, std::string> seen;
  for (int n = 0;; ++n) {
    std::string text = "t" + std::to_string(n);
    if (auto [at, added] = seen.try_emplace(shared::HashText(text) >> 40, text); !added) return {at->second, text};
  }
}

// A text held by reference that meets another in its hash's bits is drawn again and compared
// whole: the other is not taken for it, and each stays findable when the other is removed.
TEST(TakenSet, TextsHeldByReferenceAreComparedWhole) {
  const auto [first, second] = textsThatMeet();
  ASSERT_NE(first, second);
  int recalls = 0;
  const std::vector<std::string> texts = {first, second};
  TakenSet set(
      0,
      [&](std::uint64_t ref) {
        ++recalls;
        return texts.at(ref);
      },
      (std::uint64_t{1} << 40) - 1);
  ASSERT_TRUE(set.insert(first, 0));
  EXPECT_FALSE(set.contains(second));
  EXPECT_GE(recalls, 1) << "the two texts did not meet, so nothing was compared";
  EXPECT_TRUE(set.insert(second, 1));
  EXPECT_FALSE(set.insert(first, 0));
  EXPECT_FALSE(set.insert(second, 1));
  EXPECT_EQ(set.size(), 2u);
  set.erase(first);
  EXPECT_FALSE(set.contains(first));
  EXPECT_TRUE(set.contains(second));
  EXPECT_TRUE(set.insert(first, 0));
  set.erase(second);
  EXPECT_TRUE(set.contains(first));
  EXPECT_FALSE(set.contains(second));
}

// A domain too large for one array of jumps keeps them in a hash table: the walk still finds
// the first free position from its start, round the end too.
TEST(Walker, FindsTheFirstFreePositionInAVastDomain) {
  const std::int64_t size = std::int64_t{1} << 40;
  const seed::Draws s("walker");
  Walker w(size);
  std::set<std::int64_t> taken;
  for (std::int64_t round = 0; round < 3000; ++round) {
    // Starts crowd near the end of the domain, so that searches pass each other and wrap.
    const std::int64_t start = size - 1 - s.IntN({"vast", round, "", "start"}, 400);
    std::int64_t want = start;
    while (taken.contains(want)) want = want + 1 == size ? 0 : want + 1;
    const std::optional<std::int64_t> got = w.next(start, [&](std::int64_t at) { return !taken.contains(at); });
    ASSERT_EQ(got, want) << "round " << round;
    taken.insert(*got);
  }
}

}  // namespace
}  // namespace rvane::generate
