#include "shared/open_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "shared/hash.h"

namespace rvane::shared {
namespace {

// The table against std::set over runs of puts and removes, with hashes that crowd the words
// into few first slots (so runs are long, wrap round the end and cross each other) and with a
// good hash: every word held is found, every other one is not, and a removal leaves no run cut
// short.
TEST(OpenTable, HoldsWhatASetHoldsThroughPutsAndRemoves) {
  struct Case {
    const char* name;
    std::uint64_t (*hash)(std::uint64_t);
    std::size_t reserved;
  };
  const Case cases[] = {
      {"good", [](std::uint64_t w) { return Mix(w); }, 0},
      {"four first slots", [](std::uint64_t w) { return (w % 4) << 62; }, 0},
      {"all at the last slot", [](std::uint64_t) { return ~std::uint64_t{0}; }, 0},
      {"reserved", [](std::uint64_t w) { return Mix(w); }, 300},
  };
  for (const Case& c : cases) {
    OpenTable table(c.reserved);
    std::set<std::uint64_t> held;
    std::mt19937_64 draw(7);
    for (int step = 0; step < 4000; ++step) {
      const std::uint64_t word = draw() % 400 + 1;
      const auto same = [word](std::uint64_t w) { return w == word; };
      const OpenTable::Spot found = table.Find(c.hash(word), same);
      ASSERT_EQ(found.held, held.count(word) == 1) << c.name << " step " << step;
      if (found.held) {
        EXPECT_EQ(table.At(found.at), word);
        if (draw() % 2 == 0) {
          table.Remove(found.at, c.hash);
          held.erase(word);
        }
      } else {
        const std::size_t at = table.Put(found, c.hash(word), word, c.hash);
        EXPECT_EQ(table.At(at), word);
        held.insert(word);
      }
      ASSERT_EQ(table.Size(), held.size()) << c.name;
      ASSERT_LE(4 * table.Size(), 3 * table.Slots()) << c.name;
    }
    for (std::uint64_t word = 1; word <= 400; ++word) {
      EXPECT_EQ(table.Find(c.hash(word), [word](std::uint64_t w) { return w == word; }).held,
                held.count(word) == 1)
          << c.name << " " << word;
    }
  }
}

TEST(OpenTable, RoomMadeIsNeverMoved) {
  for (const std::size_t keys : {0u, 1u, 12u, 13u, 1000u}) {
    OpenTable table(keys);
    const std::size_t slots = table.Slots();
    EXPECT_LE(4 * keys, 3 * slots) << keys;
    for (std::uint64_t word = 1; word <= keys; ++word) {
      table.Put(Mix(word), word, [](std::uint64_t w) {
        ADD_FAILURE() << "a word moved";
        return w;
      });
    }
    EXPECT_EQ(table.Slots(), slots) << keys;
  }
}

// A tagged word gives its value back and tells a hash of the same low 24 bits from any other.
TEST(OpenTable, TaggedWordsKeepTheirValueAndTag) {
  for (const std::uint64_t value : {std::uint64_t{0}, std::uint64_t{1}, kTaggedValues - 1}) {
    for (const std::uint64_t hash : {std::uint64_t{0}, HashText("a"), ~std::uint64_t{0}}) {
      const std::uint64_t word = Tagged(hash, value);
      EXPECT_NE(word, 0u);
      EXPECT_EQ(TaggedValue(word), value);
      EXPECT_TRUE(SameTag(word, hash));
      EXPECT_TRUE(SameTag(word, hash ^ (std::uint64_t{1} << 24)));  // above the tag's bits
      EXPECT_FALSE(SameTag(word, hash ^ 1));
      EXPECT_FALSE(SameTag(word, hash ^ (std::uint64_t{1} << 23)));
    }
  }
}

// The hashes ahead come in order, one per key, whatever the count beside the keys fetched ahead.
TEST(HashesAhead, GivesEveryKeysHashInTurn) {
  OpenTable table(100);
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{8}, std::size_t{9}, std::size_t{50}}) {
    std::vector<std::size_t> asked;
    HashesAhead hashes(table, count, [&asked](std::size_t i) {
      asked.push_back(i);
      return Mix(i + 1);
    });
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(hashes.Next(), Mix(i + 1)) << count << " " << i;
    std::vector<std::size_t> each(count);
    for (std::size_t i = 0; i < count; ++i) each[i] = i;
    EXPECT_EQ(asked, each) << count;
  }
}

}  // namespace
}  // namespace rvane::shared
