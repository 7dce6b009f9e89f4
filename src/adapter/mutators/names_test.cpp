// The name mutators: which names each supplies to which kind of name column, exactly, and why
// it refuses a column that holds another kind, a value that already is its only name, or a
// length no name of its fits.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "adapter/mutators/library.h"
#include "adapter/mutators/testing.h"
#include "adapter/provider/toolkit/suffixed.h"

namespace rvane::mutators {
namespace {

using testing::Described;

recipe::FieldInfo column(std::string part, std::int64_t max = 0, std::string unit = "") {
  recipe::FieldInfo f;
  f.Name = "name";
  f.Type = recipe::ReadType("string");
  f.NamePart = std::move(part);
  f.MaxLength = max;
  f.HasMaxLength = max > 0;
  f.LengthUnit = std::move(unit);
  return f;
}

// Every name the mutator supplies over many rows, in the order first supplied.
std::vector<std::string> supplied(const mutator::Mutator& m, const recipe::FieldInfo& field,
                                  std::string_view value) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (std::int64_t row = 0; row < 400; ++row) {
    const mutator::Outcome o = testing::Damage(m, {.value = value, .field = field, .row = row});
    EXPECT_TRUE(o.Applied()) << Described(o);
    if (o.Applied() && seen.insert(o.Value()).second) out.push_back(o.Value());
  }
  return out;
}

std::set<std::string> asSet(const std::vector<std::string>& names) {
  return {names.begin(), names.end()};
}

// Drawn over many rows, each list gives exactly its names, none left out and none added.
TEST(NameMutators, EachListSuppliesExactlyItsNames) {
  struct Case {
    const mutator::Mutator& m;
    std::string part;
    std::set<std::string> names;
  };
  const Case cases[] = {
      {NameApostrophe(), "surname", {"O'Brien", "O'Connor", "D'Angelo", "D'Arcy"}},
      {NameApostrophe(),
       "full",
       {"Sean O'Brien", "Mary O'Connor", "Marco D'Angelo", "Claire D'Arcy"}},
      {NameDiacritics(), "given", {"Łukasz", "Małgorzata", "Józef", "José", "François", "Jiří"}},
      {NameDiacritics(),
       "surname",
       {"Wójcik", "Kędzierski", "Gałązka", "Dvořák", "Müller", "Gonçalves"}},
      {NameDiacritics(),
       "full",
       {"Łukasz Wójcik", "Małgorzata Kędzierska", "Józef Gałązka", "José Núñez", "François Lefèvre",
        "Jiří Dvořák"}},
      {NameNullSurname(), "surname", {"Null"}},
      {NameNullSurname(), "full", {"John Null", "Anna Null"}},
      {NameCJK(), "given", {"美咲", "翔太", "伟明", "민준"}},
      {NameCJK(), "surname", {"佐藤", "欧阳", "诸葛", "남궁"}},
      {NameCJK(), "full", {"王芳", "李娜", "张伟", "刘洋"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(asSet(supplied(c.m, column(c.part), "Smith")), c.names) << c.m.ID() << " " << c.part;
}

// The draw picks by position among the fitting names in list order, at the row's coordinate
// with the purpose extended by the mutator's own suffix.
TEST(NameMutators, TheDrawIsKeyedOnEachMutatorsOwnPurpose) {
  struct Case {
    const mutator::Mutator& m;
    const char* suffix;
    std::vector<std::string> surnames;  // in list order
  };
  const Case cases[] = {
      {NameApostrophe(), ":name-apostrophe", {"O'Brien", "O'Connor", "D'Angelo", "D'Arcy"}},
      {NameDiacritics(),
       ":name-diacritics",
       {"Wójcik", "Kędzierski", "Gałązka", "Dvořák", "Müller", "Gonçalves"}},
      {NameCJK(), ":name-cjk", {"佐藤", "欧阳", "诸葛", "남궁"}},
  };
  const seed::Draws draws("mutators");
  for (const Case& c : cases) {
    for (std::int64_t row = 0; row < 20; ++row) {
      const seed::Coordinate at{
          .Entity = testing::kEntity, .Row = row, .Field = testing::kField, .Purpose = "corrupt"};
      const auto d =
          toolkit::Draw(draws, at, c.suffix, static_cast<std::int64_t>(c.surnames.size()));
      EXPECT_EQ(Described(testing::Damage(
                    c.m, {.value = "Smith", .field = column("surname"), .row = row})),
                "damaged: " + c.surnames[static_cast<std::size_t>(d)])
          << c.m.ID() << " row " << row;
    }
  }
  // Null is the one surname of its list, so it needs no draw to be known.
  EXPECT_EQ(
      Described(testing::Damage(NameNullSurname(), {.value = "Smith", .field = column("surname")})),
      "damaged: Null");
}

// The current value is never supplied again; the names that fit the column are drawn from.
TEST(NameMutators, LeavesOutTheValueItselfAndWhatDoesNotFit) {
  struct Case {
    const mutator::Mutator& m;
    recipe::FieldInfo field;
    const char* value;
    std::set<std::string> names;
  };
  const Case cases[] = {
      {NameApostrophe(), column("surname"), "O'Brien", {"O'Connor", "D'Angelo", "D'Arcy"}},
      {NameApostrophe(), column("surname", 6), "Brennan", {"D'Arcy"}},
      {NameApostrophe(), column("surname", 7), "D'Arcy", {"O'Brien"}},
      // Counted in characters, Wójcik, Dvořák and Müller are six long; in bytes, seven or more.
      {NameDiacritics(), column("surname", 6), "Wojcik", {"Wójcik", "Dvořák", "Müller"}},
      {NameDiacritics(), column("surname", 6, "characters"), "Müller", {"Wójcik", "Dvořák"}},
      {NameDiacritics(), column("surname", 7, "bytes"), "Wojcik", {"Wójcik", "Müller"}},
      {NameDiacritics(), column("given", 4, "graphemes"), "Anna", {"José", "Jiří"}},
      {NameNullSurname(), column("full", 9), "Anna Null", {"John Null"}},
      {NameCJK(), column("given", 6, "bytes"), "Emma", {"美咲", "翔太", "伟明", "민준"}},
      {NameCJK(), column("full", 2), "王芳", {"李娜", "张伟", "刘洋"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(asSet(supplied(c.m, c.field, c.value)), c.names) << c.m.ID() << " " << c.value;
}

TEST(NameMutators, RefusesAColumnTheNameDoesNotBelongIn) {
  const std::string noList =
      "skipped: nothing says this column holds the kind of name this damage supplies, and that "
      "name is expected accepted only in such a column";
  struct Case {
    const mutator::Mutator& m;
    recipe::FieldInfo field;
    const char* value;
    std::string want;
  };
  const Case cases[] = {
      {NameNullSurname(), column("given"), "Smith", noList},
      {NameApostrophe(), column("given"), "Smith", noList},
      {NameCJK(), column(""), "Smith", noList},
      {NameDiacritics(), column("middle"), "Smith", noList},
      {NameDiacritics(), column("Surname"), "Smith", noList},
      {NameNullSurname(), column("surname"), "Null",
       "unfit: the value already is Null, so supplying it changes nothing"},
      {NameNullSurname(), column("surname", 3), "Smith",
       "skipped: the column allows at most 3 characters, and every name this damage can supply is "
       "longer, so the application would be right to refuse it"},
      // The value is left out before the lengths are looked at.
      {NameNullSurname(), column("surname", 3), "Null",
       "unfit: the value already is Null, so supplying it changes nothing"},
      {NameCJK(), column("full", 1), "Wang Fang",
       "skipped: the column allows at most 1 characters, and every name this damage can supply is "
       "longer, so the application would be right to refuse it"},
      {NameCJK(), column("surname", 5, "bytes"), "Wang",
       "skipped: the column allows at most 5 bytes, and every name this damage can supply is "
       "longer, so the application would be right to refuse it"},
      {NameApostrophe(), column("surname", 5, "graphemes"), "Wang",
       "skipped: the column allows at most 5 graphemes, and every name this damage can supply is "
       "longer, so the application would be right to refuse it"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Described(testing::Damage(c.m, {.value = c.value, .field = c.field})), c.want)
        << c.m.ID() << " " << c.field.NamePart;
  }
}

}  // namespace
}  // namespace rvane::mutators
