/*
 * Pins the table of capability names, the words shown for them, and the bookkeeping that tells
 * which required names a set lacks. The expected values are literals written out here, so a change
 * to the table's size, order or wording has to be repeated in this test. Known, Words and
 * ColumnWords are each asked about names inside and outside the table, because a Name can be made
 * from any text. The later cases cover the two list operations, FieldScoped and Missing, which
 * treat order differently: the first keeps it, the second sorts.
 */
#include "domain/capability/name.h"

#include <gtest/gtest.h>

#include <set>

namespace rvane::capability {
namespace {

TEST(Name, WordsTellColumnScopedRunAndUnknownNamesApart) {
  // A name outside the table answers Words with its own text and ColumnWords with nothing. An
  // empty columnWords beside a real phrase marks a known name that is not tied to a column.
  struct Case {
    Name name;
    std::string words, columnWords;
  } cases[] = {
      {kKeyUnique, "a column declared as unique", "declared as unique"},
      {kSchemaMaxLength, "a column with a declared maximum length",
       "with a declared maximum length"},
      {kSchemaSurname, "a column known to hold surnames", "known to hold surnames"},
      {kFormatCSV, "output written as CSV", ""},
      {kSchemaFieldType, "a declared type for every column", ""},
      {kUnicodeNormalization, "a way to write text in another Unicode normalisation form", ""},
      {"schema.colour", "schema.colour", ""},
      {"", "", ""},
      {"KEY.UNIQUE", "KEY.UNIQUE", ""},  // names match exactly
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.name.Words(), c.words) << c.name.Text();
    EXPECT_EQ(c.name.ColumnWords(), c.columnWords) << c.name.Text();
  }
}

TEST(Name, TableHoldsThirtyDistinctKnownNamesSixOfThemColumnScoped) {
  const std::vector<Name> names = KnownNames();
  // This must be an ASSERT: front and back below are undefined on an empty vector.
  ASSERT_EQ(names.size(), 30u);
  EXPECT_EQ(names.front(), Name(kOutputCharsetControl));
  EXPECT_EQ(names.back(), Name(kUnicodeNormalization));
  // A set drops repeats, so 30 here as well means that no name is listed twice.
  EXPECT_EQ(std::set<Name>(names.begin(), names.end()).size(), 30u);
  for (const Name& name : names) {
    EXPECT_TRUE(Known(name)) << name.Text();
    // Column words exist exactly for the names whose words begin "a column ".
    EXPECT_EQ(!name.ColumnWords().empty(), name.Words().starts_with("a column ")) << name.Text();
  }
  const std::vector<Name> scoped = FieldScoped(names);
  // The comparison covers order too, so these six stand in table order, with kKeyUnique last.
  const std::vector<Name> six = {kSchemaMaxLength,  kSchemaEnumValues, kSchemaRequiredFields,
                                 kSchemaPersonName, kSchemaSurname,    kKeyUnique};
  EXPECT_EQ(scoped, six);
}

TEST(Name, KnownIsExactlyTheTable) {
  struct Case {
    Name name;
    bool known;
  } cases[] = {
      {kOutputBOMControl, true},     {kRelationForeignKey, true},   {kDateArithmetic, true},
      {kCorpusSentinelValues, true}, {kUnicodeNormalization, true}, {"corpus.klingon", false},
      {"Corpus.unicode", false},     {"corpus.unicode ", false},    {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Known(c.name), c.known) << c.name.Text();
}

TEST(FieldScoped, KeepsGivenOrderAndDuplicates) {
  // kFormatCSV is known but not column-scoped and "nope.nope" is not known at all; both drop out,
  // leaving three of five.
  const std::vector<Name> given = {kKeyUnique, kFormatCSV, "nope.nope", kSchemaMaxLength,
                                   kKeyUnique};
  const std::vector<Name> want = {kKeyUnique, kSchemaMaxLength, kKeyUnique};
  EXPECT_EQ(FieldScoped(given), want);
  EXPECT_TRUE(FieldScoped({}).empty());
}

TEST(Set, MissingSortsInByteOrderAndKeepsDuplicates) {
  // The set holds one name, so each case's missing list is its required list without
  // kSchemaMaxLength, sorted.
  const Set set = NewSet({kSchemaMaxLength});
  struct Case {
    std::vector<Name> required, missing;
  } cases[] = {
      {{kKeyUnique, kFormatCSV, kSchemaMaxLength}, {kFormatCSV, kKeyUnique}},
      {{kKeyUnique, kFormatCSV, kKeyUnique}, {kFormatCSV, kKeyUnique, kKeyUnique}},
      {{kSchemaMaxLength, kSchemaMaxLength}, {}},
      {{}, {}},
      {{"z.unknown", "A.upper"}, {"A.upper", "z.unknown"}},  // byte order: upper case first
  };
  for (const Case& c : cases) EXPECT_EQ(set.Missing(c.required), c.missing);
}

TEST(Set, WithLeavesTheOriginalUnchanged) {
  const Set base = NewSet({kFormatCSV});
  // kFormatCSV is already in base, so this call also shows that adding a name twice does no harm.
  const Set wider = base.With({kKeyUnique, kFormatCSV});
  EXPECT_TRUE(base.Has(kFormatCSV));
  EXPECT_FALSE(base.Has(kKeyUnique));
  EXPECT_TRUE(wider.Has(kFormatCSV));
  EXPECT_TRUE(wider.Has(kKeyUnique));
  EXPECT_FALSE(Set().Has(kFormatCSV));
  EXPECT_TRUE(Set().Missing({kFormatCSV}) == std::vector<Name>{kFormatCSV});
}

}  // namespace
}  // namespace rvane::capability
