#include "domain/seed/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "domain/seed/sha256_test.h"

namespace rvane::seed {
namespace {

class Sha256Hashing : public OfEveryHashing {};
INSTANTIATE_TEST_SUITE_P(Hashings, Sha256Hashing, ::testing::ValuesIn(kEveryHashing), HashingName);

// The hashing gives OpenSSL's digest for messages of every length up to five blocks, alone and
// side by side in every number of lanes; the messages of the lanes differ so that a mixed-up
// lane shows.
TEST_P(Sha256Hashing, GivesTheDigestOfEveryLength) {
  const Hashing hashing = GetParam();
  for (std::size_t size = 0; size <= 5 * 64; ++size) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    std::vector<std::vector<std::uint8_t>> plain;
    std::vector<std::vector<std::uint8_t>> padded;
    const std::uint8_t* messages[kMostLanes];
    for (std::size_t l = 0; l < kMostLanes; ++l) {
      plain.push_back(Message(size, static_cast<std::uint8_t>(l + 1)));
      padded.push_back(Padded(plain.back()));
    }
    for (std::size_t l = 0; l < kMostLanes; ++l) messages[l] = padded[l].data();
    const std::size_t blocks = padded[0].size() / 64;
    ASSERT_EQ(Hash(hashing, messages[0], blocks), Reference(plain[0]));
    for (std::size_t count = 1; count <= kMostLanes; ++count) {
      Words words[kMostLanes];
      HashLanes(hashing, messages, count, blocks, words);
      for (std::size_t l = 0; l < count; ++l) ASSERT_EQ(words[l], Reference(plain[l])) << count << " lanes, lane " << l;
    }
  }
}

TEST_P(Sha256Hashing, RowsOfOneMessageAreEachRowsOwnDigest) {
  const Hashing hashing = GetParam();
  EXPECT_TRUE(RowsAreEachRowsOwnDigest([hashing](const std::uint8_t* padded, std::size_t blocks, std::size_t rowAt,
                                                  std::uint64_t row, std::size_t count, Words* words) {
    HashRows(hashing, padded, blocks, rowAt, row, count, words);
  }));
}

// The check a hashing passes before a run trusts it holds for every hashing that runs.
TEST_P(Sha256Hashing, AgreesWithThePortableHashing) { EXPECT_TRUE(AgreesWithPortable(GetParam())); }

// A hashing that fails its check is passed over for the next, and named; kPortable, which the
// others are checked against, is taken without a check, and a run always has a hashing.
TEST(Sha256, ChooseFallsBackPastAHashingThatFailsItsCheck) {
  const Hashing v = Hashing::kVectors, i = Hashing::kInstructions, p = Hashing::kPortable;
  const struct Case {
    std::vector<Hashing> candidates;
    std::vector<Hashing> failing;
    Hashing chosen;
    std::vector<Hashing> distrusted;
  } cases[] = {
      {{v, i, p}, {}, v, {}},
      {{v, i, p}, {v}, i, {v}},
      {{v, i, p}, {v, i}, p, {v, i}},
      {{v, i, p}, {i}, v, {}},
      {{i, p}, {i}, p, {i}},
      {{p}, {p}, p, {}},
      {{}, {}, p, {}},
  };
  for (const Case& c : cases) {
    std::vector<Hashing> asked;
    const Choice choice = Choose(c.candidates, [&](Hashing hashing) {
      asked.push_back(hashing);
      return std::find(c.failing.begin(), c.failing.end(), hashing) == c.failing.end();
    });
    EXPECT_EQ(choice.hashing, c.chosen) << "candidates " << c.candidates.size() << ", failing " << c.failing.size();
    EXPECT_EQ(choice.distrusted, c.distrusted);
    // Checked in order until one passes, and never the yardstick itself.
    std::vector<Hashing> wanted = c.distrusted;
    if (c.chosen != p) wanted.push_back(c.chosen);
    EXPECT_EQ(asked, wanted);
  }
}

TEST(Sha256, TheFastestHashingRunsHere) { EXPECT_TRUE(Runs(Fastest())); }

// On a sound build every hashing that runs passes its check, so a run takes the fastest.
TEST(Sha256, ARunTakesTheFastestHashingThisProcessorRuns) {
  EXPECT_EQ(Chosen().hashing, Running().back());
  EXPECT_TRUE(Chosen().distrusted.empty());
  EXPECT_EQ(Fastest(), Chosen().hashing);
}

}  // namespace
}  // namespace rvane::seed
