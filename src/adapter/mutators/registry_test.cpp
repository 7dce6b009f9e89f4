/*
 * Holds the library against the built-in catalog: each implemented identifier must be found in
 * both, and the count of unbuilt entries is fixed layer by layer. Adding a mutator therefore means
 * changing the size in the first test, its layer's row and the total in the second.
 */
#include "adapter/mutators/registry.h"

#include <gtest/gtest.h>

#include "testkit/catalog.h"

namespace rvane::mutators {
namespace {

using rvane::testkit::BuiltIn;

TEST(Registry, EighteenMutatorsEachUnderAnIdentifierTheCatalogDescribes) {
  const std::vector<std::string> ids = Implemented();
  ASSERT_EQ(ids.size(), 18u);
  for (const std::string& id : ids) {
    const mutator::Mutator* m = Lookup(id);
    ASSERT_NE(m, nullptr) << id;
    EXPECT_EQ(m->ID(), id);
    EXPECT_NE(BuiltIn().Lookup(id), nullptr) << id << " is not in the catalog";
  }
  EXPECT_EQ(Lookup("L2.enum.outside_set"), nullptr);
  EXPECT_EQ(Lookup(""), nullptr);
}

TEST(Coverage, LayersAndWhatEachLeavesUnbuilt) {
  const Coverage coverage(BuiltIn());
  EXPECT_EQ(coverage.Layers(),
            (std::vector<std::string>{"L0", "L1", "L2", "L3", "L4", "L5", "REV", "UNI"}));
  struct Case {
    const char* layer;
    std::int64_t unimplemented;
  };
  // "UNI" has entries and is fully built, while "SEC" has none and "l2" differs from "L2" by case.
  // They give 0 alike, so a 0 alone does not show that a layer exists.
  const Case cases[] = {{"L0", 5}, {"L1", 5}, {"L2", 6}, {"L3", 4}, {"L4", 5},
                        {"L5", 6}, {"UNI", 0}, {"REV", 3}, {"SEC", 0}, {"l2", 0}};
  std::int64_t total = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(coverage.Unimplemented(c.layer), c.unimplemented) << c.layer;
    total += c.unimplemented;
  }
  // The rows include each layer that Layers returns, so this sum covers the whole catalog.
  EXPECT_EQ(total, 34);
}

TEST(Coverage, JudgesAPolicyAsTheSelectorOfADamageRunDoes) {
  const Coverage coverage(BuiltIn());
  recipe::Recipe shop;
  shop.Entities.push_back(recipe::Entity{.Name = "customer", .Fields = {recipe::Field{.Name = "email"}}});
  recipe::Policy policy;
  policy.Layers = {"L2", "SEC"};
  policy.Rows = "5%";
  // Only "SEC" is reported; "L2" beside it passes. The layers offered in the problem are those of
  // Layers, in the same order.
  EXPECT_EQ(coverage.PolicyProblems(policy, shop),
            (std::vector<recipe::Problem>{{"policy.layers",
                                           "policy.layers names \"SEC\", and this build describes no damage in "
                                           "that layer, so the policy would order nothing there",
                                           "L0, L1, L2, L3, L4, L5, REV, UNI",
                                           "name only layers that hold damage, or remove this one", 0}}));
  policy.Layers = {"L2"};
  EXPECT_TRUE(coverage.PolicyProblems(policy, shop).empty());
}

TEST(Brings, TheThreeCapabilitiesOfTheLibrary) {
  // Vectors compare by position, so the order is fixed too.
  EXPECT_EQ(Brings(), (std::vector<capability::Name>{"unicode.normalization", "corpus.unicode",
                                                     "corpus.names-international"}));
}

}  // namespace
}  // namespace rvane::mutators
