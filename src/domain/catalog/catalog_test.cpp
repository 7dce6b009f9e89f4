/*
 * Checks that New accepts sound entries, refuses broken ones with exact messages, and returns an
 * empty catalog whenever it refuses. Nearly every case starts from one sound entry and changes
 * only what it is about, so a problem in the result can be traced to that change. Whole problem
 * lists are compared, which means an unexpected extra message fails a case just as a missing one
 * does. The last tests leave New aside and fill the applies_to lists of a bare Entry, to pin how
 * words are read and how a list covers a name.
 */
#include "domain/catalog/catalog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace rvane::catalog {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A sound entry that each case below breaks in one way.
Entry sound(std::string id = "L2.string.empty", std::string layer = "L2") {
  // Every field a check looks at is filled in validly, including a capability that is in the known
  // table; if this entry broke a rule, its message would turn up in nearly all cases below. The id
  // and layer arguments must agree, so a caller passing an identifier from another layer passes
  // that layer too.
  Entry e;
  e.ID = std::move(id);
  e.Layer = std::move(layer);
  e.Summary = "Replaces a text value with the empty string.";
  e.AppliesTo = {ReadCovered({"string"}), ReadCovered({"any"}), ReadCovered({"any"})};
  e.Parameters = {{"position", "Where the value is cut.", std::string("middle")}};
  e.Expectation = Expectation::kRejection;
  e.Confidence = Confidence::kHard;
  e.Reversible = true;
  e.Requires = {"schema.required-fields"};
  e.Example = {"Kraków", "", ""};
  return e;
}

std::vector<std::string> problemsOf(std::vector<Entry> entries) {
  // The header is valid here, so whatever comes back is about the entries.
  return New("0.1", "draft", std::move(entries)).second;
}

TEST(New, SoundEntriesMakeACatalogInIdentifierOrder) {
  // Given out of order on purpose, with the two L2 entries apart, so that the order seen below can
  // only come from New.
  auto [made, problems] = New("0.1", "draft", {sound("L2.string.empty"), sound("L0.bom.unexpected", "L0"),
                                               sound("L2.date.impossible"), sound("REV.name.cjk", "REV")});
  // A refused list would give an empty catalog, so going on would only add misleading failures.
  ASSERT_THAT(problems, IsEmpty());
  EXPECT_EQ(made.Version(), "0.1");
  EXPECT_EQ(made.Status(), "draft");
  EXPECT_THAT(made.IDs(), ElementsAre("L0.bom.unexpected", "L2.date.impossible", "L2.string.empty", "REV.name.cjk"));
  // Guards the index on the next line.
  ASSERT_EQ(made.Entries().size(), 4u);
  EXPECT_EQ(made.Entries()[1].ID, "L2.date.impossible");

  std::vector<std::string> l2;
  for (const Entry& e : made.InLayer("L2")) l2.push_back(e.ID);
  EXPECT_THAT(l2, ElementsAre("L2.date.impossible", "L2.string.empty"));
  // None of these four has entries, but the search ends in different places. "L1." lands on
  // L2.date.impossible and "SEC." on the end. "L." sorts before "L0", because the point is a lower
  // byte than a digit, so it lands on the first entry, as the bare "." of the empty layer does. In
  // each case the layer comparison or the end check keeps the span empty.
  EXPECT_TRUE(made.InLayer("SEC").empty());
  EXPECT_TRUE(made.InLayer("L1").empty());
  EXPECT_TRUE(made.InLayer("L").empty());
  EXPECT_TRUE(made.InLayer("").empty());

  const Entry* found = made.Lookup("L2.string.empty");
  // Must stop the test here, since the next line dereferences the pointer.
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, sound("L2.string.empty"));
  // A prefix and a trailing space both fail the exact comparison, while "ZZZ" sorts after every
  // entry and meets the end of the list.
  EXPECT_EQ(made.Lookup("L2.string"), nullptr);
  EXPECT_EQ(made.Lookup("L2.string.empty "), nullptr);
  EXPECT_EQ(made.Lookup("ZZZ"), nullptr);
}

