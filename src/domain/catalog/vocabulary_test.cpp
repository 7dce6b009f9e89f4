/*
 * Checks the catalog's words from both sides: texts that must be read beside near misses that must
 * not, then the properties looked up from a layer or a value. The tests share no state and walk
 * literal tables, so a changed word, value or property has to be changed in its table as well.
 */
#include "domain/catalog/vocabulary.h"

#include <gtest/gtest.h>

namespace rvane::catalog {
namespace {

TEST(Vocabulary, KnownLayersMatchExactly) {
  for (const char* l : {"L0", "L1", "L2", "L3", "L4", "L5", "SEC", "UNI", "REV"}) EXPECT_TRUE(KnownLayer(l)) << l;
  // A number past the last layer, lower case, the empty text and a trailing space: a lookup that
  // trimmed or folded case would fail here.
  for (const char* l : {"L6", "l0", "", "SEC ", "uni"}) EXPECT_FALSE(KnownLayer(l)) << l;
}

// Each word reads as its value and is written back as the same bytes; no other text reads.
TEST(Vocabulary, EachWordReadsAsItsValueAndBack) {
  const struct {
    std::string_view word;
    Expectation value;
    // Only a rejection is not taken; a warning counts as taken, like an acceptance.
    bool taken;
  } expectations[] = {{"rejection", Expectation::kRejection, false},
                      {"acceptance", Expectation::kAcceptance, true},
                      {"warning", Expectation::kWarning, true}};
  for (const auto& c : expectations) {
    EXPECT_EQ(ParseExpectation(c.word), c.value) << c.word;
    EXPECT_EQ(Text(c.value), c.word);
    EXPECT_EQ(Taken(c.value), c.taken) << c.word;
  }
  // "hard" is a word of the confidences, so neither parser may take the other's words.
  for (const char* e : {"Rejection", "reject", "", "warning ", "hard"}) EXPECT_EQ(ParseExpectation(e), std::nullopt) << e;

  const struct {
    std::string_view word;
    Confidence value;
  } confidences[] = {{"hard", Confidence::kHard}, {"soft", Confidence::kSoft}};
  for (const auto& c : confidences) {
    EXPECT_EQ(ParseConfidence(c.word), c.value) << c.word;
    EXPECT_EQ(Text(c.value), c.word);
  }
  for (const char* c : {"HARD", "", " soft", "rejection"}) EXPECT_EQ(ParseConfidence(c), std::nullopt) << c;
}

// Every known layer, with what its damage reaches and whether it keeps the column's kind.
TEST(Vocabulary, EachLayerReachesWhatItDamages) {
  const struct {
    std::string_view layer;
    Reach reach;
    // True for REV alone although six layers share Reach::kValue, so it cannot be derived from the
    // reach.
    bool keepsKind;
  } cases[] = {{"L0", Reach::kBytes, false},  {"L1", Reach::kContainer, false}, {"L2", Reach::kValue, false},
               {"L3", Reach::kValue, false},  {"L4", Reach::kValue, false},     {"L5", Reach::kRows, false},
               {"SEC", Reach::kValue, false}, {"UNI", Reach::kValue, false},    {"REV", Reach::kValue, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(ReachOf(c.layer), c.reach) << c.layer;
    EXPECT_EQ(KeepsTheColumnsKind(c.layer), c.keepsKind) << c.layer;
  }
}

}  // namespace
}  // namespace rvane::catalog
