/*
 * Checks how a recipe's damage policy meets a generate run, from the row count and capabilities
 * offered to the catalog, through the refusal of an ambiguous policy, to a whole SQL run read back
 * from disk. The recipes are text parsed by recipeOf: kTable, with output and policy sections
 * appended where a test needs them. Each run test prepares first and goes on only with a prepared
 * run, since planning and writing can each refuse.
 */
#include "command/generate/damage.h"

#include <gtest/gtest.h>

#include "adapter/values/schema.h"
#include "command/generate/generate.h"
#include "command/generate/testing.h"

namespace rvane::command::generate {
namespace {

using testing::contentOf;
using testing::freshDir;
using testing::going;
using testing::recipeOf;

// Ends with a newline after its last nested block, so a test can append another top-level section
// by plain concatenation. The integer field gives type damage a numeric column, and max_length and
// values give the schema the two capabilities expected below in every form.
const std::string kTable = R"(version: "0.1"
seed: "typed"
entities:
  item:
    count: 60
    fields:
      amount:
        type: integer
        min_value: 1
        max_value: 999
      label:
        type: string
        max_length: 8
        values: [alpha, beta, gamma]
)";

TEST(Damage, WidestCountIsTheLargestDeclaredAndAtLeastOne) {
  recipe::Recipe r;
  r.Entities.resize(3);
  // The third entity declares no count, so the result must come from the other two.
  r.Entities[0].Count = 10;
  r.Entities[0].HasCount = true;
  r.Entities[1].Count = 250;
  r.Entities[1].HasCount = true;
  EXPECT_EQ(WidestCount(r), 250);
  EXPECT_EQ(WidestCount(recipe::Recipe()), 1);
}

TEST(Damage, TheFormDecidesWhatTheRunOffersTheCatalog) {
  struct Case {
    std::string format;
    bool csv, json;
  } cases[] = {{"", true, false}, {"csv", true, false}, {"json", false, true}, {"sql", false, false}};
  for (const Case& c : cases) {
    recipe::Recipe r = recipeOf(kTable);
    r.Output.Format = dataset::ParseForm(c.format);
    // The form is set after parsing, so the four cases differ in nothing else, and the empty name
    // must offer what csv offers.
    const values::Maker maker = values::Maker::New("en-US", "s");
    const values::Schema view = values::SchemaOf(r, maker);
    const capability::Set can = CanDo(r, maker, view);
    EXPECT_EQ(can.Has(capability::kFormatCSV), c.csv) << c.format;
    EXPECT_EQ(can.Has(capability::kFormatJSON), c.json) << c.format;
    EXPECT_TRUE(can.Has(capability::kSchemaMaxLength));
    EXPECT_TRUE(can.Has(capability::kSchemaEnumValues));
  }
}

TEST(Damage, APolicyARealRunWouldRefuseIsRefusedWhenTheRunIsPrepared) {
  const recipe::Recipe r = recipeOf(kTable + "policy:\n  layers: [L2]\n  rows: \"10\"\n");
  const auto prepared = Prepare(r, values::Maker::New("en-US", "typed"), rvane::generate::NeverStops());
  ASSERT_FALSE(prepared.ok());
  EXPECT_EQ(fault::KindOf(prepared.error()), fault::Kind::kConfig);
  // At the key it is about, which the command places at its line.
  EXPECT_EQ(prepared.error().Message(), "policy.rows");
  // The outer error carries the key and the error it wraps carries the sentence, so each is
  // checked on its own.
  EXPECT_EQ(prepared.error().Unwrap()->Text(),
            "policy.rows says \"10\", which has no percent sign and could mean 10%, or a count of rows, which this "
            "build does not read yet");
  EXPECT_EQ(prepared.error().Allowed(), "a percentage from 0% to 100%, such as 5%");
}

// With tables typed by CREATE TABLE, a value the table would refuse is never applied: the
// database would stop the load there.
TEST(Damage, NothingTheTypedTableWouldRefuseIsApplied) {
  for (const bool typed : {false, true}) {
    recipe::Recipe r = recipeOf(kTable + "output:\n  format: sql\n  dialect: postgresql\n  create_tables: " +
                                (typed ? "true" : "false") + "\npolicy:\n  layers: [L2, UNI]\n  rows: \"100%\"\n  per_row: any\n");
    const std::string dir = freshDir();
    auto p = Prepare(r, values::Maker::New("en-US", "typed"), rvane::generate::NeverStops());
    ASSERT_TRUE(p.ok()) << p.error().Text();
    Settings settings;
    settings.Into = dir;
    // A default time point keeps the manifest's time stamp the same from one test run to the next.
    auto written = p->Write(settings, going(), std::chrono::system_clock::time_point());
    ASSERT_TRUE(written.ok()) << written.error().Text();
    EXPECT_TRUE(written->Damaged);
    EXPECT_EQ(written->Files, (std::vector<std::string>{"dataset.sql", "expectation-manifest.json", "run-note.json"}));
    const std::string manifest = contentOf(dir + "/expectation-manifest.json");
    const bool declined = manifest.find("the typed SQL table would refuse the damaged value") != std::string::npos;
    // Equality checks both directions: the typed run must give this reason and the untyped run
    // must not.
    EXPECT_EQ(declined, typed);
    // Text in the integer column reaches the file only when nothing types the column.
    const bool numberDamaged =
        manifest.find(R"("mutator":"L2.type.string_in_numeric","layer":"L2","applied":true)") != std::string::npos;
    // The searched text needs mutator, layer and applied side by side in that order, so a change
    // to the manifest's key order fails the untyped case.
    EXPECT_EQ(numberDamaged, !typed);
  }
}

}  // namespace
}  // namespace rvane::command::generate