// Each case breaks a sound entry in one way and names every problem that must come of it.
TEST(New, RefusesEachBrokenRuleWithItsOwnText) {
  // breakIt edits a sound entry in place; want lists the messages in sorted order, as New returns
  // them. An empty want means the change is allowed.
  struct Case {
    const char* name;
    std::function<void(Entry&)> breakIt;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"blank identifier hides everything else",
       [](Entry& e) {
         // The other three changes would each be a problem under a usable identifier; only the
         // identifier is reported because checking stops there.
         e.ID = "  ";
         e.Layer = "L9";
         e.Summary = "";
         e.Example.Before = "";
       },
       {"an entry carries no identifier, so nothing can refer to it"}},
      {"unknown layer skips prefix and summary",
       [](Entry& e) {
         // The identifier still begins with "L2." and the summary is blank, yet neither is
         // mentioned: an unknown layer ends the identity checks.
         e.Layer = "L9";
         e.Summary = " ";
       },
       {"L2.string.empty: layer \"L9\" is not one this build knows"}},
      {"identifier of another layer",
       [](Entry& e) { e.Layer = "L3"; },
       {"L2.string.empty: the identifier does not begin with its own layer \"L3\""}},
      {"layer without the point is not a prefix",
       [](Entry& e) {
         // The layer is still L2 and the text does begin with "L2", so this fails only for want of
         // the point.
         e.ID = "L2string.empty";
       },
       {"L2string.empty: the identifier does not begin with its own layer \"L2\""}},
      {"blank summary", [](Entry& e) { e.Summary = "\n\t "; },
       {"L2.string.empty: no summary, so no surface can say what it does"}},
      {"soft with neither note nor condition", [](Entry& e) { e.Confidence = Confidence::kSoft; },
       {"L2.string.empty: soft confidence with nothing saying what the reaction depends on"}},
      {"soft with a note is sound",
       [](Entry& e) {
         e.Confidence = Confidence::kSoft;
         e.Example.Note = "Depends on whether the column is required.";
       },
       {}},
      {"soft with only a condition is sound",
       [](Entry& e) {
         e.Confidence = Confidence::kSoft;
         e.ApplicabilityCondition = "The column is required.";
       },
       {}},
      {"every empty applies_to list",
       [](Entry& e) { e.AppliesTo = {}; },
       {"L2.string.empty: applies_to.field_types is empty, and any and none mean different things",
        "L2.string.empty: applies_to.formats is empty, and any and none mean different things",
        "L2.string.empty: applies_to.providers is empty, and any and none mean different things"}},
      {"none is a value, not an empty list", [](Entry& e) { e.AppliesTo.Formats = ReadCovered({"none"}); }, {}},
      {"none beside another word, in either order",
       [](Entry& e) {
         // none stands last in one list and first in the other, and each list gets its own
         // message.
         e.AppliesTo.FieldTypes = ReadCovered({"string", "none"});
         e.AppliesTo.Providers = ReadCovered({"none", "any"});
       },
       {"L2.string.empty: applies_to.field_types holds none beside other words, and a list that covers nothing "
        "cannot also cover something",
        "L2.string.empty: applies_to.providers holds none beside other words, and a list that covers nothing "
        "cannot also cover something"}},
      {"parameter without a name, and one without a description",
       [](Entry& e) {
         // Three parameters give three problems. The last lacks both texts but is reported only as
         // nameless, so the message about a name appears twice.
         e.Parameters = {{" ", "Described.", Null{}}, {"unit", "", Null{}}, {"", "", Null{}}};
       },
       {"L2.string.empty: a parameter carries no name", "L2.string.empty: a parameter carries no name",
        "L2.string.empty: parameter \"unit\" carries no description"}},
      {"capability no supplier brings",
       [](Entry& e) { e.Requires = {"schema.required-fields", "schema.telepathy", ""}; },
       {"L2.string.empty: requires \"\", which no supplier in this build brings",
        "L2.string.empty: requires \"schema.telepathy\", which no supplier in this build brings"}},
      {"blank before value", [](Entry& e) { e.Example.Before = " "; },
       {"L2.string.empty: the example has no before value to damage"}},
      {"values are quoted with escapes",
       [](Entry& e) { e.Layer = "L\"9\n"; },
       {"L2.string.empty: layer \"L\\\"9\\n\" is not one this build knows"}},
  };
  for (const Case& c : cases) {
    // A fresh entry for each case keeps one case's damage out of the next.
    Entry e = sound();
    c.breakIt(e);
    EXPECT_EQ(problemsOf({e}), c.want) << c.name;
  }
}

TEST(New, RefusesAnEmptyHeaderAndAnEmptyList) {
  // The blank version, the empty status and the missing entries are all reported together. The
  // messages share their opening words, so they sort by "entries", "status" and "version".
  auto [made, problems] = New(" ", "", {});
  EXPECT_THAT(problems, ElementsAre("the catalog carries no entries, so this build knows no damage it can do",
                                    "the catalog carries no status",
                                    "the catalog carries no version, and the manifest header quotes it"));
  // A refused catalog keeps nothing, not even the header it was given.
  EXPECT_TRUE(made.Entries().empty());
  EXPECT_TRUE(made.IDs().empty());
  EXPECT_EQ(made.Version(), "");
}

TEST(New, NamesTheSecondOfTwoEntriesWithOneIdentifierAndStillChecksBoth) {
  Entry first = sound();
  // The first two copies get different faults, so the result shows that a clash does not end the
  // checking of either one.
  first.Summary = "";
  Entry second = sound();
  second.Example.Before = " ";
  Entry third = sound();  // a third copy clashes again
  // The first copy is recorded and the next two clash with it, which gives two identical messages.
  // Together with the two faults that makes four, and duplicates are kept.
  auto [made, problems] = New("0.1", "draft", {first, second, third});
  EXPECT_THAT(problems,
              ElementsAre("L2.string.empty: no summary, so no surface can say what it does",
                          "L2.string.empty: the example has no before value to damage",
                          "L2.string.empty: two entries carry this identifier",
                          "L2.string.empty: two entries carry this identifier"));
  EXPECT_TRUE(made.Entries().empty());
}

