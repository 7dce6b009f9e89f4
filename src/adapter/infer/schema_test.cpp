// The inferred schema as a whole: one finding and one field per column in header order, the
// schema view the damage engine reads, and the stop check as the only failure.

#include "adapter/infer/schema.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "adapter/infer/testing.h"
#include "app/generate/fake_run.h"

namespace rvane::infer {
namespace {

using testing::Made;
using testing::SampleOf;

const dataset::Table kTable{.Entity = "people", .Columns = {"pesel", "nazwisko", "missing", "nip"}};

std::vector<dataset::Sample> samples() {
  // In another order than the header, and one column the survey kept nothing of.
  return {SampleOf("nip", Made("nip", 8)), SampleOf("nazwisko", Made("last_name", 3)),
          SampleOf("pesel", Made("pesel", 9))};
}

TEST(Schema, FindingsAndFieldsFollowTheHeader) {
  const fault::Result<Schema> schema =
      From(kTable, samples(), testing::Values().Schemes(), generate::NeverStops());
  ASSERT_TRUE(schema.ok()) << schema.error().Text();
  std::vector<std::string> fields;
  for (const Finding& f : schema->Findings()) fields.push_back(f.Field);
  EXPECT_EQ(fields, kTable.Columns);
  EXPECT_EQ(schema->Findings()[2].Basis,
            "the column holds no value at all, so nothing in it could confirm a numbering scheme");

  std::vector<recipe::FieldInfo> wanted;
  for (const auto& [name, type, scheme, part] :
       std::vector<std::array<std::string, 4>>{{"pesel", "identifier", "PL.pesel", ""},
                                                {"nazwisko", "string", "", "surname"},
                                                {"missing", "string", "", ""},
                                                {"nip", "identifier", "PL.nip", ""}}) {
    recipe::FieldInfo field;
    field.Name = name;
    field.Type = type;
    field.Scheme = scheme;
    field.NamePart = part;
    field.Closed = type == "identifier";  // a recognised scheme's fixed shape; the rest counts as text
    wanted.push_back(field);
  }
  EXPECT_EQ(schema->FieldsOf("people"), wanted);
  EXPECT_EQ(schema->EntityNames(), std::vector<std::string>{"people"});
  EXPECT_EQ(schema->Entity(), "people");
  for (const std::string entity : {"people", "other", ""}) {
    EXPECT_TRUE(schema->ParentsOf(entity).empty());
    EXPECT_TRUE(schema->PrimaryKeyOf(entity).empty());
  }
  EXPECT_TRUE(schema->FieldsOf("other").empty());
  EXPECT_TRUE(schema->RulesOf("other").empty());
  EXPECT_TRUE(schema->Relations().empty());
}

// The check is polled before each of the four columns and before each of the two identifier
// columns; a stop at any poll is the failure of the whole inference.
TEST(Schema, AStopAtAnyPollEndsIt) {
  for (int polls = 0; polls <= 6; ++polls) {
    SCOPED_TRACE(polls);
    const generate::StopsAfter stop(polls, fault::Error::New(fault::Kind::Interrupted, "stopped"));
    const fault::Result<Schema> schema = From(kTable, samples(), testing::Values().Schemes(), stop);
    EXPECT_EQ(stop.Polls, polls < 6 ? polls + 1 : 6);
    if (polls < 6) {
      ASSERT_FALSE(schema.ok());
      EXPECT_EQ(schema.error().Text(), "stopped");
    } else {
      EXPECT_TRUE(schema.ok());
    }
  }
}

TEST(Schema, NotInferredHasItsNineSentences) {
  const std::vector<std::string>& said = NotInferred();
  ASSERT_EQ(said.size(), 9u);
  EXPECT_EQ(said[0], "maximum length, because the longest value in a file is not a declared limit");
  EXPECT_EQ(said[5],
            "relations between columns beyond the date and the gender a numbering scheme encodes, "
            "which are the only two a value can prove without being told");
  EXPECT_EQ(said[8],
            "numeric, date and postal column types, because a column of digits is not a column of "
            "numbers");
  EXPECT_EQ(String(RelationKind::Gender), "gender");
  EXPECT_EQ(String(RelationKind::Date), "date");
}

}  // namespace
}  // namespace rvane::infer
