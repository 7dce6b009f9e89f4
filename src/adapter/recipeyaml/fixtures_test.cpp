#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "adapter/recipeyaml/decode.h"

// libfyaml 0.7.12 leaks the 2 kB text buffer of a queued single-quoted scalar with escapes when
// the parse then fails (found by the fuzz target). Nothing outside the library can release it;
// the leak checker is told, so that every other leak still stops a run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfyaml.so\n"; }

namespace rvane::recipeyaml {
namespace {

std::vector<std::pair<std::string, std::string>> recipesIn(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::filesystem::path dir = std::filesystem::path(RVANE_SOURCE_DIR) / "tests" / "recipes" / folder;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".yaml") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    out.emplace_back(entry.path().filename().string(), bytes.str());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Fixtures, EveryValidRecipeReadsWithoutProblems) {
  const auto recipes = recipesIn("valid");
  ASSERT_GE(recipes.size(), 3u);
  for (const auto& [name, text] : recipes) {
    const Decoding r = Decode(text);
    EXPECT_TRUE(r.Valid()) << name << ": " << (r.Problems.empty() ? "" : r.Problems[0].Where + ": " + r.Problems[0].What);
    EXPECT_FALSE(r.Recipe.Entities.empty()) << name;
  }
}

TEST(Fixtures, ShopReadsIntoTheModel) {
  const auto recipes = recipesIn("valid");
  const auto shop = std::find_if(recipes.begin(), recipes.end(), [](const auto& r) { return r.first == "shop.yaml"; });
  ASSERT_NE(shop, recipes.end());
  const Decoding r = Decode(shop->second);
  ASSERT_TRUE(r.Valid());
  const recipe::Recipe& m = r.Recipe;
  EXPECT_EQ(m.Seed, "shop-2024");
  EXPECT_EQ(m.Entities.size(), 2u);
  const recipe::Entity* order = m.Entity("order");
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->Parents, (std::vector<recipe::Parent>{{"customer", 0, 5}}));
  EXPECT_EQ(order->PrimaryKey, (std::vector<std::string>{"id"}));
  ASSERT_EQ(order->Consistency.size(), 1u);
  EXPECT_EQ(order->Consistency[0].With, (std::vector<std::string>{"placed"}));
  EXPECT_EQ(m.Output.Dialect, dataset::Dialect::kPostgreSQL);
  EXPECT_EQ(m.Policy.Layers, (std::vector<std::string>{"L1", "L2"}));
  const recipe::Field* tier = m.Entity("customer")->Field("tier");
  ASSERT_NE(tier, nullptr);
  EXPECT_DOUBLE_EQ(tier->EmptyShare, 10);
  EXPECT_EQ(r.Lines.at("entities.order.fields.total.max_value"), 41);
}

// What the coverage-guided target found, and the same fault made small: a key repeated in a
// mapping of sixteen keys or more, after an escaped value has grown the reader's text. The
// repeat is a problem of the file at the line it stands on.
TEST(Fixtures, RepeatedKeyAfterAnEscapeInALargeMapping) {
  const auto invalid = recipesIn("invalid");
  struct Case {
    std::string_view file;
    std::string_view what;
  } cases[] = {
      {"repeated_table_after_escape.yaml",
       "line 94 is not valid YAML: it repeats the key table0 from line 3 (the YAML reader says: duplicate key "
       "\"table0\" (first at [3:3]))"},
      {"repeated_field_after_escape.yaml",
       "line 22 is not valid YAML: it repeats the key f0 from line 5 (the YAML reader says: duplicate key \"f0\" "
       "(first at [5:7]))"},
  };
  for (const Case& c : cases) {
    const auto found = std::find_if(invalid.begin(), invalid.end(), [&](const auto& r) { return r.first == c.file; });
    ASSERT_NE(found, invalid.end()) << c.file;
    const Decoding r = Decode(found->second);
    EXPECT_EQ(r.Problems.size(), 1u) << c.file;
    if (r.Problems.empty()) continue;
    EXPECT_EQ(r.Problems[0].Where, "") << c.file;
    EXPECT_EQ(r.Problems[0].What, c.what) << c.file;
    EXPECT_EQ(r.Problems[0].Line, std::stoi(std::string(c.what.substr(5)))) << c.file;
  }
}

// A seeded mutation loop over the fixtures: whatever the bytes, Decode returns, its problems are
// sorted and every text it quotes back is shortened. Under the sanitizers this is also a memory
// check of every path the mutations reach.
TEST(Fixtures, MutatedRecipesNeverBreakTheReader) {
  auto recipes = recipesIn("valid");
  const auto invalid = recipesIn("invalid");
  recipes.insert(recipes.end(), invalid.begin(), invalid.end());
  std::uint64_t state = 0x5eed2024;
  const auto next = [&]() {
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  const auto below = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); };
  static constexpr std::string_view kAlphabet = "[]{}:-?&*!|>'\"#,\n\t 0x1e.~%$_\xC5\xBC\xFF";
  const auto began = std::chrono::steady_clock::now();
  int runs = 0;
  for (; runs < 4000 && std::chrono::steady_clock::now() - began < std::chrono::seconds(3); ++runs) {
    std::string text = recipes[below(recipes.size())].second;
    for (std::size_t edits = 1 + below(4); edits > 0; --edits) {
      const std::size_t at = below(text.size() + 1);
      switch (below(5)) {
        case 0:
          if (at < text.size()) text[at] = kAlphabet[below(kAlphabet.size())];
          break;
        case 1:
          text.insert(at, 1, kAlphabet[below(kAlphabet.size())]);
          break;
        case 2:
          text.erase(at, below(16));
          break;
        case 3: {
          const std::size_t from = below(text.size());
          text.insert(at, text.substr(from, below(64)));
          break;
        }
        default: {
          const std::string& other = recipes[below(recipes.size())].second;
          const std::size_t from = below(other.size());
          text.insert(at, other.substr(from, below(200)));
          break;
        }
      }
    }
    const Decoding r = Decode(text);
    for (std::size_t i = 1; i < r.Problems.size(); ++i) {
      const auto& a = r.Problems[i - 1];
      const auto& b = r.Problems[i];
      ASSERT_TRUE(a.Where < b.Where || (a.Where == b.Where && a.What <= b.What)) << text;
    }
    for (const auto& p : r.Problems) {
      ASSERT_LE(p.What.size(), 4 * 200 + 20u) << text;
      ASSERT_GE(p.Line, 0);
    }
    ASSERT_FALSE(r.Recipe.Seed.empty());
    ASSERT_FALSE(r.Recipe.Locale.empty());
  }
  EXPECT_GT(runs, 100);
  // What the coverage-guided target found: libfyaml's own error path, which the reader survives.
  const Decoding found = Decode("[['" + std::string(36, '\'') + "'[[\n");
  ASSERT_EQ(found.Problems.size(), 1u);
  EXPECT_EQ(found.Problems[0].Where, "");
}

}  // namespace
}  // namespace rvane::recipeyaml
