#include "app/damage/columns.h"

#include <gtest/gtest.h>

#include "app/damage/testing.h"

namespace rvane::damage {
namespace {

using testing::Field;

recipe::FieldInfo carrying(recipe::FieldInfo field, recipe::Carried carried) {
  field.Carries = carried;
  return field;
}

TEST(Columns, KeysAndTiesComeFromTheTable) {
  // "sex" carries a gender as a gender generator's column does; "plec" and "urodzony" as
  // inference marks what it found beside an identifier; "city" carries nothing.
  const testing::View view({testing::Table{
      "p",
      {Field("id", "integer"), Field("pesel", "identifier", "PL.pesel"), Field("born", "date"),
       carrying(Field("sex", "string"), recipe::Carried::kGender), Field("nip", "identifier", "PL.nip"),
       Field("p2", "identifier", "PL.pesel"), carrying(Field("urodzony", "string"), recipe::Carried::kDate),
       Field("p3", "identifier", "PL.pesel"), Field("city", "string"), Field("p4", "identifier", "PL.pesel"),
       carrying(Field("plec", "string"), recipe::Carried::kGender)},
      {"id"},
      // The birth date is the subject here: the tie runs both ways.
      {recipe::Rule{"born", recipe::RuleKind::kDerivedFrom, {"pesel"}},
       recipe::Rule{"sex", recipe::RuleKind::kMatches, {"pesel", "ghost"}},
       recipe::Rule{"p2", recipe::RuleKind::kMatches, {"urodzony"}},
       recipe::Rule{"p3", recipe::RuleKind::kMatches, {"city"}},
       recipe::Rule{"p4", recipe::RuleKind::kMatches, {"plec"}}}}});
  const Columns columns(view, "p");
  ASSERT_EQ(columns.All().size(), 11u);
  struct Case {
    const char* column;
    bool key, tied, toDates, toGenders, derived;
  } cases[] = {
      {"id", true, false, false, false, false},
      {"pesel", false, true, true, true, true},  // born is derived from it
      {"born", false, true, false, false, true},
      {"sex", false, true, false, false, false},
      {"nip", false, false, false, false, false},
      {"p2", false, true, true, false, false},   // an inferred date relation alone: no gender damage
      {"urodzony", false, true, false, false, false},
      {"p3", false, true, false, false, false},  // tied to a column that carries neither
      {"p4", false, true, false, true, false},
      {"plec", false, true, false, false, false},
  };
  for (const Case& c : cases) {
    const Column* column = columns.Find(c.column);
    ASSERT_NE(column, nullptr) << c.column;
    EXPECT_EQ(column->Key, c.key) << c.column;
    EXPECT_EQ(column->Tied, c.tied) << c.column;
    EXPECT_EQ(column->TiedToDates, c.toDates) << c.column;
    EXPECT_EQ(column->TiedToGenders, c.toGenders) << c.column;
    EXPECT_EQ(column->Derived, c.derived) << c.column;
  }
  EXPECT_EQ(columns.Find("ghost"), nullptr);
  EXPECT_TRUE(Columns(view, "nobody").All().empty());
}

TEST(Columns, TheKeyOfATableOthersPointAtIsNeverDamaged) {
  const testing::View view({testing::Table{"customer", {Field("id", "integer"), Field("name", "string")}, {"id"}},
                            testing::Table{"invoice", {Field("id", "integer")}, {"id"}, {}, {{"customer", 1, 3}}}});
  const Columns customers(view, "customer");
  EXPECT_TRUE(customers.Find("id")->Referenced);
  EXPECT_FALSE(customers.Find("name")->Referenced);
  EXPECT_FALSE(Columns(view, "invoice").Find("id")->Referenced);  // nothing points at invoices
  const catalog::Entry* entry = testing::BuiltIn().Lookup("L2.type.string_in_numeric");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(ColumnLacks(*entry, *customers.Find("id")), std::vector<std::string>{"that no other table points at"});
}

TEST(Columns, WhatAColumnLacksForAnEntry) {
  const catalog::Catalog& described = testing::BuiltIn();
  Column plain;
  plain.Field = Field("name", "string");
  Column unique = plain;
  unique.Field.Unique = true;
  Column key = plain;
  key.Key = true;
  Column surname = plain;
  surname.Field.NamePart = "surname";
  surname.Offers = capability::NewSet({"schema.surname", "schema.person-name"});
  Column keyedSurname = surname;
  keyedSurname.Key = true;
  Column tied = plain;
  tied.Tied = tied.TiedToDates = true;
  Column toGender = plain;
  toGender.Tied = toGender.TiedToGenders = true;
  Column closed = plain;
  closed.Field.Closed = true;
  Column closedSurname = surname;
  closedSurname.Field.Closed = true;
  Column tiedSurname = surname;  // a name an e-mail is built from
  tiedSurname.Tied = tiedSurname.Derived = true;
  Column derived = tied;
  derived.Derived = true;
  struct Case {
    const char* entry;
    const Column& column;
    std::vector<std::string> lacks;
  } cases[] = {
      {"UNI.emoji.basic", plain, {}},
      {"UNI.emoji.basic", unique, {}},  // a soft acceptance may stand on a unique column
      {"REV.name.null_surname", plain, {"known to hold surnames"}},
      {"REV.name.null_surname", surname, {}},
      {"REV.name.null_surname", keyedSurname, {"that is neither unique nor part of the primary key"}},
      {"UNI.normalization.nfc_vs_nfd", unique, {"that is neither unique nor part of the primary key"}},
      {"UNI.normalization.nfc_vs_nfd", key, {"that is neither unique nor part of the primary key"}},
      {"L4.coherence.national_id_vs_birthdate", plain, {"tied by a consistency rule to a column of dates"}},
      {"L4.coherence.national_id_vs_birthdate", tied, {}},
      {"L4.coherence.national_id_vs_gender", tied, {"tied by a consistency rule to a column of genders"}},
      {"L4.coherence.national_id_vs_gender", toGender, {}},
      {"L4.coherence.national_id_vs_birthdate", toGender, {"tied by a consistency rule to a column of dates"}},
      {"L4.coherence.declared_rule", plain, {"tied by a consistency rule to another column"}},
      {"L4.coherence.declared_rule", tied, {}},
      // Damage to be taken that changes the value stays off closed sets and fixed shapes; the
      // same text in another normalisation form, damage to be refused and REV's valid values
      // may land there.
      {"UNI.emoji.basic", closed, {"of free text rather than of values from a closed set or of one fixed shape"}},
      {"UNI.emoji.zwj_sequence", closed, {"of free text rather than of values from a closed set or of one fixed shape"}},
      {"UNI.case.turkish_dotless_i", closed,
       {"of free text rather than of values from a closed set or of one fixed shape"}},
      {"L3.sentinel.placeholder_value", closed,
       {"of free text rather than of values from a closed set or of one fixed shape"}},
      {"UNI.normalization.nfc_vs_nfd", closed, {}},
      {"UNI.zero_width.space", closed, {}},
      {"REV.name.null_surname", closedSurname, {}},
      // Nothing to be taken that writes other text lands where a derived_from rule ties the column
      // to another, however valid the new value: the row would break the rule. Refused damage and
      // the same text in another normalisation form still may, and a "matches" rule alone, which
      // agrees on a date or a gender, closes nothing.
      {"REV.name.diacritics", tiedSurname, {"that no derived_from rule ties to another column"}},
      {"REV.name.null_surname", tiedSurname, {"that no derived_from rule ties to another column"}},
      {"UNI.emoji.basic", derived, {"that no derived_from rule ties to another column"}},
      {"UNI.emoji.basic", tied, {}},
      {"UNI.normalization.nfc_vs_nfd", tiedSurname, {}},
      {"UNI.zero_width.space", derived, {}},
  };
  for (const Case& c : cases) {
    const catalog::Entry* entry = described.Lookup(c.entry);
    ASSERT_NE(entry, nullptr) << c.entry;
    EXPECT_EQ(ColumnLacks(*entry, c.column), c.lacks) << c.entry;
  }
}

}  // namespace
}  // namespace rvane::damage
