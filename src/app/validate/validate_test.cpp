#include "app/validate/validate.h"

#include <gtest/gtest.h>

#include "adapter/recipeyaml/decode.h"

namespace rvane::validate {
namespace {

Decoded decodeRecipe(std::string_view data) {
  recipeyaml::Result r = recipeyaml::Decode(data);
  return Decoded{std::move(r.Recipe), std::move(r.Problems), std::move(r.Unchecked), std::move(r.Lines)};
}

class fakeGenerators : public Generators {
 public:
  std::pair<bool, std::string> CanProduce(std::string_view generator, std::string_view locale) const override {
    if (generator == "pesel" && locale != "pl-PL") return {false, "pesel numbers are Polish, and the recipe is for " + std::string(locale)};
    return {true, ""};
  }
  bool Known(std::string_view generator) const override { return generator == "email" || generator == "pesel"; }
  std::vector<std::string> Names() const override { return {"email", "pesel"}; }
};

class fakeCatalog : public Catalog {
 public:
  std::vector<std::string> Layers() const override { return {"L1", "L2", "L3"}; }
  std::int64_t Unimplemented(std::string_view layer) const override { return layer == "L2" ? 3 : layer == "L3" ? 1 : 0; }
};

const std::string kRecipe =
    "version: \"0.1\"\n"
    "entities:\n"
    "  customer:\n"
    "    fields:\n"
    "      email: {generator: emial}\n"
    "      pesel: {generator: pesel}\n"
    "  order:\n"
    "    belongs_to: {customer: 0-2}\n"
    "    fields:\n"
    "      customer: {type: text}\n"
    "      id: {type: integer}\n"
    "policy:\n"
    "  layers: [L2, SEC, L3]\n";

TEST(Run, AppendsGeneratorColumnAndLayerProblemsAfterTheReadersOwn) {
  const fakeGenerators generators;
  const fakeCatalog catalog;
  const Checked c = validate::Run(decodeRecipe, Source{"shop.yaml", kRecipe + "bogus: 1\n"}, &generators, &catalog);
  std::vector<std::string> said;
  for (const auto& p : c.Report.Problems) said.push_back(p.Where + ": " + p.What + " @" + std::to_string(p.Line));
  EXPECT_EQ(said, (std::vector<std::string>{
                      "bogus: the recipe has no such key @14",
                      "entities.customer.fields.email: this build has no generator called \"emial\" @5",
                      "entities.customer.fields.pesel: pesel numbers are Polish, and the recipe is for en-US @6",
                      "entities.order.fields.customer: this entity belongs to \"customer\" and also has a field of that "
                      "name, so the relation and the field would need the same column @10",
                      "policy.layers: this build describes no damage in \"SEC\" @13",
                  }));
  EXPECT_EQ(c.Report.Problems[1].Allowed, "email, pesel");
  EXPECT_EQ(c.Report.Problems[4].Allowed, "L1, L2, L3");
  ASSERT_EQ(c.Report.Unchecked.size(), 2u);
  EXPECT_EQ(c.Report.Unchecked[0].What, "3 kinds of damage in L2");
  EXPECT_EQ(c.Report.Unchecked[1].What, "one kind of damage in L3");
  EXPECT_EQ(c.Report.Entities, 2);
  EXPECT_EQ(c.Report.Fields, 4);
  EXPECT_FALSE(c.Report.Usable());
  ASSERT_FALSE(c.Failure.ok());
  EXPECT_EQ(c.Failure.error().Message(), "5 problems in shop.yaml");
  EXPECT_EQ(c.Failure.error().kind(), fault::Kind::Config);
}

TEST(Run, WithoutGeneratorsOrCatalogOnlyTheColumnCheck) {
  const Checked c = validate::Run(decodeRecipe, Source{"r.yaml", kRecipe}, nullptr, nullptr);
  ASSERT_EQ(c.Report.Problems.size(), 1u);
  EXPECT_EQ(c.Failure.error().Message(), "1 problem in r.yaml");
  EXPECT_TRUE(c.Report.Unchecked.empty());
}

TEST(Run, AUsableRecipeHasNoFailure) {
  const fakeGenerators generators;
  const fakeCatalog catalog;
  const Checked c = validate::Run(decodeRecipe,
                        Source{"ok.yaml", "version: \"0.1\"\nentities:\n  e:\n    fields: {m: {generator: email}}\n"},
                        &generators, &catalog);
  EXPECT_TRUE(c.Report.Usable());
  EXPECT_TRUE(c.Failure.ok());
  EXPECT_EQ(plural(0, "problem"), "0 problems");
}

}  // namespace
}  // namespace rvane::validate
