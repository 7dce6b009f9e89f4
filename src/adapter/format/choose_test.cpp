/*
 * Checks that each output form leads to its own writer, its own early checks and its own
 * capabilities. The cases share one small recipe, built so that nested JSON refuses it while CSV
 * and SQL accept it; a test then changes one setting to move it across that line. Refusals are
 * compared with what the checks themselves answer.
 */
#include "adapter/format/choose.h"

#include <gtest/gtest.h>

#include "adapter/format/csv.h"
#include "adapter/format/json_writer.h"
#include "adapter/format/memory_files_test.h"
#include "adapter/format/sql.h"
#include "adapter/format/typed_values_test.h"

namespace rvane::format {
namespace {

using fault::Kind;
using testing::MemoryFiles;
using testing::TypedValues;
using testing::entity;

// The field c of p has the name of p's child entity c, which is the collision nested JSON refuses.
// The dialect is set for every form, though only the SQL cases need it.
recipe::Recipe formed(std::string form) {
  recipe::Recipe rec;
  rec.Output.Format = dataset::ParseForm(form);
  rec.Output.Dialect = dataset::Dialect::kSQLite;
  rec.Entities = {entity("p", {"id", "c"}, {"id"}), entity("c", {"v"}, {}, {"p"})};
  return rec;
}

TEST(For, TakesTheWriterOfTheForm) {
  const TypedValues values;
  MemoryFiles files;
  struct Case {
    std::string form;
    bool csv, json, sql;
  };
  // The empty form counts as csv. Each row has one true, so exactly one of the three casts below
  // may give a non-null pointer.
  const Case cases[] = {{"", true, false, false},
                        {"csv", true, false, false},
                        {"json", false, true, false},
                        {"sql", false, false, true}};
  for (const Case& c : cases) {
    recipe::Recipe rec = formed(c.form);
    rec.Output.FilePerEntity = true;  // the nested layout would refuse the field c
    auto made = For(files, rec, values, generate::NeverStops());
    ASSERT_TRUE(made.ok()) << c.form;
    EXPECT_EQ(dynamic_cast<CSV*>(made->get()) != nullptr, c.csv) << c.form;
    EXPECT_EQ(dynamic_cast<JSON*>(made->get()) != nullptr, c.json) << c.form;
    EXPECT_EQ(dynamic_cast<SQL*>(made->get()) != nullptr, c.sql) << c.form;
  }
}

TEST(For, PassesOnTheWritersRefusals) {
  const TypedValues values;
  MemoryFiles files;
  auto nested = For(files, formed("json"), values, generate::NeverStops());
  ASSERT_FALSE(nested.ok());
  // Comparing with the check's own message keeps this test free of the wording.
  EXPECT_EQ(nested.error().Message(), NestingCollision(formed("json")).error().Message());
  recipe::Recipe dialectless = formed("sql");
  dialectless.Output.Dialect.reset();
  auto sql = For(files, dialectless, values, generate::NeverStops());
  ASSERT_FALSE(sql.ok());
  EXPECT_EQ(sql.error().Message(), SQLFits(dialectless, &values).error().Message());
  // Both refusals come before any file is created.
  EXPECT_TRUE(files.made.empty());
}

TEST(Fits, AsksTheChecksOfTheFormAsked) {
  const TypedValues values;
  EXPECT_FALSE(Fits(formed("json"), values).ok());
  EXPECT_TRUE(Fits(formed("csv"), values).ok());
  recipe::Recipe rec = formed("sql");
  EXPECT_TRUE(Fits(rec, values).ok());
  // p is the parent of c; without its key the SQL check fails on a recipe it has just passed.
  rec.Entities[0].PrimaryKey.clear();
  const fault::Status s = Fits(rec, values);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().Message().find("declares no primary key"), std::string::npos);
}

TEST(CapabilitiesOf, NamesWhatEachFormOffers) {
  EXPECT_EQ(CapabilitiesOf(dataset::Form::kJSON), std::vector<capability::Name>{"format.json"});
  EXPECT_EQ(CapabilitiesOf(dataset::Form::kSQL), std::vector<capability::Name>{});
  EXPECT_EQ(CapabilitiesOf(dataset::Form::kCSV), std::vector<capability::Name>{"format.csv"});
}

}  // namespace
}  // namespace rvane::format
