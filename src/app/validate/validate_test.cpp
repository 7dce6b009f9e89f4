/*
 * Checks what validate::Run makes of small recipes written as text. The real YAML reader decodes
 * them, while a fake set of generators and a fake damage catalog answer by fixed rules, so an
 * expected problem can be traced to a line of the recipe. One shared recipe serves the first three
 * tests, which differ in which of the two fakes they pass; null is a permitted value for either.
 * Problems are flattened to strings and compared as whole lists, so their order counts as well as
 * their wording.
 */
#include "app/validate/validate.h"

#include <gtest/gtest.h>

#include "adapter/recipeyaml/decode.h"

namespace rvane::validate {
namespace {

// Run is handed the reader as a function, and this one passes the four parts of the reader's
// result on under Run's own type. Lines has to come along, because problems found after reading
// still need a line of the text to point at.
Decoded decodeRecipe(std::string_view data) {
  recipeyaml::Decoding r = recipeyaml::Decode(data);
  return Decoded{std::move(r.Recipe), std::move(r.Problems), std::move(r.Unchecked), std::move(r.Lines)};
}

class fakeGenerators : public Generators {
 public:
  // Says yes to a name it does not know, such as emial; telling unknown names apart is the part of
  // Known. Its one refusal is pesel outside pl-PL, and the text of that refusal becomes the
  // wording of the problem.
  fault::Status CanProduce(std::string_view generator, std::string_view locale) const override {
    if (generator == "pesel" && locale != "pl-PL") {
      return fault::Error::Plain("pesel numbers are Polish, and the recipe is for " + std::string(locale));
    }
    return fault::Ok();
  }
  bool Known(std::string_view generator) const override { return generator == "email" || generator == "pesel"; }
  std::vector<std::string> Names() const override { return {"email", "pesel"}; }
  // The recipe with one more field in every entity, so that a test sees which view was checked.
  std::unique_ptr<recipe::SchemaView> ViewOf(const recipe::Recipe& r) const override {
    // The recipe is copied, so the added field stays out of the one under test: the first test
    // still counts 4 fields, although this view holds 6.
    auto seen = std::make_unique<recipe::Recipe>(r);
    for (recipe::Entity& e : seen->Entities) e.Fields.push_back(recipe::Field{.Name = "viewed"});
    return seen;
  }
};

// Refuses a layer it does not hold and an excluded field no table of the view has.
class fakeCatalog : public Catalog {
 public:
  std::vector<recipe::Problem> PolicyProblems(const recipe::Policy& policy,
                                              const recipe::SchemaView& view) const override {
    std::vector<recipe::Problem> out;
    for (const std::string& layer : policy.Layers) {
      if (layer != "L1" && layer != "L2" && layer != "L3") {
        out.push_back({"policy.layers", "no damage in " + layer, "L1, L2, L3", "name another", 0});
      }
    }
    for (const std::string& name : policy.ExcludeFields) {
      bool found = false;
      for (const std::string& entity : view.EntityNames()) {
        for (const recipe::FieldInfo& f : view.FieldsOf(entity)) found = found || f.Name == name;
      }
      if (!found) out.push_back({"policy.exclude_fields", "no field " + name, "", "", 0});
    }
    return out;
  }
  // L2 brings out the plural wording and L3 the singular. Other layers give 0, among them SEC,
  // which gets a problem but no note in Unchecked.
  std::int64_t Unimplemented(std::string_view layer) const override { return layer == "L2" ? 3 : layer == "L3" ? 1 : 0; }
};

// The first test counts its lines in this text: email is on 5, layers on 13, exclude_fields on 14,
// and a key appended at the end lands on 15. A line added or removed here shifts those below it.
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
    "  layers: [L2, SEC, L3, L2]\n"
    "  exclude_fields: [viewed, ghost]\n";

TEST(Run, AppendsGeneratorColumnAndPolicyProblemsAfterTheReadersOwn) {
  const fakeGenerators generators;
  const fakeCatalog catalog;
  // The appended key is the reader's own problem. It stands on the last line and is still expected
  // first, so the list is not in line order.
  const Checked c = validate::Run(decodeRecipe, RecipeFile{"shop.yaml", kRecipe + "bogus: 1\n"}, &generators, &catalog);
  std::vector<std::string> said;
  for (const auto& p : c.Report.Problems) said.push_back(p.Where + ": " + p.What + " @" + std::to_string(p.Line));
  EXPECT_EQ(said, (std::vector<std::string>{
                      "bogus: the recipe has no such key @15",
                      "entities.customer.fields.email: this build has no generator called \"emial\" @5",
                      "entities.customer.fields.pesel: pesel numbers are Polish, and the recipe is for en-US @6",
                      "entities.order.fields.customer: this entity belongs to \"customer\" and also has a field of that "
                      "name, so the relation and the field would need the same column @10",
                      "policy.layers: no damage in SEC @13",
                      // Checked over the generators' view, which has a field called viewed.
                      "policy.exclude_fields: no field ghost @14",
                  }));
  EXPECT_EQ(c.Report.Problems[1].Allowed, "email, pesel");
  EXPECT_EQ(c.Report.Problems[4].Allowed, "L1, L2, L3");
  EXPECT_EQ(c.Report.Problems[4].Hint, "name another");
  // L2 is named twice and noted once.
  ASSERT_EQ(c.Report.Unchecked.size(), 2u);
  EXPECT_EQ(c.Report.Unchecked[0].What, "3 kinds of damage in L2");
  EXPECT_EQ(c.Report.Unchecked[1].What, "one kind of damage in L3");
  EXPECT_EQ(c.Report.Entities, 2);
  EXPECT_EQ(c.Report.Fields, 4);
  EXPECT_FALSE(c.Report.Usable());
  ASSERT_FALSE(c.Failure.ok());
  EXPECT_EQ(c.Failure.error().Message(), "6 problems in shop.yaml");
  EXPECT_EQ(c.Failure.error().kind(), fault::Kind::kConfig);
}

TEST(Run, ThePolicyIsCheckedOverTheRecipeWithoutGeneratorsAndAlsoWhenItNamesNoLayers) {
  const fakeCatalog catalog;
  // With no generators there is no view holding the extra field, so viewed is refused just as
  // ghost is. Nothing is said about emial or the locale of pesel, as nobody is there to judge
  // them.
  const Checked c = validate::Run(decodeRecipe, RecipeFile{"r.yaml", kRecipe}, nullptr, &catalog);
  std::vector<std::string> said;
  for (const auto& p : c.Report.Problems) said.push_back(p.Where + ": " + p.What);
  EXPECT_EQ(said, (std::vector<std::string>{
                      "entities.order.fields.customer: this entity belongs to \"customer\" and also has a field of that "
                      "name, so the relation and the field would need the same column",
                      "policy.layers: no damage in SEC",
                      "policy.exclude_fields: no field viewed",
                      "policy.exclude_fields: no field ghost",
                  }));
  // A policy without layers has that problem from the reader, and the rest of it is judged all
  // the same, so that mending the layers does not bring the next problem to light.
  const Checked idle = validate::Run(
      decodeRecipe,
      RecipeFile{"idle.yaml", "version: \"0.1\"\nentities:\n  e:\n    fields: {m: {type: text}}\n"
                          "policy:\n  layers: []\n  exclude_fields: [ghost]\n"},
      nullptr, &catalog);
  said.clear();
  for (const auto& p : idle.Report.Problems) said.push_back(p.Where + ": " + p.What);
  EXPECT_EQ(said, (std::vector<std::string>{"policy.layers: the policy names no layers, so it orders no damage",
                                            "policy.exclude_fields: no field ghost"}));
  EXPECT_EQ(idle.Failure.error().Message(), "2 problems in idle.yaml");
}

TEST(Run, WithoutGeneratorsOrCatalogOnlyTheColumnCheck) {
  const Checked c = validate::Run(decodeRecipe, RecipeFile{"r.yaml", kRecipe}, nullptr, nullptr);
  ASSERT_EQ(c.Report.Problems.size(), 1u);
  EXPECT_EQ(c.Failure.error().Message(), "1 problem in r.yaml");
  // The numbers of unimplemented damages come from the catalog, so the notes on L2 and L3 go with
  // it.
  EXPECT_TRUE(c.Report.Unchecked.empty());
}

TEST(Run, AUsableRecipeHasNoFailure) {
  const fakeGenerators generators;
  const fakeCatalog catalog;
  const Checked c = validate::Run(decodeRecipe,
                        RecipeFile{"ok.yaml", "version: \"0.1\"\nentities:\n  e:\n    fields: {m: {generator: email}}\n"},
                        &generators, &catalog);
  EXPECT_TRUE(c.Report.Usable());
  EXPECT_TRUE(c.Failure.ok());
  EXPECT_EQ(Plural(0, "problem"), "0 problems");
}

}  // namespace
}  // namespace rvane::validate