TEST(New, TwoBlankIdentifiersAreNotAClash) {
  Entry a = sound();
  // One identifier is empty and the other a single space. Both count as blank and are never
  // recorded as seen, so each gives the same message and there is no clash. The sound third entry
  // adds nothing.
  a.ID = "";
  Entry b = sound();
  b.ID = " ";
  EXPECT_THAT(problemsOf({a, b, sound()}),
              ElementsAre("an entry carries no identifier, so nothing can refer to it",
                          "an entry carries no identifier, so nothing can refer to it"));
}

TEST(New, IdentifiersCompareByteForByte) {
  // The two differ only in one letter's case, so they are distinct identifiers. "E" is a lower
  // byte than "e", which puts the second one given first in the catalog.
  Entry lower = sound("L2.string.empty");
  Entry upper = sound("L2.string.Empty");
  auto [made, problems] = New("0.1", "draft", {lower, upper});
  ASSERT_THAT(problems, IsEmpty());
  EXPECT_THAT(made.IDs(), ElementsAre("L2.string.Empty", "L2.string.empty"));
}

TEST(New, SortsProblemsOfSeveralEntriesByteWise) {
  // The entries go in with UNI before L0 and the header problem is found before either, yet the
  // result runs L0, UNI, header: upper-case letters sort before the lower-case "the".
  Entry b = sound("UNI.b.x", "UNI");
  b.Summary = "";
  Entry a = sound("L0.a.x", "L0");
  a.Confidence = Confidence::kSoft;
  EXPECT_THAT(New("", "draft", {b, a}).second,
              ElementsAre("L0.a.x: soft confidence with nothing saying what the reaction depends on",
                          "UNI.b.x: no summary, so no surface can say what it does",
                          "the catalog carries no version, and the manifest header quotes it"));
}

// Each word of a list is read once: any and none as themselves, every other word as a name, and
// each is written back as the word it was read from.
TEST(Covered, ReadsAnyAndNoneAndNamesOnce) {
  // "Any" and the empty word are here because neither is special: both are read as names. That the
  // empty word is kept also shows that reading drops nothing.
  const std::vector<std::string> words = {"any", "none", "string", "Any", "", "PL.pesel"};
  const std::vector<Covered> read = ReadCovered(words);
  EXPECT_EQ(read, (std::vector<Covered>{{Cover::kAny, ""},
                                         {Cover::kNone, ""},
                                         {Cover::kNamed, "string"},
                                         {Cover::kNamed, "Any"},
                                         {Cover::kNamed, ""},
                                         {Cover::kNamed, "PL.pesel"}}));
  // Writing the items back gives the same words in the same order, so reading loses no
  // information.
  EXPECT_EQ(Words(read), words);
}

TEST(Entry, CoversFieldTypeNeedsAnyOrTheExactOne) {
  // The row with no types can only be tested on a bare Entry, because New refuses an empty list;
  // it covers nothing. "any" covers even an empty type, and it does so from any position in the
  // list.
  struct Case {
    std::vector<std::string> types;
    const char* asked;
    bool want;
  };
  const Case cases[] = {
      {{"any"}, "string", true},
      {{"any"}, "", true},
      {{"integer", "decimal"}, "decimal", true},
      {{"integer", "decimal"}, "Decimal", false},
      {{"integer", "any"}, "money", true},
      {{}, "string", false},
      // none covers nothing, whatever the type is called.
      {{"none"}, "none", false},
  };
  for (const Case& c : cases) {
    Entry e;
    // The words go through ReadCovered, so "none" becomes its own kind of item and does not match
    // a type asked for as "none".
    e.AppliesTo.FieldTypes = ReadCovered(c.types);
    EXPECT_EQ(e.CoversFieldType(c.asked), c.want) << ::testing::PrintToString(c.types) << " " << c.asked;
  }
}

TEST(Entry, CoversSchemeNeedsAnyOrTheExactOne) {
  // The same rule applied to Providers. "PL" does not match "PL.pesel", since a scheme is compared
  // whole and not by its prefix, and "pl.pesel" fails on case.
  struct Case {
    std::vector<std::string> providers;
    const char* asked;
    bool want;
  };
  const Case cases[] = {
      {{"any"}, "PL.pesel", true},
      {{"PL.pesel", "iban"}, "iban", true},
      {{"PL.pesel", "iban"}, "PL.nip", false},
      {{"PL.pesel"}, "pl.pesel", false},
      {{"PL.pesel"}, "PL", false},
      {{"none"}, "vin", false},
      {{}, "vin", false},
  };
  for (const Case& c : cases) {
    Entry e;
    e.AppliesTo.Providers = ReadCovered(c.providers);
    EXPECT_EQ(e.CoversScheme(c.asked), c.want) << ::testing::PrintToString(c.providers) << " " << c.asked;
  }
}

}  // namespace
}  // namespace rvane::catalog
