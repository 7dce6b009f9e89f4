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
    field.Type = recipe::ReadType(type);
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

// A key and a reference to it are closed together: the key's sampled values all distinct, every
// distinct value of the reference among them, and neither reading as words. Two columns of names
// that share their values, as from and to do, stay free text; so does a column one of whose
// values stands in no key.
TEST(Schema, AKeyAndAReferenceToItAreClosedTogether) {
  const std::vector<std::string> codes = {"ab c", "x yz", "k m n", "pq r s", "t uv", "w x", "yz ab", "cd ef g",
                                          "hi j", "kl m"};
  const std::vector<std::string> parents = {"x yz", "ab c", "ab c", "k m n", "t uv", "w x", "yz ab", "cd ef g",
                                            "hi j"};
  const std::vector<std::string> strays = {"x yz", "x yz", "k m n", "t uv", "w x", "yz ab", "cd ef g", "hi j",
                                           "zz q"};
  const std::vector<std::string> from = {
      "Chicago O'Hare International", "Los Angeles International", "Warsaw Chopin", "Krak\u00F3w John Paul II",
      "San Francisco International",  "Gda\u0144sk Lech Wa\u0142\u0119sa", "Pozna\u0144-\u0141awica",
      "Seattle-Tacoma International", "Denver International", "Boston Logan International"};
  std::vector<std::string> to(from.begin() + 1, from.end());
  to.push_back(from.front());
  const dataset::Table table{.Entity = "legs", .Columns = {"code", "parent", "stray", "from", "to"}};
  const std::vector<dataset::Sample> sampled = {SampleOf("code", codes), SampleOf("parent", parents),
                                                SampleOf("stray", strays), SampleOf("from", from), SampleOf("to", to)};
  const fault::Result<Schema> schema = From(table, sampled, testing::Values().Schemes(), generate::NeverStops());
  ASSERT_TRUE(schema.ok()) << schema.error().Text();
  const std::string text = ", so the column is read as text";
  const std::string aimed =
      "; damage an importer is expected to take although it changes the value is aimed at other columns";
  const std::vector<recipe::FieldInfo> fields = schema->FieldsOf("legs");
  ASSERT_EQ(fields.size(), 5u);
  const std::vector<Classification>& classifications = schema->Classifications();
  const auto after = [](const std::string& basis) { return basis.substr(basis.find(", so the column is read")); };
  EXPECT_EQ(after(classifications[0].Basis),
            text + ", and its sampled values are all distinct and hold each of the 8 distinct sampled values of "
                   "parent, as a key a reference points at does, so it is read as a closed set of values" + aimed);
  EXPECT_EQ(after(classifications[1].Basis),
            text + ", and each of its 8 distinct sampled values stands in code, whose sampled values are all "
                   "distinct, as a reference to a key does, so it is read as a closed set of values" + aimed);
  for (std::size_t open = 2; open < 5; ++open) {
    EXPECT_EQ(after(classifications[open].Basis), text) << classifications[open].Field;
    EXPECT_FALSE(fields[open].Closed) << classifications[open].Field;
  }
  EXPECT_TRUE(fields[0].Closed);
  EXPECT_TRUE(fields[1].Closed);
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
