/*
 * Runs the verify comparison over small manifests and response records built in memory, and checks
 * the whole report: findings, unsettled entries, counts, gaps and limits. Helpers make sound
 * documents by default, and a case then spoils the one thing it is about. Most tests are tables of
 * cases going through one loop, where the name of the case is added to each failure. Expected
 * lists are compared in order, so they also pin down how findings are sorted. The wording is
 * spelled out here rather than taken from the code under test, so a changed sentence shows up as a
 * failure.
 */
#include "app/verify/compare.h"

#include "app/verify/said.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

namespace rvane::verify {

// GoogleTest finds PrintTo by the namespace of its argument, and that lookup does not reach into
// an unnamed namespace, so both overloads stand before it. A missing value prints as (none), which
// keeps it apart from an empty text that was really sent.
void PrintTo(const Finding& f, std::ostream* os) {
  *os << "{" << f.Kind << " | " << f.Entity << " | " << f.Row << " | " << f.Field << " | " << f.Mutator << " | "
      << catalog::Text(f.Confidence) << " | " << f.Detail << " | " << f.Values.Sent.value_or("(none)") << " | "
      << f.Values.Held.value_or("(none)") << "}";
}
void PrintTo(const Unsettled& u, std::ostream* os) {
  *os << "{" << u.Entity << " | " << u.Row << " | " << u.Field << " | " << u.Mutator << " | " << u.Reason << " | "
      << u.Values.Sent.value_or("(none)") << " | " << u.Values.Held.value_or("(none)") << "}";
}

namespace {

using enum catalog::Expectation;
using enum catalog::Confidence;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Goes up with every entry made, in whatever test, so two damages of the same kind on the same row
// still get different identifiers. Its value depends on which tests ran before, so no expectation
// should spell out an ID.
int serial = 0;

// An applied damage to one value, sound for manifest::New.
manifest::Defect entry(std::string entity, std::int64_t row, catalog::Expectation expectation = kRejection,
                       catalog::Confidence confidence = kHard, std::string field = "email") {
  manifest::Defect d;
  d.Mutator = "L2.string.empty";
  d.ID = entity + "-" + std::to_string(row) + "-" + d.Mutator + "-" + std::to_string(++serial);
  // The entity is moved only here, after the identifier above was built from it. With the two
  // swapped, the ID would be made from a moved-from string.
  d.Location = manifest::Location{.Entity = std::move(entity), .Row = row, .Field = std::move(field)};
  d.Layer = "L2";
  d.Applied = true;
  d.HasValueAfter = true;  // the empty text this damage leaves
  d.Expectation = expectation;
  d.Confidence = confidence;
  d.Rationale = "Text replaced by the empty string.";
  return d;
}

manifest::Defect refused(std::string entity, std::int64_t row) {
  // Starts from a sound applied entry and turns it into one whose damage was not carried out: no
  // value is left behind, and a reason and its kind are given instead. The comparison passes over
  // such an entry, and its row counts as undamaged.
  manifest::Defect d = entry(std::move(entity), row);
  d.Applied = false;
  d.HasValueAfter = false;
  d.FailureReason = "this build carries no implementation of this damage, only its description";
  d.FailureKind = manifest::FailureKind::kUnimplemented;
  return d;
}

// A manifest listing its entities (written to 0.2) or, with none listed, an old one.
manifest::Manifest manifestOf(std::vector<manifest::Entity> entities, std::vector<manifest::Defect> defects,
                              std::string version = "0.2", std::int64_t total = -1) {
  manifest::Run run;
  run.GeneratedAt = "2024-05-01T10:00:00Z";
  run.Seed = "42";
  run.Locale = "pl_PL";
  run.CatalogVersion = "0.1";
  // A negative total means the sum of the listed rows, for example 3 + 2 = 5 for orders and
  // customers. An old manifest lists no entities, so its sum would be 0 and the caller has to give
  // the total. The sum starts from a 64-bit zero because accumulate keeps the type of its start
  // value.
  run.RowsTotal = total >= 0 ? total
                             : std::accumulate(entities.begin(), entities.end(), std::int64_t{0},
                                               [](std::int64_t n, const manifest::Entity& e) { return n + e.Rows; });
  // Every row applied damage stands in, once, as a run counts them.
  std::set<std::pair<std::string, std::int64_t>> mutated;
  // The set holds pairs of entity and row. The entries a 4, b 4, b 1 and a 4 therefore give 3
  // mutated rows: the repeated a 4 counts once, while row 4 of a and row 4 of b stay apart.
  // Entries not applied, or without a row, are left out. This has to run before defects is moved
  // into New.
  for (const manifest::Defect& d : defects)
    if (d.Applied && d.Location.Row > 0) mutated.emplace(d.Location.Entity, d.Location.Row);
  run.RowsMutated = static_cast<std::int64_t>(mutated.size());
  run.Entities = std::move(entities);
  auto [m, problems] = manifest::New(std::move(version), std::move(run), std::move(defects));
  // Catches a case whose manifest is not sound, which would break the precondition of Compare. It
  // is an EXPECT because an ASSERT returns without a value and cannot be used in a function that
  // returns one.
  EXPECT_THAT(problems, ElementsAre());
  return m;
}

// Rows are made of literals, which outlive them. A row is taken unless said otherwise, as a row
// nothing was done to should be.
response::Row answer(std::string_view entity, std::int64_t number, std::string_view verdict = "accepted") {
  response::Row r;
  r.Entity = entity;
  r.Number = number;
  r.Verdict = verdict;
  // True with nothing in Stored is a row answered with an empty stored, which differs from a row
  // that leaves stored out. A wrongly taken value then gets the wording of kStoredNone and not of
  // kUnsaidHeld. In the same way HasWarnings with no warnings says that nothing was marked.
  r.HasStored = true;
  r.HasWarnings = true;
  return r;
}

// Answers for rows from..to of one entity.
std::vector<response::Row> answers(std::string_view entity, std::int64_t from, std::int64_t to,
                                   std::string_view verdict = "accepted") {
  std::vector<response::Row> rows;
  // Both ends are included, so 1 to 5 gives five rows and 3 to 3 gives one. Row n stands at index
  // n - from, which is what the cases rely on when they change a single row afterwards.
  for (std::int64_t n = from; n <= to; ++n) rows.push_back(answer(entity, n, verdict));
  return rows;
}

// Keeps the order of the parts and of the rows within them, as if they had been read from one
// file. That lets a case give a few rows in the middle another verdict or leave them out.
std::vector<response::Row> joined(std::vector<std::vector<response::Row>> parts) {
  std::vector<response::Row> rows;
  for (auto& part : parts)
    for (auto& r : part) rows.push_back(std::move(r));
  return rows;
}

// A record that says everything it can, so only the cases that leave something out get limits.
response::Record recordOf(std::vector<response::Row> rows, std::string version = "0.2") {
  response::Record r;
  r.SpecVersion = std::move(version);
  // Taken before rows is moved below; afterwards the size could no longer be relied on. The total
  // is the number of answers given, so a record with gaps claims only the rows it holds, and the
  // shortfall has to come from the manifest.
  r.RowsTotal = static_cast<std::int64_t>(rows.size());
  r.HasRowsTotal = true;
  r.Rows = std::move(rows);
  r.HasRows = true;
  return r;
}

// The detail of an applied entry whose row has no answer. It is expected with hard confidence even
// where the entry itself is soft.
const std::string kNoAnswer =
    "the response record says nothing about this row, so the application neither took it nor refused it";
// For a row with HasStored false: nothing at all is known of what is held. Compare kStoredNone,
// where the row has a stored that leaves the field out.
const std::string kUnsaidHeld =
    "the value was taken. The response record does not say what is held now, so whether it "
    "survived as sent or was quietly changed is not settled here";
// What a row answered with "stored": {} leaves open of a value taken.
const std::string kStoredNone =
    "the value was taken. The row's stored does not name email, so whether the value is held as "
    "sent is not settled here. It names no field";
// The same thought without its opening about the value being taken, as it stands alone as the
// reason of an unsettled entry. A warning taken in silence gets both: the finding for the missing
// mark, and this for the value.
const std::string kStoredNoneUnsettled =
    "the row's stored does not name email, so whether the value is held as sent is not settled "
    "here. It names no field";
const std::string kMutator = "L2.string.empty";
// The values of an entry of L2.string.empty: the empty text sent, nothing held.
const Values kSentEmpty{std::string(), std::nullopt};

// The shortfall of a table or of the whole dataset, as opposed to that of a single entry: row 0,
// no field, no mutator and no values. Row 0 also puts it ahead of the hard findings for numbered
// rows of its table.
Finding incomplete(std::string entity, std::string detail) {
  return Finding{kIncomplete, std::move(entity), 0, "", "", kHard, std::move(detail), {}};
}

// The order of the findings is part of each case. With two entries on unanswered row 4, Compare
// appends a finding for email, then one for name, and only then the shortfall with row 0. Sorting
// by table, hardness and row brings the shortfall to the front, and the two on row 4 keep the
// order of the manifest because their remaining keys are equal.
TEST(Compare, Table) {
  const std::vector<manifest::Entity> orders5 = {{"orders", 5}};
  const std::vector<manifest::Entity> two = {{"orders", 3}, {"customers", 2}};
  struct Case {
    const char* what;
    manifest::Manifest promised;
    response::Record actual;
    std::vector<Finding> findings;
    std::vector<Unsettled> unsettled;
    // Counts applied entries, whether or not they could be judged: an entry without a row is
    // compared and left unsettled, while one that was not applied is not counted at all.
    std::int64_t compared;
    // Counts rows and not entries. Two entries on the unanswered row 4 give two findings and 2
    // compared, but only 1 row never reacted to.
    std::int64_t neverReacted;
    // The gaps per table, with an empty name when the dataset is a single table. An old manifest
    // naming several entities has no row count for each, so this stays empty even where
    // neverReacted is 3 or 4.
    std::vector<Unanswered> unanswered;
  } cases[] = {
      {"every row placed without entities; a value taken that should not have been",
       manifestOf(orders5, {entry("orders", 2)}),
       [] {
         auto rows = answers("", 1, 5, "accepted");
         // Index 1 is row 2, the damaged one. The other rows still say what they hold, so it is
         // this row's own silence that decides the wording and not the record as a whole.
         rows[1].HasStored = false;
         return recordOf(rows);
       }(),
       {{kAcceptedWrongly, "orders", 2, "email", kMutator, kHard, kUnsaidHeld, kSentEmpty}},
       {}, 1, 0, {}},
      {"refused entries are not compared",
       manifestOf(orders5, {refused("orders", 2), entry("orders", 3)}),
       recordOf(joined({answers("orders", 1, 2), answers("orders", 3, 3, "rejected"), answers("orders", 4, 5)})),
       {}, {}, 1, 0, {}},
      {"two entries on an unanswered row: a hard finding for each, the soft one too, after the table's "
       "shortfall",
       manifestOf(orders5, {entry("orders", 4, kRejection, kSoft, "email"),
                            entry("orders", 4, kRejection, kHard, "name")}),
       recordOf(joined({answers("orders", 1, 3), answers("orders", 5, 5)})),
       {incomplete("", "the dataset had 5 records of orders and the response record answers for 4, so 1 "
                       "was never reacted to: row 4"),
        {kIncomplete, "orders", 4, "email", kMutator, kHard, kNoAnswer, kSentEmpty},
        {kIncomplete, "orders", 4, "name", kMutator, kHard, kNoAnswer, kSentEmpty}},
       {}, 2, 1, {{"", {{4, 4}}}}},
      {"an entry naming no entity stands in the one table, judged by the answer for its row",
       [&] {
         // The entry leaves the entity out while the answer for row 2 names orders. Row 3 is the
         // other way round: the entry names orders and its answer names nothing. With a single
         // table both have to meet on the same row.
         manifest::Defect d = entry("", 2);
         d.Layer = "L0";
         d.Location = {.Row = 2};
         // With no value after the damage the finding is expected to carry empty values, where the
         // others carry kSentEmpty. Its detail also stops at the value having been taken and says
         // nothing of stored, as the entry has no field to look up.
         d.HasValueAfter = false;
         return manifestOf(orders5, {d, entry("orders", 3, kAcceptance)});
       }(),
       recordOf(joined({answers("orders", 1, 2), answers("", 3, 3, "rejected"), answers("orders", 4, 5)})),
       {{kAcceptedWrongly, "", 2, "", kMutator, kHard, "the value was taken", {}},
        {kRejectedWrongly, "orders", 3, "email", kMutator, kHard, "the response record does not say why", kSentEmpty}},
       {}, 2, 0, {}},
      {"a table of ten answered at 1, 2, 4 and 8",
       manifestOf({{"orders", 10}}, {}),
       recordOf({answer("orders", 8), answer("", 1), answer("", 2), answer("orders", 4)}),
       {incomplete("", "the dataset had 10 records of orders and the response record answers for 4, so 6 "
                       "were never reacted to: rows 3, 5-7 and 9-10")},
       {}, 0, 6, {{"", {{3, 3}, {5, 7}, {9, 10}}}}},
      {"two tables: each its own shortfall, named, in envelope order",
       manifestOf(two, {}),
       recordOf({answer("orders", 2)}),
       {incomplete("orders", "the dataset had 3 records of orders and the response record answers "
                             "for 1, so 2 were never reacted to: rows 1 and 3"),
        incomplete("customers", "the dataset had 2 records of customers and the response record "
                                "answers for 0, so 2 were never reacted to: rows 1-2")},
       {}, 0, 4, {{"orders", {{1, 1}, {3, 3}}}, {"customers", {{1, 2}}}}},
      {"a table of one row said in the singular",
       manifestOf({{"orders", 2}, {"customers", 1}}, {}),
       recordOf(answers("orders", 1, 2)),
       {incomplete("customers", "the dataset had 1 record of customers and the response record "
                                "answers for 0, so 1 was never reacted to: row 1")},
       {}, 0, 1, {{"customers", {{1, 1}}}}},
      {"findings by envelope order, then row, whatever the manifest order",
       manifestOf(two, {entry("customers", 2), entry("orders", 3), entry("customers", 1),
                        entry("orders", 1)}),
       recordOf(joined({answers("orders", 1, 3, "accepted"), answers("customers", 1, 2, "accepted")})),
       {{kAcceptedWrongly, "orders", 1, "email", kMutator, kHard, kStoredNone, kSentEmpty},
        {kAcceptedWrongly, "orders", 3, "email", kMutator, kHard, kStoredNone, kSentEmpty},
        {kAcceptedWrongly, "customers", 1, "email", kMutator, kHard, kStoredNone, kSentEmpty},
        {kAcceptedWrongly, "customers", 2, "email", kMutator, kHard, kStoredNone, kSentEmpty}},
       {}, 4, 0, {}},
      {"within a table the hard findings come first, each kind by row",
       manifestOf(two, {entry("orders", 1, kRejection, kSoft), entry("customers", 1, kRejection, kSoft),
                        entry("orders", 3), entry("orders", 2, kRejection, kSoft), entry("customers", 2)}),
       recordOf(joined({answers("orders", 1, 3, "accepted"), answers("customers", 1, 2, "accepted")})),
       {{kAcceptedWrongly, "orders", 3, "email", kMutator, kHard, kStoredNone, kSentEmpty},
        {kAcceptedWrongly, "orders", 1, "email", kMutator, kSoft, kStoredNone, kSentEmpty},
        {kAcceptedWrongly, "orders", 2, "email", kMutator, kSoft, kStoredNone, kSentEmpty},
        {kAcceptedWrongly, "customers", 2, "email", kMutator, kHard, kStoredNone, kSentEmpty},
        {kAcceptedWrongly, "customers", 1, "email", kMutator, kSoft, kStoredNone, kSentEmpty}},
       {}, 5, 0, {}},
      {"a warning taken in silence, and one whose marks the record does not give",
       manifestOf(orders5, {entry("orders", 1, kWarning, kSoft), entry("orders", 2, kWarning, kSoft)}),
       [] {
         auto rows = answers("orders", 1, 5, "accepted");
         // Row 1 says that nothing was marked, which makes a silent finding. Row 2 does not say,
         // so its entry is only unsettled, and its reason joins the missing warnings and the
         // missing stored into one text. Hence one finding and two unsettled entries out of two
         // compared.
         rows[1].HasWarnings = false;
         return recordOf(rows);
       }(),
       {{kSilent, "orders", 1, "email", "L2.string.empty", kSoft,
         "the value was taken and nothing was said about it", kSentEmpty}},
       {{"orders", 1, "email", "L2.string.empty", kStoredNoneUnsettled, kSentEmpty},
        {"orders", 2, "email", "L2.string.empty",
         "the manifest expected a mark and the response record does not say whether anything was "
         "marked. Add warnings to the row, even as an empty list, to settle it. The row's stored does not "
         "name email, so whether the value is held as sent is not settled here. It names no field",
         kSentEmpty}},
       2, 0, {}},
      {"an old manifest naming two entities: bounded by the total, counted as a whole",
       manifestOf({}, {entry("b", 3), entry("a", 1)}, "0.1", 6),
       recordOf({answer("a", 6), answer("b", 3), answer("b", 6)}),
       {incomplete("", "the dataset had 6 records and the response record answers for 3, so 3 were "
                       "never reacted to"),
        {kIncomplete, "a", 1, "email", kMutator, kHard, kNoAnswer, kSentEmpty},
        {kAcceptedWrongly, "b", 3, "email", kMutator, kHard, kStoredNone, kSentEmpty}},
       {}, 2, 3, {}},
      {"an old manifest of one named table is counted",
       manifestOf({}, {entry("orders", 2)}, "0.1", 3),
       recordOf({answer("", 1), answer("orders", 2, "rejected")}),
       {incomplete("", "the dataset had 3 records of orders and the response record answers for 2, so 1 "
                       "was never reacted to: row 3")},
       {}, 1, 1, {{"", {{3, 3}}}}},
      {"an entry naming no row has no answer to be judged by",
       [&] {
         manifest::Defect d = entry("", 0);
         d.Layer = "L0";
         // Clears the entity and the field that entry filled in and leaves row 0. All five rows
         // are answered and accepted, so nothing but the entry itself can add to the report.
         // HasValueAfter stays true, which is why the sent value still appears.
         d.Location = {};
         return manifestOf(orders5, {d});
       }(),
       recordOf(answers("orders", 1, 5)), {},
       {{"", 0, "", kMutator, "the entry names no row, so no answer of the response record can be set beside it",
         kSentEmpty}},
       1, 0, {}},
      // (A row without an entity among several is refused by the manifest's own checks.)
      {"unanswered rows of two tables of an old manifest stay apart, each entry with its line",
       manifestOf({}, {entry("a", 4), entry("b", 4), entry("b", 1), entry("a", 4)}, "0.1", 8),
       recordOf({answer("b", 1, "rejected"), answer("b", 2), answer("b", 3), answer("b", 5)}),
       {incomplete("", "the dataset had 8 records and the response record answers for 4, so 4 were "
                       "never reacted to"),
        {kIncomplete, "a", 4, "email", kMutator, kHard, kNoAnswer, kSentEmpty},
        {kIncomplete, "a", 4, "email", kMutator, kHard, kNoAnswer, kSentEmpty},
        {kIncomplete, "b", 4, "email", kMutator, kHard, kNoAnswer, kSentEmpty}},
       {}, 4, 4, {}},
  };
  for (const Case& c : cases) {
    fault::Result<Report> got = Compare(c.promised, c.actual);
    // The checks below read the report through got, so a refused comparison has to stop here. That
    // ends the whole test and not just the case, and later cases do not run.
    ASSERT_TRUE(got.ok()) << c.what << ": " << got.error().Text();
    EXPECT_THAT(got->Findings, ElementsAreArray(c.findings)) << c.what;
    EXPECT_THAT(got->Unsettled, ElementsAreArray(c.unsettled)) << c.what;
    EXPECT_EQ(got->Compared, c.compared) << c.what;
    EXPECT_EQ(got->NeverReacted, c.neverReacted) << c.what;
    EXPECT_THAT(got->Unanswered, ElementsAreArray(c.unanswered)) << c.what;
  }
}

response::Row refusedAs(std::string_view entity, std::int64_t number, std::string_view code) {
  // The code is a view like the other texts of a row, so it should be given as a literal. An
  // answer made without this helper has no code and adds nothing to the sentence on what the
  // application answered.
  response::Row r = answer(entity, number, "rejected");
  r.Code = code;
  return r;
}

// One per table, about its rows as a whole, hence row 0. Being soft, it comes after the hard
// findings of its table, and being row 0 it comes before the soft findings of single rows.
Finding refusedClean(std::string entity, std::string detail) {
  return Finding{kRefusedClean, std::move(entity), 0, "", "", kSoft, std::move(detail), {}};
}

// What is kept of a manifest, as the command keeps it; with a source, of a run over a file.
Promised promisedOf(const std::vector<manifest::Entity>& entities, const std::vector<manifest::Defect>& defects,
                    std::string source = "") {
  // Builds what the comparison keeps of a manifest step by step: the entries first, then Close
  // with the version and the run. manifest::New is not involved, so nothing here checks that the
  // entries are sound; rows have to stay within the entities given.
  Promised promised;
  for (const manifest::Defect& d : defects) promised.Add(d);
  manifest::Run run;
  run.Entities = entities;
  for (const manifest::Entity& e : entities) run.RowsTotal += e.Rows;
  // A name here marks the run as one over the user's own file, which adds the closing sentence
  // about the source to each finding of clean rows refused. Empty means the data was generated.
  run.Source = std::move(source);
  promised.Close("0.2", run);
  return promised;
}

// The twelve-row case shows how codes are summed up. Rows 1-3 answer E_B, 5 and 9 E_A, 6 E_D and 8
// E_C; row 4 also answers E_B but is damaged, and row 7 has no code. That makes 8 clean rows with
// E_B 3 times and not 4. Only three codes are named, and of the two that occur once E_C is named
// before E_D, although E_D came first.
TEST(Compare, CleanRowsRefused) {
  const std::vector<manifest::Entity> two = {{"orders", 3}, {"customers", 2}};
  struct Case {
    const char* what;
    Promised promised;
    response::Record actual;
    std::vector<Finding> findings;
  } cases[] = {
      {"one row, no code", promisedOf({{"orders", 3}}, {}),
       recordOf({answer("orders", 1), answer("orders", 2, "rejected"), answer("orders", 3)}),
       {refusedClean("", "1 row carries no damage and was refused: row 2")}},
      {"one row with a code", promisedOf({{"orders", 3}}, {}),
       recordOf({answer("orders", 1), refusedAs("orders", 2, "E_RANGE"), answer("orders", 3)}),
       {refusedClean("", "1 row carries no damage and was refused: row 2. The application answered E_RANGE")}},
      {"rows as spans, a damaged row refused apart, the three commonest codes",
       promisedOf({{"orders", 12}}, {entry("orders", 4)}),
       recordOf({refusedAs("orders", 1, "E_B"), refusedAs("orders", 2, "E_B"), refusedAs("orders", 3, "E_B"),
                 refusedAs("orders", 4, "E_B"), refusedAs("orders", 5, "E_A"), refusedAs("orders", 6, "E_D"),
                 answer("orders", 7, "rejected"), refusedAs("orders", 8, "E_C"), refusedAs("orders", 9, "E_A"),
                 answer("orders", 10), answer("orders", 11), answer("orders", 12)}),
       {refusedClean("", "8 rows carry no damage and were refused: rows 1-3 and 5-9. The application answered "
                         "E_B for 3 of them, E_A for 2 and E_C for 1")}},
      {"a row whose only entry was not applied is clean",
       promisedOf({{"orders", 2}}, {refused("orders", 1)}),
       recordOf({answer("orders", 1, "rejected"), answer("orders", 2)}),
       {refusedClean("", "1 row carries no damage and was refused: row 1")}},
      {"more runs than a sentence names",
       promisedOf({{"orders", 20}}, {}),
       [] {
         std::vector<response::Row> rows;
         // Rows 3, 6, 9, 12, 15 and 18 are refused, six runs of one row each. A sentence names
         // five runs and counts what is left, hence "and 1 more", while the number at its start
         // still covers all six.
         for (std::int64_t n = 1; n <= 20; ++n) rows.push_back(answer("orders", n, n % 3 == 0 ? "rejected" : "accepted"));
         return recordOf(rows);
       }(),
       {refusedClean("", "6 rows carry no damage and were refused: rows 3, 6, 9, 12, 15 and 1 more")}},
      {"two tables: one finding each, after the hard findings of its table",
       promisedOf(two, {entry("orders", 3), entry("customers", 1, kAcceptance, kSoft)}),
       recordOf({refusedAs("orders", 1, "E_X"), refusedAs("orders", 2, "E_X"), answer("orders", 3),
                 answer("customers", 1, "rejected"), answer("customers", 2, "rejected")}),
       {{kAcceptedWrongly, "orders", 3, "email", kMutator, kHard, kStoredNone, kSentEmpty},
        refusedClean("orders", "2 rows of orders carry no damage and were refused: rows 1-2. The application "
                               "answered E_X for 2 of them"),
        refusedClean("customers", "1 row of customers carries no damage and was refused: row 2"),
        {kRejectedWrongly, "customers", 1, "email", kMutator, kSoft, "the response record does not say why", kSentEmpty}}},
      {"a damaged file: the rows left alone are the user's own",
       promisedOf({{"contacts", 5}}, {entry("contacts", 3)}, "contacts.csv"),
       recordOf(answers("contacts", 1, 5, "rejected")),
       {refusedClean("", "4 rows carry no damage and were refused: rows 1-2 and 4-5. They are rows of the file "
                         "as it was given, so the source may already hold values this application refuses")}},
      {"one row of a damaged file",
       promisedOf({{"contacts", 2}}, {}, "contacts.csv"),
       recordOf({answer("contacts", 1, "rejected"), answer("contacts", 2)}),
       {refusedClean("", "1 row carries no damage and was refused: row 1. It is a row of the file as it was "
                         "given, so the source may already hold values this application refuses")}},
  };
  for (const Case& c : cases) {
    fault::Result<Report> got = Compare(c.promised, c.actual);
    ASSERT_TRUE(got.ok()) << c.what << ": " << got.error().Text();
    EXPECT_THAT(got->Findings, ElementsAreArray(c.findings)) << c.what;
    // Refusing clean rows alone never fails the run.
    const bool hard = std::any_of(c.findings.begin(), c.findings.end(), [](const Finding& f) { return f.Hard(); });
    EXPECT_EQ(got->Failed(), hard) << c.what;
  }
}

// A value taken should be held as it was sent; the finding carries the entry's confidence and
// sits among the hard or the soft findings of its table by it.
TEST(Compare, ValuesHeldOtherwiseThanSent) {
  // Stored is set from a pointer and a count, so n must not exceed the length of the array. The
  // row already has HasStored from answer, which is what makes these fields count as given.
  const auto held = [](response::Row r, const response::Field* fields, std::size_t n) {
    r.Stored = {fields, n};
    return r;
  };
  static const response::Field kMangled[] = {{"surname", "DAngelo"}};
  // Here the ó is a single code point, while the value sent for row 2 spells it as o followed by a
  // combining accent. The bytes differ but the text is canonically the same, and no finding is
  // expected, even though that entry is hard.
  static const response::Field kComposed[] = {{"surname", "W\u00f3jcik"}};
  static const response::Field kAsSent[] = {{"surname", "D'Angelo"}};
  // An entry that should be accepted, so the verdict alone raises nothing and only the comparison
  // of sent and held can. The value after the damage is what was sent.
  const auto surname = [](std::int64_t row, catalog::Confidence confidence, std::string after) {
    manifest::Defect d = entry("orders", row, kAcceptance, confidence, "surname");
    d.Mutator = "REV.name.apostrophe";
    d.Layer = "REV";
    d.ValueAfter = std::move(after);
    return d;
  };
  // Rows 1 and 4 lose the apostrophe, row 2 differs only in how its accent is encoded, and row 3
  // comes back as sent. Rows 1 and 4 are alike but for their confidence, so the findings must come
  // as 4, then 1: the hard one goes first despite its higher row.
  auto got = Compare(promisedOf({{"orders", 4}}, {surname(1, kSoft, "D'Angelo"), surname(2, kHard, "Wo\u0301jcik"),
                                                  surname(3, kHard, "D'Angelo"), surname(4, kHard, "D'Angelo")}),
                     recordOf({held(answer("orders", 1, "accepted"), kMangled, 1),
                               held(answer("orders", 2, "accepted"), kComposed, 1),
                               held(answer("orders", 3, "accepted"), kAsSent, 1),
                               held(answer("orders", 4, "accepted"), kMangled, 1)}));
  ASSERT_TRUE(got.ok()) << got.error().Text();
  const Values values{"D'Angelo", "DAngelo"};
  EXPECT_THAT(got->Findings,
              ElementsAre(Finding{kChanged, "orders", 4, "surname", "REV.name.apostrophe", kHard, "", values},
                          Finding{kChanged, "orders", 1, "surname", "REV.name.apostrophe", kSoft, "", values}));
  EXPECT_TRUE(got->Failed());
}

TEST(Compare, EntitiesAreTheTablesInOrder) {
  auto got = Compare(manifestOf({{"orders", 1}, {"customers", 1}}, {}),
                     recordOf({answer("customers", 1), answer("orders", 1)}));
  ASSERT_TRUE(got.ok());
  EXPECT_THAT(got->Entities, ElementsAre("orders", "customers"));
  // An old manifest lists no entities, so the tables come from the names in its entries. These
  // were given as b, then a, and are expected sorted by name, whereas the listed ones above keep
  // the order of the manifest whatever the order of the answers.
  auto old = Compare(manifestOf({}, {entry("b", 1), entry("a", 2)}, "0.1", 3),
                     recordOf({answer("a", 1), answer("b", 2)}));
  ASSERT_TRUE(old.ok());
  EXPECT_THAT(old->Entities, ElementsAre("a", "b"));
}

// Three runs over the same two rows. The first two differ only in the confidence of the entry and
// decide whether the same wrong acceptance fails the run. In the third, row 1 is rejected as it
// should be and gives no finding, so the failure comes from row 2 alone, which has no entry and no
// answer.
TEST(Compare, FailedOnlyForAHardFinding) {
  const std::vector<manifest::Entity> orders = {{"orders", 2}};
  auto soft = Compare(manifestOf(orders, {entry("orders", 1, kRejection, kSoft)}),
                      recordOf(answers("orders", 1, 2, "accepted")));
  ASSERT_TRUE(soft.ok());
  // Makes sure the soft finding is there. Without it, the next check would also pass on a report
  // that found nothing.
  ASSERT_EQ(soft->Findings.size(), 1u);
  EXPECT_FALSE(soft->Failed());
  auto hard = Compare(manifestOf(orders, {entry("orders", 1, kRejection, kHard)}),
                      recordOf(answers("orders", 1, 2, "accepted")));
  ASSERT_TRUE(hard.ok());
  EXPECT_TRUE(hard->Failed());
  // A row nobody answered fails the run even when every entry is soft.
  auto shortfall = Compare(manifestOf(orders, {entry("orders", 1, kRejection, kSoft)}),
                           recordOf(answers("orders", 1, 1, "rejected")));
  ASSERT_TRUE(shortfall.ok());
  EXPECT_TRUE(shortfall->Failed());
}

// These sentences stand in the order in which the report lists them when several apply; a notice
// on a newer manifest would come before this one. The last case but one of the test below expects
// them all at once.
const std::string kNewerRecord =
    "the response record is written to version 0.3 of its format and this build speaks 0.2, so it "
    "is read as far as this build understands it and anything the newer version added is not part "
    "of this comparison";
// Expected only when the tables cannot be counted one by one, which here takes an old manifest
// with two entities named in its entries. An old one naming a single entity can give its whole
// total to that table.
const std::string kNotCounted =
    "the manifest does not say how many rows each entity had, which a manifest written to 0.1 never "
    "did, so a row past the end of its entity and the records that went missing are counted against "
    "the dataset as a whole";
// Said of the record as a whole, and only when it has rows: a single row with stored is enough to
// drop it. The same goes for the sentence on warnings.
const std::string kNoStored =
    "no row says what the application holds now, so a value taken as sent and a value quietly "
    "changed on the way in look the same here";
const std::string kNoWarnings =
    "no row says whether anything was marked, so an entry expecting a mark cannot be settled";
const std::string kNoTotal =
    "the response record does not say how many rows it was given, so the count of records that went "
    "missing rests on the manifest alone";

// For each limit there is a case that brings it out and one that leaves it away. The long version
// has 302 characters, "0." and 300 ones; the first 200 are kept, so 198 ones remain ahead of the
// mark for the shortening.
TEST(Compare, Limits) {
  const auto bare = [](std::vector<response::Row> rows) {
    // Takes away what answer says beyond the verdict. The rows are the lambda's own copy, so a
    // caller's rows are not touched.
    for (auto& r : rows) r.HasStored = r.HasWarnings = false;
    response::Record r = recordOf(std::move(rows));
    // Has to follow recordOf, which sets the flag to true. RowsTotal keeps its number, but the
    // limit goes by the flag.
    r.HasRowsTotal = false;
    return r;
  };
  struct Case {
    const char* what;
    manifest::Manifest promised;
    response::Record actual;
    std::vector<std::string> want;
  } cases[] = {
      {"a record that says everything", manifestOf({{"t", 1}}, {}), recordOf(answers("t", 1, 1)), {}},
      {"a record that says nothing more than its verdicts", manifestOf({{"t", 1}}, {}),
       bare(answers("t", 1, 1)), {kNoStored, kNoWarnings, kNoTotal}},
      {"one row saying each is enough", manifestOf({{"t", 2}}, {}),
       [] {
         auto rows = answers("t", 1, 2);
         // Index 0 is row 1, which lacks stored, and index 1 is row 2, which lacks warnings.
         // Neither row is complete, but between them each thing is said once, so no limit is due.
         rows[0].HasStored = false;
         rows[1].HasWarnings = false;
         return recordOf(rows);
       }(),
       {}},
      {"no rows: only the missing total", manifestOf({{"t", 1}}, {}), bare({}), {kNoTotal}},
      {"a newer record", manifestOf({{"t", 1}}, {}), recordOf(answers("t", 1, 1), "0.3"), {kNewerRecord}},
      {"an earlier or another major record adds nothing", manifestOf({{"t", 1}}, {}),
       recordOf(answers("t", 1, 1), "0.1"), {}},
      {"a newer manifest, then a newer record, then the rest in order",
       manifestOf({}, {entry("a", 1), entry("b", 1)}, "0.7", 2),
       [&] {
         // The version is put in afterwards because bare goes through recordOf, which writes 0.2.
         // Together with a manifest of 0.7 that lists no entities and names two, this brings out
         // all six limits in one report.
         auto r = bare({answer("a", 1), answer("b", 1)});
         r.SpecVersion = "0.3";
         return r;
       }(),
       {"the manifest is written to version 0.7 of its format and this build speaks 0.2, so it is "
        "read as far as this build understands it and anything the newer version added is not part "
        "of this comparison",
        kNewerRecord, kNotCounted, kNoStored, kNoWarnings, kNoTotal}},
      {"a long version is shortened",
       manifestOf({{"t", 1}}, {}), recordOf(answers("t", 1, 1), "0." + std::string(300, '1')),
       {"the response record is written to version 0." + std::string(198, '1') +
        "... (shortened) of its format and this build speaks 0.2, so it is read as far as this build "
        "understands it and anything the newer version added is not part of this comparison"}},
  };
  for (const Case& c : cases) {
    auto got = Compare(c.promised, c.actual);
    ASSERT_TRUE(got.ok()) << c.what << ": " << got.error().Text();
    EXPECT_THAT(got->Limits, ElementsAreArray(c.want)) << c.what;
  }
}

// The start of every refusal in the test below; the reasons follow it as sentences. The first
// reason begins with a small letter because it continues this one, and the later ones begin with a
// capital.
const std::string kPlacing = "the response record cannot be put beside this manifest: ";

// A record that cannot be placed gives no report at all: Compare returns the error before any
// entry is judged, with every reason in one text. Where several apply, as in the last case, rows
// answered twice come first, then rows past the end, then rows without an entity.
TEST(Compare, PlacingRefusals) {
  const std::vector<manifest::Entity> two = {{"orders", 3}, {"customers", 1}};
  const std::string numbering = "number the rows of each entity from one, the first record after the header being one";
  const std::string naming =
      "name each row's entity as the manifest lists it, which every row needs when the dataset has more than one "
      "table";
  // Used when a record has faults of both kinds. The advice on numbers goes first, whatever the
  // order of the rows.
  const std::string both = numbering + ", and " + naming;
  struct Case {
    const char* what;
    manifest::Manifest promised;
    response::Record actual;
    // Only the reasons, without kPlacing. Unlisted entities are named up to three and the rest are
    // counted: with e1 to e7, the last four share one sentence, whose rows 5 to 9 are given as
    // three numbers and "2 more". Rows answered twice are listed in the order they first appear,
    // so 9 comes before 2.
    std::string want;
    const std::string& advice;  // what to mend: the rows' numbers, their entities, or both
  } cases[] = {
      {"past the end of one table", manifestOf({{"orders", 5}}, {}),
       recordOf(joined({answers("", 1, 5), answers("", 6, 6)})),
       "row 6 is past the end of the dataset, which has 5 rows", numbering},
      {"past the end of a table of several", manifestOf(two, {}),
       recordOf({answer("customers", 2), answer("customers", 4)}),
       "rows 2 and 4 are past the end of customers, which has 1 row", numbering},
      {"past the end of an old dataset", manifestOf({}, {entry("a", 1), entry("b", 2)}, "0.1", 3),
       recordOf({answer("a", 4)}),
       "row 4 is past the end of the dataset, which has 3 rows across its entities, and the manifest "
       "does not say how many each one had", numbering},
      {"no entity where there are several", manifestOf(two, {}), recordOf({answer("", 1)}),
       "row 1 names no entity, and the dataset has 2, orders and customers", naming},
      {"an entity the manifest does not list", manifestOf(two, {}),
       recordOf({answer("invoices", 1), answer("invoices", 2)}),
       "rows 1 and 2 name the entity \"invoices\", which the manifest does not list. It lists orders "
       "and customers", naming},
      {"another entity than the one table", manifestOf({{"orders", 5}}, {}), recordOf({answer("Orders", 1)}),
       "row 1 names the entity \"Orders\", which the manifest does not list. It lists orders", naming},
      {"many entities the manifest does not list: the first few named, the others counted",
       manifestOf(two, {}),
       recordOf({answer("e1", 1), answer("e2", 2), answer("e1", 3), answer("e3", 4), answer("e4", 5),
                 answer("e5", 6), answer("e4", 7), answer("e6", 8), answer("e7", 9)}),
       "rows 1 and 3 name the entity \"e1\", which the manifest does not list. It lists orders and "
       "customers. Row 2 names the entity \"e2\", which the manifest does not list. It lists orders and "
       "customers. Row 4 names the entity \"e3\", which the manifest does not list. It lists orders and "
       "customers. Rows 5, 6, 7 and 2 more name 4 further entities the manifest does not list", naming},
      {"one more entity than are named", manifestOf({{"orders", 9}}, {}),
       recordOf({answer("a", 1), answer("b", 2), answer("c", 3), answer("d", 4), answer("d", 5)}),
       "row 1 names the entity \"a\", which the manifest does not list. It lists orders. Row 2 names the "
       "entity \"b\", which the manifest does not list. It lists orders. Row 3 names the entity \"c\", "
       "which the manifest does not list. It lists orders. Rows 4 and 5 name yet another entity the "
       "manifest does not list", naming},
      {"answered twice, once with the entity and once without", manifestOf({{"orders", 5}}, {}),
       recordOf({answer("orders", 3), answer("", 3)}),
       "row 3 is answered twice in the dataset, once with the entity named and once without it", numbering},
      {"answered twice in a table of several, named by it", manifestOf(two, {}),
       recordOf({answer("orders", 2), answer("customers", 1), answer("orders", 2)}),
       "row 2 is answered twice in orders", numbering},
      {"answered twice, in file order", manifestOf({{"orders", 9}}, {}),
       recordOf({answer("", 9), answer("", 2), answer("", 9), answer("", 2)}),
       "rows 9 and 2 are answered twice in the dataset", numbering},
      {"one table without a name and rows naming two entities", manifestOf({}, {}, "0.1", 4),
       recordOf({answer("b", 1), answer("a", 2), answer("", 3), answer("b", 4)}),
       "the record names 2 entities, a and b, and the dataset is one table", naming},
      {"one table without a name and rows naming many entities", manifestOf({}, {}, "0.1", 5),
       recordOf({answer("e", 1), answer("d", 2), answer("c", 3), answer("b", 4), answer("a", 5)}),
       "the record names 5 entities, a, b, c and 2 more, and the dataset is one table", naming},
      {"the same row under two names in a table without a name", manifestOf({}, {}, "0.1", 4),
       recordOf({answer("a", 1), answer("b", 1), answer("", 1)}),
       "row 1 is answered twice in the dataset, once with the entity named and once without it. The "
       "record names 2 entities, a and b, and the dataset is one table", both},
      {"every reason at once, sorted, as sentences", manifestOf(two, {}),
       recordOf({answer("", 1), answer("orders", 7), answer("orders", 1), answer("orders", 1)}),
       "row 1 is answered twice in orders. Row 7 is past the end of orders, which has 3 rows. Row 1 "
       "names no entity, and the dataset has 2, orders and customers", both},
  };
  for (const Case& c : cases) {
    auto got = Compare(c.promised, c.actual);
    ASSERT_FALSE(got.ok()) << c.what;
    EXPECT_EQ(got.error().Text(), kPlacing + c.want) << c.what;
    EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::kConfig) << c.what;
    // The advice is carried apart from the text of the error, so it needs its own check. It should
    // name only what has to be mended, not both kinds whenever something is wrong.
    EXPECT_EQ(fault::InsteadOf(got.error()), c.advice) << c.what;
  }
}

// The record's own problems, told by the rows placed one by one, are those the whole record tells
// (response::Record::Problems, which judges the rows by itself): the same reasons, their rows in
// file order, whichever of the rows stand in a table and which past its end or in none.
TEST(Compare, PlacedRowsTellTheRecordsProblemsAsTheWholeRecordDoes) {
  const std::vector<manifest::Entity> two = {{"orders", 3}, {"customers", 2}};
  // Holds plain rows instead of a record, as the same rows are used twice: added one by one to
  // Answers, and put into a whole record.
  struct Case {
    std::string_view what;
    manifest::Manifest promised;
    std::vector<response::Row> rows;
  } cases[] = {
      // What the fuzz target found: row 11 past the end of customers, row 6 in it, each twice,
      // and every verdict unknown.
      {"in a table and past its end, answered twice", manifestOf({{"customers", 10}}, {}),
       {answer("customers", 11, ""), answer("customers", 6, ""), answer("customers", 11, ""),
        answer("customers", 6, "")}},
      {"past the end first, then in the table", manifestOf(two, {}),
       {answer("orders", 9), answer("orders", 2), answer("orders", 2), answer("orders", 9), answer("orders", 9)}},
      {"in no table, without an entity, and in the table", manifestOf(two, {}),
       {answer("invoices", 4), answer("orders", 1), answer("", 3), answer("orders", 1), answer("", 3),
        answer("invoices", 4)}},
  };
  for (const Case& c : cases) {
    // The steps Compare takes for a record, laid open so that Answers can be asked directly.
    // Placed is not called, since these rows would be refused there and the record's own problems
    // would never be seen.
    const Promised promised = Promised::Of(c.promised);
    const manifest::Tables data = manifest::Tables::Of(promised.Entities(), promised.RowsTotal(), promised.Named());
    Answers answers(promised, data);
    for (const response::Row& row : c.rows) answers.Add(row);
    const response::Record whole = recordOf(c.rows);
    // Two empty lists would compare equal below, so each case has to have at least one problem.
    EXPECT_FALSE(whole.Problems().empty()) << c.what;
    // Both sides must agree on the order as well. In the first case rows 11 and 6 alternate, one
    // past the end and one in the table, so telling the problems of placed rows apart from those
    // of the others would not give the order of the file.
    EXPECT_THAT(answers.Problems(whole.SpecVersion), ElementsAreArray(whole.Problems())) << c.what;
  }
}

TEST(Compare, AnUnnamedTableTakesAnyOneEntity) {
  // The manifest names no entity, so the dataset is one table without a name. One row may name it
  // orders and another leave the name out; two different names would be refused, as the placing
  // test shows. Both rows are accepted and undamaged, which leaves nothing to find.
  auto got = Compare(manifestOf({}, {}, "0.1", 2), recordOf({answer("orders", 1), answer("", 2)}));
  ASSERT_TRUE(got.ok()) << got.error().Text();
  EXPECT_THAT(got->Findings, ElementsAre());
}

// A record much larger than its manifest's few entries, in an order that needs sorting: every
// answer must still land on its own row.
TEST(Compare, ManyRowsOutOfOrder) {
  // The rows are added from 20000 down to 1, the reverse of the order a lookup by row would want,
  // and with row 777 left out there is a gap in the middle.
  constexpr std::int64_t kN = 20000;
  std::vector<response::Row> rows;
  for (std::int64_t i = kN; i >= 1; --i) {
    if (i == 777) continue;
    rows.push_back(answer("orders", i, i == 5 ? "rejected" : "accepted"));
  }
  auto got = Compare(manifestOf({{"orders", kN}}, {entry("orders", 1234), entry("orders", 777), entry("orders", 5)}),
                     recordOf(rows));
  ASSERT_TRUE(got.ok()) << got.error().Text();
  // Three findings from three entries, but not one each: row 777 has no answer, row 1234 was
  // wrongly accepted, row 5 was rightly rejected and gives none, and the shortfall of the table
  // with row 0 makes the third. The exact size is needed before the indexes below are used.
  ASSERT_EQ(got->Findings.size(), 3u);
  EXPECT_EQ(got->Findings[0].Row, 0);
  EXPECT_EQ(got->Findings[1], (Finding{kIncomplete, "orders", 777, "email", kMutator, kHard, kNoAnswer, kSentEmpty}));
  EXPECT_EQ(got->Findings[2].Row, 1234);
  EXPECT_EQ(got->Findings[2].Kind, kAcceptedWrongly);
  EXPECT_THAT(got->Unanswered, ElementsAre(Unanswered{"", {{777, 777}}}));
}

}  // namespace
// Tables larger than a page of answers and tables of a row or two, answered out of order: the
// rows nobody answered, the rows refused clean and the judged ones come out as a plain list of
// numbers says they should, wherever the pages of answers break.
TEST(Compare, AnswersAcrossPagesAndSmallTablesAreCountedAsTheNumbersSay) {
  const std::int64_t kBig = 2500;
  // The gaps stand at both ends of the table and around the multiples of 1024, where 1024 and 1025
  // as well as 2048 to 2050 make runs that cross such a multiple. The refused rows 1023, 1026 and
  // 2051 are direct neighbours of these runs, so an error of one row would show.
  std::set<std::int64_t> missing = {1, 1024, 1025, 2048, 2049, 2050, 2500};
  std::vector<response::Row> rows;
  for (std::int64_t n = kBig; n >= 1; --n) {
    if (missing.count(n)) continue;
    rows.push_back(answer("big", n, n == 1023 || n == 1026 || n == 2051 ? "rejected" : "accepted"));
  }
  // Row 3 is answered before row 1 and row 2 is missing. The table called one gets no answer at
  // all, so it has to show up as a gap without any row having been placed in it.
  rows.push_back(answer("few", 3, "rejected"));
  rows.push_back(answer("few", 1));
  // Row 2049 of big and row 2 of few are damaged and unanswered, so each is reported once for its
  // entry and once within the shortfall of its table. Row 7 of big is answered with accepted,
  // against the rejection the entry expects.
  const manifest::Manifest m =
      manifestOf({{"big", kBig}, {"one", 1}, {"few", 3}}, {entry("big", 2049), entry("big", 7), entry("few", 2)});
  const fault::Result<Report> got = Compare(m, recordOf(rows));
  ASSERT_TRUE(got.ok()) << got.error().Text();
  // Built upwards from 1, so the list is sorted although the answers were added downwards. The
  // gaps that follow from it are 1, 1024-1025, 2048-2050 and 2500.
  const std::vector<std::int64_t> answered = [&] {
    std::vector<std::int64_t> out;
    for (std::int64_t n = 1; n <= kBig; ++n)
      if (!missing.count(n)) out.push_back(n);
    return out;
  }();
  const std::int64_t fewAnswered[] = {1, 3};
  EXPECT_EQ(got->Unanswered, (std::vector<Unanswered>{{"big", GapsSorted(kBig, answered)},
                                                      {"one", {{1, 1}}},
                                                      {"few", GapsSorted(3, fewAnswered)}}));
  // The 7 missing rows of big, the single row of one and row 2 of few: 9 in all. The two entries
  // on missing rows add nothing, as this counts rows.
  EXPECT_EQ(got->NeverReacted, static_cast<std::int64_t>(missing.size()) + 1 + 1);
  std::vector<std::string> seen;
  for (const Finding& f : got->Findings) seen.push_back(f.Entity + " " + std::to_string(f.Row) + ": " + std::string(f.Kind));
  // For big the hard findings come first by row, 0, 7 and 2049, and then the soft one on clean
  // refusals, although its row is 0 as well. The tables follow in the order of the manifest, not
  // in that of their names or answers.
  EXPECT_THAT(seen, ElementsAre("big 0: " + std::string(kIncomplete), "big 7: " + std::string(kAcceptedWrongly),
                                "big 2049: " + std::string(kIncomplete), "big 0: " + std::string(kRefusedClean),
                                "one 0: " + std::string(kIncomplete), "few 0: " + std::string(kIncomplete),
                                "few 2: " + std::string(kIncomplete), "few 0: " + std::string(kRefusedClean)));
  for (const Finding& f : got->Findings) {
    // The texts are checked only for findings that are met, so the loop by itself would pass if
    // one were absent. The ordered list above already requires both of them.
    if (f.Kind == kRefusedClean && f.Entity == "big") {
      EXPECT_EQ(f.Detail, "3 rows of big carry no damage and were refused: rows 1023, 1026 and 2051");
    }
    if (f.Kind == kRefusedClean && f.Entity == "few") {
      EXPECT_EQ(f.Detail, "1 row of few carries no damage and was refused: row 3");
    }
  }
}

}  // namespace rvane::verify
