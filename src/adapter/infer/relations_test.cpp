// The relations of an identifier column: files of real PESEL numbers beside gender and date
// columns, the count of ways that decides whether an agreement is chance, and the index that
// keeps the comparison to the columns that could agree.

#include "adapter/infer/relations.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "adapter/infer/testing.h"
#include "app/generate/halt.h"
#include "domain/recipe/capabilities.h"
#include "testkit/oracle.h"

namespace rvane::infer {
namespace {

using provider::Date;
using provider::Gender;
using testing::Made;
using testing::SampleOf;
using testing::SchemeNamed;

// The count is the multinomial, the factorial of the total over the product of the factorials of
// the sizes: sizes 1, 2 and 3 give 720 / (1 * 2 * 6) = 60. One group, or none, can be dealt in one
// way only. The pairs around the cap fix where it falls: 15 and 14 stay below it with 77558760, 15
// and 15 reach it.
TEST(Ways, CountsTheDealsUpToTheCap) {
  struct Case {
    std::vector<std::int64_t> sizes;
    double ways;
  };
  const Case table[] = {
      {{15, 15}, kEnoughWays},  // 155117520, over the cap
      {{15, 14}, 77558760},
      {{20, 10}, 30045015},
      {{5, 5}, 252},
      {std::vector<std::int64_t>(12, 1), kEnoughWays},  // 12!
      {std::vector<std::int64_t>(11, 1), 39916800},     // 11!
      {{30}, 1},
      {{}, 1},
      {{1, 2, 3}, 60},
  };
  // EXPECT_EQ compares the doubles exactly, so a count below the cap must come out as a whole
  // number without rounding error, and one above it as kEnoughWays itself.
  for (const Case& c : table) EXPECT_EQ(Ways(c.sizes), c.ways) << ::testing::PrintToString(c.sizes);
}

// Who the records of a file are: a gender and a date of birth each.
struct Person {
  Gender gender;
  Date born;
};

// n people, the first `women` of a fixed shuffle women, born on `dates` distinct days in turn.
std::vector<Person> people(std::size_t n, std::size_t women, std::size_t dates) {
  std::vector<Person> out;
  for (std::size_t i = 0; i < n; ++i) {
    // The year grows with d, so the dates differ for every d, and the day stays at 28 or below, so
    // it exists in every month. With d = 30 the date is 3 July 1980: 1950 + 30, 1 + 30 % 12, 1 +
    // 30 % 28.
    const auto d = static_cast<std::int64_t>(i % dates);
    // Multiplying by 7 visits each remainder of n once only when n is not a multiple of 7; then
    // exactly `women` people are women. A file of 14 people would see just the remainders 0 and 7,
    // and the split would be wrong.
    out.push_back({(i * 7) % n < women ? Gender::kFemale : Gender::kMale,
                   Date{1950 + d, 1 + d % 12, 1 + d % 28}});
  }
  return out;
}

// Real PESEL numbers made by the scheme, moved to each person's date and gender.
std::vector<std::string> pesels(const std::vector<Person>& who) {
  // Both encoders come from the same scheme. The date is written first and its result goes to the
  // gender encoder, so that each number ends up carrying both; value() takes for granted that the
  // scheme accepts every person's date and gender.
  const auto* dates = provider::As<provider::DateEncoder>(SchemeNamed("PL.pesel"));
  const auto* genders = provider::As<provider::GenderEncoder>(SchemeNamed("PL.pesel"));
  std::vector<std::string> out = Made("pesel", who.size());
  for (std::size_t i = 0; i < who.size(); ++i)
    out[i] = genders->WithGender(dates->WithDate(out[i], who[i].born).value(), who[i].gender).value();
  return out;
}

// The spelling of each gender is the caller's, so the same people can stand behind a K and M
// column and a female and male one.
std::vector<std::string> genders(const std::vector<Person>& who, const std::string& female,
                                 const std::string& male) {
  std::vector<std::string> out;
  for (const Person& p : who) out.push_back(p.gender == Gender::kFemale ? female : male);
  return out;
}

// The dates written with printf's format, given day, month and year in that order or the year
// first.
std::vector<std::string> dates(const std::vector<Person>& who, const char* format, bool yearFirst) {
  std::vector<std::string> out;
  for (const Person& p : who) {
    // The longest layout used here has ten characters, which fits with its closing zero; snprintf
    // would cut a longer one short rather than overrun the array.
    char text[16];
    const int y = static_cast<int>(p.born.Year), m = static_cast<int>(p.born.Month),
              d = static_cast<int>(p.born.Day);
    // The flag must match the format: a year-first format given the day first would print the day
    // where the year belongs, and no error would show it.
    if (yearFirst) std::snprintf(text, sizeof text, format, y, m, d);
    else std::snprintf(text, sizeof text, format, d, m, y);
    out.emplace_back(text);
  }
  return out;
}

// The values after the removed one move up a place, so the caller must put the record numbers
// right if the column is to stay beside its neighbours. The position must be below the size. The
// vector is taken by value, which leaves the caller's own intact.
template <typename T>
std::vector<T> without(std::vector<T> values, std::size_t at) {
  values.erase(values.begin() + static_cast<std::ptrdiff_t>(at));
  return values;
}

// Any value other than a becomes a, so the result is a true exchange only when the column holds
// nothing but a and b.
std::vector<std::string> swapped(std::vector<std::string> values, std::size_t at,
                                 const std::string& a, const std::string& b) {
  values[at] = values[at] == a ? b : a;
  return values;
}

// The header is built from the samples in their order, so every column has a sample and a column's
// position in the case is its position in the schema. The entity name is the one the tests later
// ask for rules and fields by.
fault::Result<Schema> schemaOf(const std::vector<dataset::Sample>& columns) {
  dataset::Table table{.Entity = "people"};
  for (const dataset::Sample& c : columns) table.Columns.push_back(c.Field);
  return From(table, columns, testing::Values().Schemes(), generate::NeverStops());
}

// Relation's equality includes Basis, so this text must match the adapter's word for word. The
// number is that of the records holding both columns, not of the records in the file.
std::string genderBasis(std::size_t records, const std::string& id, const std::string& with) {
  return "every one of " + std::to_string(records) + " records holding both columns has the gender "
         "encoded in " + id + " standing for the same value of " + with +
         ", both genders appear, and the values could have been dealt out more than a hundred "
         "million ways";
}

std::string dateBasis(std::size_t records, const std::string& id, const std::string& with) {
  return "every one of " + std::to_string(records) + " records holding both columns has the date "
         "encoded in " + id + " written in " + with +
         ", and the dates could have been dealt out more than a hundred million ways";
}

// One file with what must be inferred from it. Relations are listed by ascending position of the
// related column, while a rule's related columns are in byte order, so the two lists may differ in
// order.
struct FileCase {
  std::string name;
  std::vector<dataset::Sample> columns;
  std::vector<Relation> relations;
  std::vector<recipe::Rule> rules;
};

std::vector<FileCase> files() {
  // Fifteen of each gives 155117520 ways, just over the cap. Index 0 is a woman, so the case that
  // drops it has 14 women and 15 men, 77558760 ways, and falls below.
  const auto half = people(30, 15, 30);
  const auto halfIds = pesels(half);
  const auto plecKM = genders(half, "K", "M");
  // Leaving out the man at index 3 gives 155117520 ways; leaving out the woman at index 0 gives 14
  // and 16, which is 145422675 ways and still over the cap.
  const auto mixed = people(31, 15, 31);  // 15 women and 16 men: 15 and 15 once one is left out
  const auto mixedIds = pesels(mixed);
  // Distinct dates can be dealt in n! ways: 479001600 for twelve, over the cap, and 39916800 for
  // eleven, under it.
  const auto twelve = people(12, 6, 12), eleven = people(11, 5, 11);
  // With a single gender there is one group of 40 and one way to deal it, so full agreement proves
  // nothing.
  const auto one = people(40, 40, 40);
  const auto born = dates(half, "%02d.%02d.%04d", false);
  std::vector<std::string> twoLayouts = born;
  // The date at index 20 is still the right one; only its layout differs from the rest of the
  // column.
  twoLayouts[20] = dates(half, "%04d-%02d-%02d", true)[20];
  std::vector<std::string> oneWrongDate = born;
  // Index 17 gets its neighbour's date, 19 July 1968 instead of 18 June 1967, in the same layout.
  // Being past the first eight records, the error can be found only by comparing the later ones.
  oneWrongDate[17] = dates(half, "%02d.%02d.%04d", false)[18];
  // A gender column that follows the genders of the first eight records and not the rest.
  std::vector<std::string> laterWrong = plecKM;
  // Starting at index 8 leaves the pattern of the first eight values as it was, so the index alone
  // cannot rule the column out.
  for (std::size_t i = 8; i < laterWrong.size(); i += 3) laterWrong = swapped(laterWrong, i, "K", "M");

  const Relation plecRelation{"pesel", "plec", RelationKind::kGender, genderBasis(30, "pesel", "plec")};
  const recipe::Rule plecRule{"pesel", recipe::RuleKind::kMatches, {"plec"}};
  // The identifier column comes first in every case, because the test reads the type of
  // classification 0.
  return {
      {"fifteen of each", {SampleOf("pesel", halfIds), SampleOf("plec", plecKM)}, {plecRelation}, {plecRule}},
      {"fifteen of each as female and male",
       {SampleOf("pesel", halfIds), SampleOf("sex", genders(half, "female", "male"))},
       {{"pesel", "sex", RelationKind::kGender, genderBasis(30, "pesel", "sex")}},
       {{"pesel", recipe::RuleKind::kMatches, {"sex"}}}},
      {"one gender swapped", {SampleOf("pesel", halfIds), SampleOf("plec", swapped(plecKM, 21, "K", "M"))}, {}, {}},
      {"the first eight agree and the rest do not",
       {SampleOf("pesel", halfIds), SampleOf("plec", laterWrong)}, {}, {}},
      {"29 split 14 and 15",
       {SampleOf("pesel", without(halfIds, 0)), SampleOf("plec", without(plecKM, 0))}, {}, {}},
      {"30 split 10 and 20",
       [] {
         // The columns agree in full, but 10 and 20 can be dealt in only 30045015 ways.
         const auto p = people(30, 10, 30);
         return std::vector{SampleOf("pesel", pesels(p)), SampleOf("plec", genders(p, "K", "M"))};
       }(),
       {}, {}},
      {"10 split 5 and 5",
       [] {
         // Full agreement again, with only 252 ways.
         const auto p = people(10, 5, 10);
         return std::vector{SampleOf("pesel", pesels(p)), SampleOf("plec", genders(p, "K", "M"))};
       }(),
       {}, {}},
      {"every one a woman", {SampleOf("pesel", pesels(one)), SampleOf("plec", genders(one, "K", "M"))}, {}, {}},
      {"birth dates with points",
       {SampleOf("pesel", halfIds), SampleOf("urodzony", born)},
       {{"pesel", "urodzony", RelationKind::kDate, dateBasis(30, "pesel", "urodzony")}},
       {{"pesel", recipe::RuleKind::kMatches, {"urodzony"}}}},
      {"one wrong date", {SampleOf("pesel", halfIds), SampleOf("urodzony", oneWrongDate)}, {}, {}},
      {"two layouts mixed", {SampleOf("pesel", halfIds), SampleOf("urodzony", twoLayouts)}, {}, {}},
      {"twelve distinct dates",
       {SampleOf("pesel", pesels(twelve)), SampleOf("born", dates(twelve, "%04d%02d%02d", true))},
       {{"pesel", "born", RelationKind::kDate, dateBasis(12, "pesel", "born")}},
       {{"pesel", recipe::RuleKind::kMatches, {"born"}}}},
      {"eleven distinct dates",
       {SampleOf("pesel", pesels(eleven)), SampleOf("born", dates(eleven, "%04d%02d%02d", true))}, {}, {}},
      {"one date for all",
       [] {
         // One distinct date gives all thirty people 1 January 1950, a single group and so a
         // single way.
         const auto p = people(30, 15, 1);
         return std::vector{SampleOf("pesel", pesels(p)), SampleOf("born", dates(p, "%04d-%02d-%02d", true))};
       }(),
       {}, {}},
      {"a blank among the first eight identifiers",
       [&] {
         dataset::Sample ids = SampleOf("pesel", without(mixedIds, 3));
         // Record numbers start at 1, so after this the identifiers stand at records 1, 2, 3, 5
         // and on to 31, with record 4 blank. Without the shift, each identifier from there on
         // would be paired with the gender of the person before.
         for (std::size_t i = 3; i < ids.Rows.size(); ++i) ++ids.Rows[i];
         return std::vector{ids, SampleOf("plec", genders(mixed, "K", "M"))};
       }(),
       {{"pesel", "plec", RelationKind::kGender, genderBasis(30, "pesel", "plec")}},
       {plecRule}},
      {"a gender column beginning at record 2",
       {SampleOf("pesel", mixedIds), SampleOf("plec", without(genders(mixed, "K", "M"), 0), 2)},
       {{"pesel", "plec", RelationKind::kGender, genderBasis(30, "pesel", "plec")}},
       {plecRule}},
      {"NIP encodes nothing",
       {SampleOf("nip", Made("nip", 30)), SampleOf("plec", plecKM)}, {}, {}},
      {"gender and date of one identifier",
       {SampleOf("pesel", halfIds), SampleOf("urodzony", dates(half, "%02d/%02d/%04d", false)),
        SampleOf("imie", Made("first_name", 30)), SampleOf("gender", plecKM)},
       {{"pesel", "urodzony", RelationKind::kDate, dateBasis(30, "pesel", "urodzony")},
        {"pesel", "gender", RelationKind::kGender, genderBasis(30, "pesel", "gender")}},
       {{"pesel", recipe::RuleKind::kMatches, {"gender", "urodzony"}}}},
  };
}

// Each file goes through From as a whole, and the result is checked at every place a relation
// shows: the relations, the rules, what each field carries and the capabilities offered. Files
// with no relation check that none of these appears by mistake.
TEST(Relations, EachFileGivesItsRelationsAndRules) {
  for (const FileCase& c : files()) {
    SCOPED_TRACE(c.name);
    const fault::Result<Schema> schema = schemaOf(c.columns);
    ASSERT_TRUE(schema.ok()) << schema.error().Text();
    EXPECT_EQ(schema->Classifications()[0].Type, recipe::FieldType::kIdentifier);
    EXPECT_EQ(schema->Relations(), c.relations);
    EXPECT_EQ(schema->RulesOf("people"), c.rules);
    // What each related column carries reaches the damage through the view.
    for (const recipe::FieldInfo& field : schema->FieldsOf("people")) {
      // A field no relation names as With must carry nothing, and that includes the identifier
      // column itself.
      recipe::Carried want = recipe::Carried::kNothing;
      for (const Relation& r : c.relations)
        if (r.With == field.Name) want = r.Kind == RelationKind::kDate ? recipe::Carried::kDate : recipe::Carried::kGender;
      EXPECT_EQ(field.Carries, want) << field.Name;
    }
    const std::vector<capability::Name> offered = recipe::CapabilitiesOf(*schema);
    // Both sides are truth values: the capability must be offered when there are rules and be
    // absent when there are none.
    EXPECT_EQ(std::find(offered.begin(), offered.end(),
                        capability::Name(capability::kSchemaFieldRelations)) != offered.end(),
              !c.rules.empty());
  }
}

// The numbers the files are made of carry, to python-stdnum as well, the date and gender the
// columns beside them are written from.
TEST(Relations, StdnumReadsTheDatesAndGendersBesideThem) {
  if (!testkit::PythonImports("stdnum.pl.pesel")) GTEST_SKIP() << "no python3-stdnum to read them with";
  const auto who = people(31, 15, 31);
  const std::vector<std::string> ids = pesels(who);
  std::vector<std::string> lines, wanted;
  const std::vector<std::string> born = dates(who, "%04d-%02d-%02d", true);
  for (std::size_t i = 0; i < who.size(); ++i) {
    lines.push_back("pesel\t" + ids[i]);
    // The first person, a woman born on 1 January 1950, gives "1", "1950-01-01" and "F" separated
    // by tabs. Answers are compared by position, so the script must return them in the order of
    // the lines sent.
    wanted.push_back("1\t" + born[i] + (who[i].gender == Gender::kFemale ? "\tF" : "\tM"));
  }
  EXPECT_EQ(testkit::ScriptLines(RVANE_SOURCE_DIR "/tests/schemes/pl_oracle.py", lines, "infer_pesel"),
            wanted);
}

// Every written layout of a date is tried, and the first date alone finds the column.
TEST(Relations, EveryDateLayoutIsFound) {
  const auto half = people(30, 15, 30);
  const auto ids = pesels(half);
  struct Layout {
    const char* format;
    bool yearFirst;
  };
  // Each flag states whether its format begins with the year, as the helper that writes the dates
  // needs.
  const Layout layouts[] = {{"%04d-%02d-%02d", true}, {"%04d/%02d/%02d", true},
                            {"%02d.%02d.%04d", false}, {"%02d-%02d-%04d", false},
                            {"%02d/%02d/%04d", false}, {"%04d%02d%02d", true}};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.format);
    const fault::Result<Schema> schema =
        schemaOf({SampleOf("pesel", ids), SampleOf("d", dates(half, l.format, l.yearFirst))});
    ASSERT_TRUE(schema.ok());
    // The whole list is compared, so a layout that gave a second relation would fail as surely as
    // one that gave none.
    EXPECT_EQ(schema->Relations(),
              (std::vector<Relation>{{"pesel", "d", RelationKind::kDate, dateBasis(30, "pesel", "d")}}));
  }
}

