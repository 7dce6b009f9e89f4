// The inferred schema as a whole: one classification and one field per column in header order, the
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

TEST(Schema, ClassificationsAndFieldsFollowTheHeader) {
  const fault::Result<Schema> schema =
      From(kTable, samples(), testing::Values().Schemes(), generate::NeverStops());
  ASSERT_TRUE(schema.ok()) << schema.error().Text();
  std::vector<std::string> fields;
  for (const Classification& f : schema->Classifications()) fields.push_back(f.Field);
  EXPECT_EQ(fields, kTable.Columns);
  EXPECT_EQ(schema->Classifications()[2].Basis,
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

// A text column of one value is closed, and its classification says so after the reason it is text;
// the same values under a header naming surnames stay free text, as names are.
TEST(Schema, ClosesTextColumnsOfAClosedSetAndSaysWhy) {
  const dataset::Table table{.Entity = "people", .Columns = {"country", "nazwisko", "note"}};
  const std::vector<std::string> one(8, "PL");
  const std::vector<dataset::Sample> sampled = {
      SampleOf("country", one), SampleOf("nazwisko", one),
      SampleOf("note", {"left at the door", "call first", "a gift, no invoice", "ring twice", "back gate",
                        "fragile glass inside", "after 5 pm", "ask for Ewa"})};
  const fault::Result<Schema> schema = From(table, sampled, testing::Values().Schemes(), generate::NeverStops());
  ASSERT_TRUE(schema.ok()) << schema.error().Text();
  const std::string text =
      "not every one of 8 values of this column passes the check of any one numbering scheme, and none takes most "
      "of them, so the column is read as text";
  const std::vector<recipe::FieldInfo> fields = schema->FieldsOf("people");
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(schema->Classifications()[0].Basis,
            text + ", and every one of 8 values of this column is \"PL\", so it is read as a closed set of values; "
                   "damage an importer is expected to take although it changes the value is aimed at other columns");
  EXPECT_TRUE(fields[0].Closed);
  EXPECT_EQ(schema->Classifications()[1].Basis, text + ", and its header is one this build reads as naming surnames");
  EXPECT_FALSE(fields[1].Closed);
  EXPECT_EQ(schema->Classifications()[2].Basis, text);
  EXPECT_FALSE(fields[2].Closed);
}

// A column whose values stand in another column is a reference to a key, and both are closed
// however freely their values are written; a column sharing fewer than half its values stays open.
TEST(Schema, AKeyAndAReferenceToItAreClosedTogether) {
  const std::vector<std::string> titles = {
      "The Long Winter", "A Room of One's Own", "The Old Man and the Sea", "Of Mice and Men",
      "The Grapes of Wrath", "East of Eden", "Brave New World", "The Sun Also Rises", "Light in August",
      "The Sound and the Fury"};
  const std::vector<std::string> seeAlso = {"East of Eden",       "Of Mice and Men",     "The Long Winter",
                                            "Brave New World",    "Light in August",     "The Grapes of Wrath",
                                            "The Sun Also Rises", "A Room of One's Own", "Not in this file at all"};
  const std::vector<std::string> remarks = {"East of Eden", "Of Mice and Men", "a first edition", "signed copy",
                                            "spine cracked", "library binding", "two copies here", "loaned out",
                                            "from the estate sale"};
  const dataset::Table table{.Entity = "books", .Columns = {"title", "see_also", "remark"}};
  const std::vector<dataset::Sample> sampled = {SampleOf("title", titles), SampleOf("see_also", seeAlso),
                                                SampleOf("remark", remarks)};
  const fault::Result<Schema> schema = From(table, sampled, testing::Values().Schemes(), generate::NeverStops());
  ASSERT_TRUE(schema.ok()) << schema.error().Text();
  const std::string text = ", so the column is read as text";
  const std::string aimed =
      "; damage an importer is expected to take although it changes the value is aimed at other columns";
  const std::vector<recipe::FieldInfo> fields = schema->FieldsOf("books");
  ASSERT_EQ(fields.size(), 3u);
  const std::vector<Classification>& classifications = schema->Classifications();
  const auto after = [](const std::string& basis) { return basis.substr(basis.find(", so the column is read")); };
  EXPECT_EQ(after(classifications[0].Basis),
            text + ", and 8 of the 9 distinct sampled values of see_also stand in this column too, as a key a "
                   "reference points at, so it is read as a closed set of values" + aimed);
  EXPECT_EQ(after(classifications[1].Basis),
            text + ", and 8 of its 9 distinct sampled values stand in title too, as a reference to a key does, so it "
                   "is read as a closed set of values" + aimed);
  EXPECT_EQ(after(classifications[2].Basis), text);
  EXPECT_TRUE(fields[0].Closed);
  EXPECT_TRUE(fields[1].Closed);
  EXPECT_FALSE(fields[2].Closed);
}

// The check is polled before each of the four columns and before each of the two identifier
// columns; a stop at any poll is the failure of the whole inference.
TEST(Schema, AStopAtAnyPollEndsIt) {
  for (int polls = 0; polls <= 6; ++polls) {
    SCOPED_TRACE(polls);
    const generate::StopsAfter stop(polls, fault::Error::New(fault::Kind::kInterrupted, "stopped"));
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
  EXPECT_EQ(String(RelationKind::kGender), "gender");
  EXPECT_EQ(String(RelationKind::kDate), "date");
}

}  // namespace
}  // namespace rvane::infer
