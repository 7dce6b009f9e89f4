/*
 * Exercises the manifest's checks both ways in: New with a whole list of defects, Checks with one
 * entry at a time. Small builders give a sound envelope and sound entries; a test then bends a
 * detail and compares the whole list of problems, so an extra message fails as surely as a missing
 * one. The two builders have to agree: the envelope says two rows were mutated, so the entries
 * must name two distinct applied rows, or the test must set RowsMutated, to keep the row count out
 * of the result. Expected messages are written in ascending byte order, because the matchers
 * compare element by element.
 */
#include "domain/manifest/manifest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rvane::manifest {
namespace {

using enum catalog::Expectation;
using enum catalog::Confidence;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
// Inside a test body Run names the test's own member function.
using Envelope = manifest::Run;
using ::testing::IsEmpty;

// Two tables, "a" with 3 rows and "b" with 2, two rows mutated.
Envelope envelope() {
  Envelope r;
  r.GeneratedAt = "2024-05-01T10:00:00Z";
  r.Seed = "0";
  r.Locale = "en-US";
  r.CatalogVersion = "0.1";
  // Equals the sum of the tables below, 3 + 2. A test that changes the tables has to keep the two
  // in step.
  r.RowsTotal = 5;
  // Entries that name one or three distinct applied rows against this envelope bring a problem of
  // their own, which is why many lists below carry an extra entry on another row.
  r.RowsMutated = 2;
  r.Entities = {{"a", 3}, {"b", 2}};
  return r;
}

// A sound applied damage to one value.
Defect entry(std::string entity, std::int64_t row, std::string id = "") {
  Defect d;
  // Reads entity before the next line moves it away, so the two lines can't be swapped. Row 1 of
  // "a" gives "a-1-L2.string.empty"; two entries on one row therefore need an explicit id, or they
  // count as repeated.
  d.ID = id.empty() ? entity + "-" + std::to_string(row) + "-L2.string.empty" : id;
  d.Location = Location{.Entity = std::move(entity), .Row = row, .Field = "name"};
  d.Mutator = "L2.string.empty";
  d.Layer = "L2";
  d.Applied = true;
  d.HasValueAfter = true;  // an empty value after that is present
  // Hard rejection is the default, so two plain entries on one row ask the same answer of it and
  // don't contradict each other.
  d.Expectation = kRejection;
  d.Confidence = kHard;
  d.Rationale = "An empty text where a value is required.";
  return d;
}

// The same damage, ordered and not applied.
Defect notApplied(std::string entity, std::int64_t row) {
  // Starts from the applied entry and keeps its identifier, so an applied and a not applied entry
  // on the same row would clash unless one is renamed.
  Defect d = entry(std::move(entity), row);
  d.Applied = false;
  // Goes with Applied being false: the value after and the two failure fields change together, so
  // that the entry stays sound.
  d.HasValueAfter = false;
  d.FailureReason = "the column has no text field";
  d.FailureKind = FailureKind::kFieldTypeNotCovered;
  return d;
}

TEST(New, KeepsASoundManifestAsGiven) {
  // Out of order by entity and by row on purpose, so that a manifest that sorted its entries would
  // fail. The applied ones stand on row 2 of "b" and row 3 of "a", which makes the two mutated
  // rows of the envelope.
  std::vector<Defect> defects = {entry("b", 2), notApplied("a", 1), entry("a", 3)};
  // The list is passed as a copy, which leaves defects whole for the comparison at the end.
  auto [m, problems] = New("0.2", envelope(), defects);
  EXPECT_THAT(problems, IsEmpty());
  EXPECT_EQ(m.SpecVersion(), "0.2");
  EXPECT_EQ(m.Run(), envelope());
  EXPECT_EQ(m.Defects(), defects);
}

TEST(New, ReturnsTheZeroManifestWithAnyProblem) {
  // The version is a space, not an empty string: blank counts as missing. The entries are sound
  // and name two rows, so the version is the one problem.
  auto [m, problems] = New(" ", envelope(), {entry("a", 1), entry("b", 1)});
  EXPECT_THAT(
      problems,
      ElementsAre("the manifest carries no format version, so nobody can tell how to read it"));
  // One problem in the version is enough to drop the sound envelope and entries as well; a caller
  // never gets half a manifest.
  EXPECT_EQ(m.SpecVersion(), "");
  EXPECT_EQ(m.Run(), Envelope{});
  EXPECT_THAT(m.Defects(), IsEmpty());
}

TEST(New, ABlankIdentifierGetsOnlyItsPosition) {
  Defect broken = entry("zzz", 9, " ");  // unlisted, past every count, and worse:
  broken.Layer = "L9";
  broken.Rationale.clear();
  broken.FailureKind = FailureKind::kUnimplemented;  // on an applied entry
  // Rows 1 of "a" and 1 of "b" already make the two mutated rows. Were the blank entry's row
  // counted too, the list would also hold a message about three rows.
  auto [m, problems] =
      New("0.2", envelope(), {entry("a", 1), notApplied("a", 2), entry("b", 1), broken});
  // Positions count from 1: the blank entry is the fourth and last of the list.
  EXPECT_THAT(problems, ElementsAre("the entry at position 4 has no identifier, so no test can "
                                    "refer to it"));
}

TEST(New, RefusesRepeatedIdentifiersAndStillJudgesThem) {
  Defect third = entry("a", 1);
  third.Rationale = "";
  // Three entries share one identifier, and each one after the first gives a problem, hence two
  // equal messages. The missing rationale of the third is still reported. The distinct rows are 1
  // and 2 of "a", as many as the envelope says.
  auto [m, problems] = New("0.2", envelope(), {entry("a", 1), entry("a", 1), third, entry("a", 2)});
  EXPECT_THAT(problems,
              ElementsAre("a-1-L2.string.empty: no rationale, and the entry exists to be read by "
                          "somebody who was not here",
                          "a-1-L2.string.empty: two entries carry this identifier",
                          "a-1-L2.string.empty: two entries carry this identifier"));
}

TEST(New, CountsMutatedRowsByDistinctPlace) {
  struct Case {
    const char* what;
    std::int64_t rowsMutated;
    std::vector<Defect> defects;
    std::vector<std::string> want;
    // Left out of a case, this means the usual two tables; an explicit {} at the end of a case
    // means that the envelope lists none.
    std::vector<Entity> listed = {{"a", 3}, {"b", 2}};
  };
  // Row 0 names no row, so this applied entry adds nothing to the count.
  Defect bytes = entry("", 0, "bytes");
  bytes.Layer = "L0";
  Defect unnamed = entry("", 2, "unnamed");
  unnamed.Location.Path = "$.name";  // a path keeps the value rule quiet without an entity
  Defect set = entry("a", 1, "set");
  set.Layer = "L5";
  // Names rows 2 of "a" and 2 of "b" besides its own row 1. Only its own row counts as mutated, so
  // the case expects 1 and not 3.
  set.Location.Related = {Location{.Entity = "a", .Row = 2}, Location{.Entity = "b", .Row = 2}};
  // A mutated row is a distinct pair of table and row number among the applied entries. Row 1 of
  // "a" and row 1 of "b" make two, while two damages to row 2 of "a" make one.
  const Case cases[] = {
      {"two damages on one row count once", 1, {entry("a", 2), entry("a", 2, "a-2-other")}, {}},
      {"an applied entry on row 0 does not count", 0, {bytes}, {}},
      {"an entry not applied does not count", 0, {notApplied("a", 3)}, {}},
      {"related rows do not count", 1, {set}, {}},
      {"three rows against two",
       2,
       {entry("a", 1), entry("a", 2), entry("b", 1)},
       {"the envelope says 2 rows were mutated and the entries name 3"}},
      {"one row number in two tables is two rows",
       1,
       {entry("a", 1), entry("b", 1)},
       {"the envelope says 1 row was mutated and the entries name 2"}},
      {"more mutated than named", 4, {entry("a", 1)}, {"the envelope says 4 rows were mutated and the entries name 1"}},
      // A dataset of one table holds every row an entry names, with its entity or without.
      {"one table: a row with the entity and without it is one row", 1, {unnamed, entry("a", 2)}, {}, {{"a", 5}}},
      {"one table: two named as one row are not two", 2, {unnamed, entry("a", 2)},
       {"the envelope says 2 rows were mutated and the entries name 1"}, {{"a", 5}}},
      {"no table listed, one named: still one table", 1, {unnamed, entry("a", 2)}, {}, {}},
  };
  for (const Case& c : cases) {
    Envelope r = envelope();
    r.RowsMutated = c.rowsMutated;
    r.Entities = c.listed;
    // A lone table must hold the whole dataset, so its count follows RowsTotal and the envelope
    // doesn't contradict itself.
    if (c.listed.size() == 1) r.Entities[0].Rows = r.RowsTotal;
    auto [m, problems] = New("0.2", r, c.defects);
    EXPECT_THAT(problems, ElementsAreArray(c.want)) << c.what;
  }
}

TEST(New, RefusesEntitiesTheEnvelopeDoesNotList) {
  struct Case {
    const char* what;
    std::vector<Entity> listed;
    std::vector<Defect> defects;
    std::vector<std::string> want;
    // Each case states how many distinct rows its applied entries name, so that no message about
    // the count mixes with those about entities.
    std::int64_t mutated = 1;
  };
  // Its own place is in a listed table; only the related one names "c". This shows that related
  // places are checked against the envelope too.
  Defect related = entry("a", 1, "related");
  related.Layer = "L5";
  related.Location.Related = {Location{.Entity = "c", .Row = 1}};
  Defect unnamed1 = entry("", 1, "unnamed-1");
  unnamed1.Location.Path = "$.name";  // a path keeps the value rule quiet without an entity
  Defect unnamed2 = unnamed1;
  // A copy needs its own identifier, or the repeated one would be reported beside the entity
  // problem.
  unnamed2.ID = "unnamed-2";
  unnamed2.Location.Row = 2;
  // Whether a row without an entity is accepted depends on how many tables it could belong to.
  // With one listed, or none listed and one named, it is that table's row, so row 1 with and
  // without the name is one mutated row. With two it is ambiguous, and the problem is given once
  // however many entries cause it.
  const Case cases[] = {
      {"an entity not listed",
       {{"a", 3}, {"b", 2}},
       {entry("c", 1)},
       {"an entry stands in the entity \"c\", which the envelope does not list"}},
      {"a related entity not listed",
       {{"a", 3}, {"b", 2}},
       {related},
       {"an entry stands in the entity \"c\", which the envelope does not list"}},
      {"an entity not applied still counts",
       {{"a", 3}, {"b", 2}},
       {notApplied("d", 1)},
       {"an entry stands in the entity \"d\", which the envelope does not list"},
       0},
      // With one name, or one table, a row without an entity is that table's: row 1 either way.
      {"no entity listed", {}, {entry("c", 1), unnamed1}, {}, 1},
      {"no entity listed, two named and a row without one",
       {},
       {entry("c", 1), entry("d", 1), unnamed1},
       {"an entry stands in a row without naming its entity, and the entries name 2 entities"},
       3},
      {"one table takes rows without an entity", {{"a", 5}}, {entry("a", 1), unnamed1}, {}, 1},
      {"two tables, rows without an entity, said once",
       {{"a", 3}, {"b", 2}},
       {unnamed1, unnamed2},
       {"an entry stands in a row without naming its entity, and the envelope lists 2"},
       2},
  };
  for (const Case& c : cases) {
    Envelope r = envelope();
    r.RowsMutated = c.mutated;
    r.Entities = c.listed;
    if (c.listed.size() == 1) r.Entities[0].Rows = r.RowsTotal;
    auto [m, problems] = New("0.2", r, c.defects);
    EXPECT_THAT(problems, ElementsAreArray(c.want)) << c.what;
  }
}

// Checks keeps its own copies: entries handed to it one by one through a single variable,
// overwritten after each Add, are judged as New judges the list of them.
TEST(Checks, JudgesEntriesThatDoNotOutliveTheirAdd) {
  struct Case {
    const char* what;
    std::vector<Defect> defects;
    // How many problems are expected, counted by hand apart from what New says.
    std::size_t problems;
  };
  // The counts add up from separate causes. Repeated identifiers: two extra copies of the first
  // and one of "b-1" make 3. Blank identifiers: two positions, and 0 rows named against 2 mutated,
  // make 3. Rows past their tables: row 4 of "a", row 5 of "b", and 3 rows named against 2, make
  // 3.
  const Case cases[] = {
      {"none, and the envelope says two rows were mutated", {}, 1},
      {"sound", {entry("a", 1), entry("b", 2), notApplied("a", 3)}, 0},
      {"identifiers repeated",
       {entry("a", 1), entry("a", 1), entry("a", 1), entry("b", 1, "b-1"), entry("b", 1, "b-1")},
       3},
      {"rows past the count and an unlisted entity",
       {entry("a", 1), entry("a", 2), entry("b", 1), entry("b", 2, "b-2-x"), entry("a", 1, "a-1-again"),
        entry("c", 1, "c-1")},
       2},
      {"blank identifiers, which name no mutated row", {entry("a", 1, " "), entry("b", 1, "\t")}, 3},
      {"rows past their tables", {entry("a", 4), entry("b", 1), entry("b", 5)}, 3},
  };
  for (const Case& c : cases) {
    Checks checks;
    // One variable serves all the entries of a case, so a view or pointer kept by Checks would end
    // up showing a later entry's text.
    Defect scratch;
    for (const Defect& d : c.defects) {
      scratch = d;
      checks.Add(scratch);
      // Overwriting after Add, even for the last entry, makes a kept view visible as a wrong
      // identifier or an unlisted entity by the time Finish runs.
      scratch.ID.assign(40, 'x');
      scratch.Location.Entity.assign(40, 'y');
    }
    const std::vector<std::string> got = checks.Finish("0.2", envelope());
    EXPECT_EQ(got, New("0.2", envelope(), c.defects).second) << c.what;
    // Agreement with New alone would also hold if both missed the same problem; the count catches
    // that.
    EXPECT_EQ(got.size(), c.problems) << c.what;
  }
}

// A manifest that contradicts itself is one no application can satisfy: rows off the dataset,
// one row asked for two answers, one cell said to hold two values.
TEST(New, RefusesAManifestThatContradictsItself) {
  struct Case {
    const char* what;
    std::vector<Defect> defects;
    std::vector<std::string> want;
    std::vector<Entity> listed = {{"a", 3}, {"b", 2}};
  };
  // Takes the entry by value and returns the changed copy, so a case can build its variants in
  // place.
  const auto sent = [](Defect d, std::string after) {
    d.ValueAfter = std::move(after);
    return d;
  };
  const auto with = [](Defect d, std::string id, catalog::Expectation expectation, catalog::Confidence confidence) {
    d.ID = std::move(id);
    d.Expectation = expectation;
    d.Confidence = confidence;
    return d;
  };
  Defect set = entry("a", 1, "set");
  // The entry's own row 1 is within "a"; only the related row 99 is past its 3 rows, so the
  // message speaks of a related place.
  set.Layer = "L5";
  set.Location.Related = {Location{.Entity = "a", .Row = 99}};
  // Row 6 against a dataset of 5 rows. With no entity to name, the message gives the row alone.
  Defect unnamed = entry("", 6, "unnamed");
  unnamed.Location.Path = "$.name";
  // Another field of the same row: it shares the answer the row gets but not the cell, so it can
  // bring out a clash of answers without a clash of values.
  Defect city = entry("a", 1, "a-1-city");
  city.Location.Field = "city";
  Defect other = entry("a", 1, "a-1-other");
  // The plain entry leaves an empty text in the same cell, so "x" contradicts it.
  other.ValueAfter = "x";
  Defect other2 = entry("a", 2, "a-2-other");
  other2.ValueAfter = "x";
  // Damage to a row's bytes, which names no entity and no field.
  Defect bytes = entry("", 2, "file");
  bytes.Layer = "L0";
  // Without a field the entry leaves no value in a cell to compare, but its hard rejection still
  // binds the whole row.
  bytes.Location.Field.clear();
  Defect unnamed2 = entry("", 2, "unnamed-2");
  unnamed2.Location.Path = "$.name";
  Defect none = entry("a", 1, "a-1-none");
  // Still applied, so it says that the cell ends up with no value, which differs from the empty
  // text that the plain entry leaves there.
  none.HasValueAfter = false;
  const std::string past = "a-4-L2.string.empty: names row 4 of \"a\", which the envelope says has 3 rows";
  // The cases put the two identifiers in front, in the order the entries were added, not sorted:
  // "a-1-mark" comes first when it was added first. The wording stays the same whichever of the
  // two expects the refusal.
  const std::string twoAnswers =
      ": both are hard, one expects row 1 of \"a\" to be refused and the other expects it to be taken, and a "
      "row gets one answer, so no application can meet both";
  const std::string twoAnswers2 =
      ": both are hard, one expects row 2 of \"a\" to be refused and the other expects it to be taken, and a "
      "row gets one answer, so no application can meet both";
  const std::string twoValues =
      ": both damage \"name\" in row 1 of \"a\" and leave different values in it, so at most one of them "
      "describes the dataset";
  // RowsMutated stays 2 in this test, so each case names exactly two distinct mutated rows; an
  // entry on row 1 of "b" or of "a" is often there just for that. With no tables listed, the
  // highest rows named are added up: 3 and 3 need 6 rows and fail against 5, while 3 and 2 fit.
  const Case cases[] = {
      {"the last row of a table", {entry("a", 3), entry("b", 2)}, {}},
      {"a row past its table", {entry("a", 4), entry("b", 1)}, {past}},
      {"a row past its table, not applied", {entry("a", 1), entry("a", 2), notApplied("b", 3)},
       {"b-3-L2.string.empty: names row 3 of \"b\", which the envelope says has 2 rows"}},
      {"a related row past its table", {set, entry("b", 1)},
       {"set: a related place names row 99 of \"a\", which the envelope says has 3 rows"}},
      {"no table listed: the dataset bounds the rows", {entry("a", 6), entry("b", 5)},
       {"a-6-L2.string.empty: names row 6 of \"a\", and the envelope counts 5 rows in the dataset"}, {}},
      {"one table: a row without an entity", {unnamed, entry("a", 1)},
       {"unnamed: names row 6, and the envelope counts 5 rows in the dataset"}, {{"a", 5}}},
      {"hard rejection and hard acceptance on one row",
       {entry("a", 1), with(city, "a-1-take", kAcceptance, kHard), entry("b", 1)},
       {"a-1-L2.string.empty and a-1-take" + twoAnswers}},
      {"hard warning before hard rejection on one row",
       {with(city, "a-1-mark", kWarning, kHard), entry("a", 1), entry("b", 1)},
       {"a-1-mark and a-1-L2.string.empty" + twoAnswers}},
      {"a soft expectation may disagree", {entry("a", 1), with(city, "a-1-take", kAcceptance, kSoft), entry("b", 1)},
       {}},
      {"acceptance and a warning ask for the same answer",
       {with(entry("a", 1), "a-1-take", kAcceptance, kHard), with(city, "a-1-mark", kWarning, kHard),
        entry("b", 1)},
       {}},
      {"the same value twice in one cell", {entry("a", 1), entry("a", 1, "a-1-again"), entry("b", 1)}, {}},
      // One held text keeps a value and its NFC form alike, so the two ask one thing of the cell.
      {"one text in NFC and in NFD in one cell", {sent(entry("a", 1), "Dvo\u0159\u00e1k"),
                                                   sent(entry("a", 1, "a-1-nfd"), "Dvor\u030ca\u0301k"), entry("b", 1)},
       {}},
      {"a ligature and its letters are two values", {sent(entry("a", 1), "\ufb01"), sent(entry("a", 1, "a-1-fi"), "fi"),
                                                     entry("b", 1)},
       {"a-1-L2.string.empty and a-1-fi" + twoValues}},
      {"a broken byte has no other form",
       {sent(entry("a", 1), "e\u0301\xff"), sent(entry("a", 1, "a-1-nfc"), "\u00e9\xff"), entry("b", 1)},
       {"a-1-L2.string.empty and a-1-nfc" + twoValues}},
      {"two values in one cell, said once", {entry("a", 1), other, with(other, "a-1-third", kRejection, kHard),
                                              entry("b", 1)},
       {"a-1-L2.string.empty and a-1-other" + twoValues}},
      {"a value and no value in one cell", {entry("a", 1), none, entry("b", 1)},
       {"a-1-L2.string.empty and a-1-none" + twoValues}},
      // On a dataset of one table an entry without an entity stands in the table, as verify
      // places it: a row-wide rejection beside an acceptance of a field of the same row.
      {"one table: opposite hard answers, one entry naming no entity",
       {bytes, with(entry("a", 2, "a-2-take"), "a-2-take", kAcceptance, kHard),
        entry("a", 1)},
       {"file and a-2-take" + twoAnswers2},
       {{"a", 5}}},
      {"one table: two values in a cell, one entry naming no entity",
       {unnamed2, other2, entry("a", 1)},
       {"unnamed-2 and a-2-other: both damage \"name\" in row 2 of \"a\" and leave different values in it, so at "
        "most one of them describes the dataset"},
       {{"a", 5}}},
      {"no table listed, one named: an entry without an entity stands in it",
       {bytes, with(entry("a", 2, "a-2-take"), "a-2-take", kAcceptance, kHard),
        entry("a", 1)},
       {"file and a-2-take" + twoAnswers2},
       {}},
      {"no table listed: rows of two tables that do not fit in the dataset together",
       {entry("a", 3), entry("b", 3)},
       {"the entries name row 3 of \"a\" and row 3 of \"b\", so the dataset has at least 6 rows, and the envelope "
        "counts 5"},
       {}},
      {"no table listed: rows of two tables that fit", {entry("a", 3), entry("b", 2)}, {}, {}},
  };
  for (const Case& c : cases) {
    Envelope r = envelope();
    r.Entities = c.listed;
    // The lone table gets all 5 rows of the dataset, so row 6 is past both and is reported once,
    // against the dataset.
    if (c.listed.size() == 1) r.Entities[0].Rows = r.RowsTotal;
    auto [m, problems] = New("0.2", r, c.defects);
    EXPECT_THAT(problems, ElementsAreArray(c.want)) << c.what;
  }
}

TEST(New, SortsEveryProblemByteWise) {
  Envelope r = envelope();
  r.Seed = "";
  Defect first = entry("a", 1, "a-1");
  first.Rationale = "";
  // If bytes were compared as signed characters, 0xc3 would be negative and this identifier would
  // come first instead of last.
  Defect last = entry("a", 2, "\xc3\xa9-2");  // a byte above 0x7f sorts after every ASCII letter
  Defect middle = entry("b", 1, "zz-1");
  Checks checks;
  // Added in the reverse of the expected order, so the order of the result can only come from
  // sorting.
  checks.Add(last, {.Confidence = "firm"});
  // An empty word is still a word that was read and not understood: it gets its own problem,
  // unlike an entry added with no unread word at all.
  checks.Add(middle, {.Expectation = ""});
  checks.Add(first);
  // Problems of entries and of the envelope are sorted together, not in groups: "a-1" comes before
  // "the envelope" and "zz-1" after it. The seed line precedes the row count because "has" sorts
  // before "says".
  EXPECT_THAT(
      checks.Finish("", r),
      ElementsAre("a-1: no rationale, and the entry exists to be read by somebody who was "
                  "not here",
                  "the envelope has no seed, so the run cannot be reproduced",
                  "the envelope says 2 rows were mutated and the entries name 3",
                  "the manifest carries no format version, so nobody can tell how to read it",
                  "zz-1: expectation \"\" is not one of rejection, acceptance or warning",
                  "\xc3\xa9-2: confidence \"firm\" is neither hard nor soft"));
}

// A word read from a file that no vocabulary holds is the entry's problem, and asks nothing of
// its row: whatever stands in for it, no second problem of two answers comes of it.
TEST(Checks, AWordNotReadAsksNothingOfItsRow) {
  Defect take = entry("a", 1, "a-1-take");
  take.Expectation = kAcceptance;
  take.Location.Field = "city";
  const struct {
    const char* what;
    Unread unread;
    // One message only. Either word left unread, the expectation or the confidence, is enough to
    // keep the entry out of the comparison of answers.
    std::string want;
  } cases[] = {
      {"an expectation", {.Expectation = "refusal"},
       "a-1-L2.string.empty: expectation \"refusal\" is not one of rejection, acceptance or warning"},
      {"a confidence", {.Confidence = "firm"}, "a-1-L2.string.empty: confidence \"firm\" is neither hard nor soft"},
  };
  for (const auto& c : cases) {
    Checks checks;
    checks.Add(entry("a", 1), c.unread);  // stands in as a hard rejection
    checks.Add(take);
    // The second mutated row that the envelope asks for; the two entries above share row 1 of "a".
    checks.Add(entry("b", 1));
    EXPECT_THAT(checks.Finish("0.2", envelope()), ElementsAre(c.want)) << c.what;
  }
}

}  // namespace
}  // namespace rvane::manifest