// Columns go into the index by the pattern and the first of their first eight values only when
// those come from records 1 to 8; the rest are ragged, and a column with no sample is in none.
TEST(Relations, TheIndexHoldsWhatItCan) {
  // The ninth value is there to show that only eight count. The pattern is 0, 1, 0, 3, 1, 0, 6, 7:
  // "c" first stands at place 3, and each later "a" points back to place 0.
  const std::vector<std::string> eight = {"a", "b", "a", "c", "b", "a", "d", "e", "f"};
  dataset::Sample late = SampleOf("late", eight, 2);
  dataset::Sample gap = SampleOf("gap", eight);
  // The eighth value now comes from record 9, so there are enough values but they do not cover
  // records 1 to 8.
  gap.Rows[7] = 9;
  // Other texts that repeat in the same places, so this column must share a pattern with "first"
  // but not a first value.
  const dataset::Sample same = SampleOf("same", {"x", "y", "x", "z", "y", "x", "v", "w"});
  const dataset::Sample first = SampleOf("first", eight);
  const dataset::Sample few = SampleOf("few", {"a", "b"});
  const dataset::Table table{.Entity = "t", .Columns = {"first", "late", "gap", "none", "same", "few"}};
  const Neighbourhood around =
      NeighbourhoodOf(table, {&first, &late, &gap, nullptr, &same, &few});

  EXPECT_EQ(around.everyone, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  // "late" starts at record 2, "gap" skips record 8 and "few" has only two values. Position 3 has
  // no sample, so it is missing here though it counts among everyone.
  EXPECT_EQ(around.ragged, (std::vector<std::size_t>{1, 2, 5}));
  ASSERT_EQ(around.byPattern.size(), 1u);
  EXPECT_EQ(around.byPattern.begin()->first, (Pattern{0, 1, 0, 3, 1, 0, 6, 7}));
  EXPECT_EQ(around.byPattern.begin()->second, (std::vector<std::size_t>{0, 4}));
  EXPECT_EQ(around.byFirst.size(), 2u);
  EXPECT_EQ(around.byFirst.at("a"), std::vector<std::size_t>{0});
  EXPECT_EQ(around.byFirst.at("x"), std::vector<std::size_t>{4});
  EXPECT_EQ(around.columns[3].sample, nullptr);
  EXPECT_TRUE(Indexed(first));
  EXPECT_FALSE(Indexed(late));
  EXPECT_FALSE(Indexed(gap));
}

}  // namespace
}  // namespace rvane::infer
