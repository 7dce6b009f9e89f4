/*
 * Drives the manifest writer through New, Add and Finish, with entries and an envelope taken from
 * the fixture, and compares what reaches the sink or which failure comes back. The sink decides
 * what a test can see: one keeps the whole text, one keeps each write apart, and one refuses bytes
 * and counts how often it was asked. Tests share no writer or sink. Each sink is declared before
 * the writer that refers to it, so it outlives that writer.
 */
#include "adapter/manifestjson/writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "adapter/manifestjson/fixture.h"

namespace rvane::manifestjson {
namespace {

// The fixture's envelope plus the two optional members it lacks, a source and a schema inference.
// The second column has an empty numbering scheme, which the expected text leaves out instead of
// writing as "".
manifest::Run inferred() {
  manifest::Run run = fixture::Envelope();
  run.Source = "in/customers.csv";
  run.Inference = manifest::Inference{
      .Method = "values-validated",
      .Columns = {{"pesel", "string", "PL.pesel", "every value passes"}, {"name", "string", "", "free text"}},
      .Relations = {{"pesel", "birth_date", "date", "every date agrees"}},
      .NotInferred = {"uniqueness"},
      .ColumnsTotal = 2};
  return run;
}

// The whole layout, byte for byte: compact entries one per line, every optional member in the
// cases that write it and leave it out, the HTML-safe escapes, and the indented envelope.
TEST(ManifestWriter, WritesTheFileLineByLine) {
  json::StringSink sink;
  Writer w = New(sink, "0.2");
  for (const manifest::Defect& d : fixture::EveryShape()) ASSERT_TRUE(w.Add(d).ok()) << d.ID;
  // The counts match the list: seven entries were added and one of them, customer-9, has applied
  // false, which leaves six. They come from the caller as arguments, apart from the envelope's own
  // RowsMutated of 4.
  ASSERT_TRUE(w.Finish(inferred(), 7, 6).ok());
  EXPECT_EQ(sink.Text(), R"json({
  "spec_version": "0.2",
  "defects": [
    {"id":"file-L0.bom.unexpected","location":{},"mutator":"L0.bom.unexpected","layer":"L0","applied":true,"expectation":"rejection","confidence":"soft","rationale":"Puts a byte order mark before the first byte."},
    {"id":"header-name-L0.encoding.wrong_charset","location":{"field":"name","byte_offset":0},"mutator":"L0.encoding.wrong_charset","layer":"L0","applied":true,"value_after":"Zo�","expectation":"rejection","confidence":"hard","rationale":"Puts a byte order mark before the first byte."},
    {"id":"customer-3-L2.string.empty","location":{"entity":"customer","row":3,"field":"email"},"mutator":"L2.string.empty","layer":"L2","applied":true,"value_before":"Anna","value_after":"","expectation":"rejection","confidence":"soft","rationale":"Replaces a text value with the empty string."},
    {"id":"customer-4-L5.pk.duplicate","location":{"entity":"customer","row":4,"related":[{"entity":"customer","row":7,"related":[{"path":"$.customer[6]"}]}]},"mutator":"L5.pk.duplicate","layer":"L5","applied":true,"expectation":"rejection","confidence":"hard","rationale":"Repeats a whole row."},
    {"id":"orders-2-L2.string.empty","location":{"entity":"orders","row":2,"field":"note"},"mutator":"L2.string.empty","layer":"L2","applied":true,"value_before":"\u003cb\u003eTom \u0026 Jerry\u003c/b\u003e\u2028\"quoted\"\\","value_after":"","expectation":"rejection","confidence":"soft","rationale":"Replaces a text value with the empty string.","profile":{"code":"E_EMPTY","http_status":422,"field":"note"}},
    {"id":"orders-5-L2.string.empty","location":{"entity":"orders","row":5,"field":"total"},"mutator":"L2.string.empty","layer":"L2","applied":true,"value_before":"Anna","value_after":"","expectation":"rejection","confidence":"soft","rationale":"Replaces a text value with the empty string.","profile":{}},
    {"id":"customer-9-L3.checksum.off_by_one","location":{"entity":"customer","row":9,"field":"pesel"},"mutator":"L3.checksum.off_by_one","layer":"L3","applied":false,"expectation":"rejection","confidence":"hard","rationale":"Moves the check digit by one.","failure_reason":"no column follows a numbering scheme with a check digit","failure_kind":"scheme_not_covered"}
  ],
  "run": {
    "generated_at": "2024-05-01T10:00:00Z",
    "seed": "42",
    "locale": "pl-PL",
    "catalog_version": "0.1",
    "recipe": "shop",
    "tag": "nightly",
    "source": "in/customers.csv",
    "schema_inference": {
      "method": "values-validated",
      "columns": [
        {
          "field": "pesel",
          "type": "string",
          "numbering_scheme": "PL.pesel",
          "basis": "every value passes"
        },
        {
          "field": "name",
          "type": "string",
          "basis": "free text"
        }
      ],
      "relations": [
        {
          "field": "pesel",
          "with": "birth_date",
          "kind": "date",
          "basis": "every date agrees"
        }
      ],
      "not_inferred": [
        "uniqueness"
      ],
      "columns_total": 2
    },
    "rows_total": 15,
    "entities": [
      {
        "entity": "customer",
        "rows_total": 10
      },
      {
        "entity": "orders",
        "rows_total": 5
      }
    ],
    "rows_mutated": 4,
    "defects_requested": 7,
    "defects_applied": 6
  }
}
)json");
}

// With no entry the list closes on its own line as [], and without a source or an inference both
// members vanish from the envelope. The entities stay, because Finish demands at least one even
// when nothing was damaged.
TEST(ManifestWriter, WritesARunWithoutEntries) {
  json::StringSink sink;
  Writer w = New(sink, "0.2");
  manifest::Run run = fixture::Envelope();
  // The fixture's envelope says 4 mutated rows, as the whole-file test shows, so it is set to 0 to
  // describe a run that damaged nothing.
  run.RowsMutated = 0;
  ASSERT_TRUE(w.Finish(run, 0, 0).ok());
  EXPECT_EQ(sink.Text(), R"json({
  "spec_version": "0.2",
  "defects": [],
  "run": {
    "generated_at": "2024-05-01T10:00:00Z",
    "seed": "42",
    "locale": "pl-PL",
    "catalog_version": "0.1",
    "recipe": "shop",
    "tag": "nightly",
    "rows_total": 15,
    "entities": [
      {
        "entity": "customer",
        "rows_total": 10
      },
      {
        "entity": "orders",
        "rows_total": 5
      }
    ],
    "rows_mutated": 0,
    "defects_requested": 0,
    "defects_applied": 0
  }
}
)json");
}

// An entry the manifest rules refuse breaks the writer: nothing of it or after it is written,
// and every later call gives the same RUNTIME failure.
TEST(ManifestWriter, RefusesAnEntryThatBreaksTheRulesAndStaysBroken) {
  // This sink keeps each write apart, so the last check can tell that no bytes at all arrived, not
  // merely that the text is incomplete.
  fixture::Recording sink;
  Writer w = New(sink, "0.2");
  // A good entry goes first, so the buffer holds the opening lines and one acceptable entry when
  // the writer breaks. The empty sink at the end then covers these bytes too.
  ASSERT_TRUE(w.Add(fixture::Applied("customer", 1, "email")).ok());
  manifest::Defect silent = fixture::Applied("customer", 2, "email");
  // A single space rather than an empty string: text that is only blank must count as no
  // rationale.
  silent.Rationale = " ";
  const fault::Status refused = w.Add(silent);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(fault::KindOf(refused.error()), fault::Kind::kRuntime);
  EXPECT_EQ(refused.error().Text(),
            "this run built a manifest entry that cannot be recorded: customer-2-L2.string.empty: no rationale, and "
            "the entry exists to be read by somebody who was not here");
  // Entry 3 would be accepted by a working writer, so an identical text, still naming customer-2,
  // can only be the kept failure.
  EXPECT_EQ(w.Add(fixture::Applied("customer", 3, "email")).error().Text(), refused.error().Text());
  EXPECT_EQ(w.Finish(fixture::Envelope(), 3, 3).error().Text(), refused.error().Text());
  EXPECT_TRUE(sink.writes.empty()) << "a broken manifest is never flushed";
}

// A destination that refuses bytes is an IO failure, met when the buffer of kPieceBytes first
// goes out, and kept: the destination is not asked again.
TEST(ManifestWriter, KeepsTheFirstFailedWrite) {
  fixture::Refusing sink;
  Writer w = New(sink, "0.2");
  fault::Status added = fault::Ok();
  int entries = 0;
  // An entry takes more than a hundred bytes, so the buffer is full after fewer than this many.
  const int most = static_cast<int>(kPieceBytes / 100);
  while (added.ok() && entries < 2 * most) added = w.Add(fixture::Applied("customer", ++entries, "email"));
  // The loop is capped at 2 * most entries, so it ends even if no failure is ever reported, and
  // this line then fails. Were a piece 10,000 bytes, most would be 100 and the loop would give up
  // at 200 entries.
  ASSERT_FALSE(added.ok());
  EXPECT_GT(entries, 1) << "entries wait in the buffer";
  EXPECT_LT(entries, most) << "the buffer holds " << kPieceBytes << " bytes";
  EXPECT_EQ(fault::KindOf(added.error()), fault::Kind::kIO);
  EXPECT_EQ(added.error().Text(), "cannot write the manifest: no space left on device");
  EXPECT_EQ(w.Add(fixture::Applied("customer", 99, "email")).error().Text(), added.error().Text());
  EXPECT_EQ(w.Finish(fixture::Envelope(), 1, 1).error().Text(), added.error().Text());
  // One request in total: the opening lines and early entries only filled the buffer, the failing
  // Add made the single attempt, and neither the later Add nor Finish tried again.
  EXPECT_EQ(sink.asked, 1);

  // A flush that fails is the same failure.
  fixture::Refusing late;
  Writer small = New(late, "0.2");
  // One entry fits in the buffer, so Add succeeds although the destination takes nothing. The
  // refusal can first show when Finish flushes.
  ASSERT_TRUE(small.Add(fixture::Applied("customer", 1, "email")).ok());
  EXPECT_EQ(small.Finish(fixture::Envelope(), 1, 1).error().Text(),
            "cannot write the manifest: no space left on device");
  EXPECT_EQ(late.asked, 1);
}

TEST(ManifestWriter, GoesOutInPiecesOfTheBuffer) {
  fixture::Recording sink;
  Writer w = New(sink, "0.2");
  manifest::Run run = fixture::Envelope();
  // The entries name only customer, so one entity is enough for Finish. Its 5000 rows and
  // RowsTotal change together, as 10 and 5 add up to 15 in the fixture's envelope.
  run.Entities = {{"customer", 5000}};
  run.RowsTotal = 5000;
  run.RowsMutated = 5000;
  for (int row = 1; row <= 5000; ++row) ASSERT_TRUE(w.Add(fixture::Applied("customer", row, "email")).ok());
  ASSERT_TRUE(w.Finish(run, 5000, 5000).ok());
  // At least five pieces, so the loop below has four or more pieces before the last to measure.
  // The last one is left out because it holds whatever remained at the flush.
  ASSERT_GT(sink.writes.size(), 4u);
  // Every piece but the last is the buffer's size, give or take what a spill leaves.
  for (std::size_t i = 0; i + 1 < sink.writes.size(); ++i) {
    EXPECT_LE(sink.writes[i].size(), kPieceBytes);
    EXPECT_GT(sink.writes[i].size(), kPieceBytes * 9 / 10);
  }
  // Follows from the lower bound above: if all pieces but the last exceed nine tenths of the
  // buffer, their number cannot pass the text's length divided by that. With a piece of 10,000
  // bytes and a text of 100,000, it is 100,000 / 9,000 = 11, plus 1 for the last, so at most 12
  // writes.
  EXPECT_LE(sink.writes.size(), sink.Text().size() / (kPieceBytes * 9 / 10) + 1);
}

// Finish's own checks are returned without breaking the writer: a corrected envelope still
// finishes the same file.
TEST(ManifestWriter, FinishRefusesAnEnvelopeTheEntriesDoNotFit) {
  struct Case {
    const char* what;
    std::vector<manifest::Entity> entities;
    // The exact refusal. With an empty list both entries are unlisted as well, so the first case
    // also fixes that the empty list is what gets reported. The second gives customer all 15 rows,
    // so the total still adds up and only the name orders is missing.
    std::string want;
  } cases[] = {
      {"no entity", {}, "this run built a manifest envelope that lists no entity"},
      {"an entity missing",
       {{"customer", 15}},
       "this run built a manifest envelope that cannot be recorded: an entry stands in the entity \"orders\", "
       "which the envelope does not list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json::StringSink sink;
    Writer w = New(sink, "0.2");
    ASSERT_TRUE(w.Add(fixture::Applied("customer", 1, "email")).ok());
    // The second entry stands in orders, the entity that the second case's envelope leaves out.
    ASSERT_TRUE(w.Add(fixture::Applied("orders", 1, "total")).ok());
    manifest::Run run = fixture::Envelope();
    run.Entities = c.entities;
    const fault::Status refused = w.Finish(run, 2, 2);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(fault::KindOf(refused.error()), fault::Kind::kRuntime);
    EXPECT_EQ(refused.error().Text(), c.want);
    // The same writer is used again, now with an envelope listing both customer and orders. A
    // writer broken by the refusal would return the old failure here.
    ASSERT_TRUE(w.Finish(fixture::Envelope(), 2, 2).ok());
    EXPECT_TRUE(sink.Text().ends_with("    \"defects_applied\": 2\n  }\n}\n"));
  }
}

// A row named without its entity stands in the unnamed entity; with two tables listed that is
// refused, and the related places of an entry count as well as its own.
TEST(ManifestWriter, FinishJudgesEveryPlaceAnEntryStandsIn) {
  json::StringSink sink;
  Writer w = New(sink, "0.2");
  // The fourth shape is the duplicated row: its own location is customer row 4 and its related one
  // customer row 7. Only the related entity is renamed, so the refusal must come from looking
  // below the entry's own location.
  manifest::Defect twin = fixture::EveryShape()[3];
  twin.Location.Related[0].Entity = "invoice";
  ASSERT_TRUE(w.Add(twin).ok());
  const fault::Status refused = w.Finish(fixture::Envelope(), 1, 1);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().Text(),
            "this run built a manifest envelope that cannot be recorded: an entry stands in the entity \"invoice\", "
            "which the envelope does not list");

  json::StringSink unnamed;
  Writer other = New(unnamed, "0.2");
  manifest::Defect path = fixture::Applied("", 3, "email");
  // The path mentions customer, yet that does not name the entity: only the Entity member counts,
  // and it is empty. Index 2 in the path is row 3, since rows count from 1.
  path.Location.Path = "$.customer[2].email";
  // Add takes the entry, because which entities the envelope lists is known only at Finish.
  ASSERT_TRUE(other.Add(path).ok());
  EXPECT_EQ(other.Finish(fixture::Envelope(), 1, 1).error().Text(),
            "this run built a manifest envelope that cannot be recorded: an entry stands in a row without naming its "
            "entity, and the envelope lists 2");
}

// Builds the chain from the inside out: each pass wraps what exists as the single related location
// of a new outer one. The result has exactly `levels` related levels under its own location, so
// nested(0) is a bare location and nested(2) holds one that holds another.
manifest::Location nested(std::size_t levels) {
  manifest::Location deepest{.Path = "$"};
  for (std::size_t i = 0; i < levels; ++i) {
    manifest::Location outer{.Path = "$"};
    outer.Related.push_back(std::move(deepest));
    // Gives deepest a value again after the line above moved it away, so the next pass or the
    // return never reads a moved-from location. Moving also spares copying the whole chain on each
    // pass.
    deepest = std::move(outer);
  }
  return deepest;
}

// Related locations nested so deep that the file would exceed the 512 levels a JSON document
// may have are refused as the run's own fault, before anything of the entry is written.
TEST(ManifestWriter, RefusesRelatedLocationsNestedBeyondWhatTheFileCanHold) {
  json::StringSink sink;
  Writer w = New(sink, "0.2");
  manifest::Defect deep = fixture::Applied("customer", 1, "email");
  deep.Layer = "L5";
  deep.Mutator = "L5.duplicate.row";
  deep.ID = "deep";
  // The deepest nesting still allowed: the entry's location is at level 4 and 254 related levels
  // add two each, 4 + 508 = 512. One more level would reach 514.
  deep.Location = nested(kMostRelated);
  ASSERT_TRUE(w.Add(deep).ok());
  // A new ID for the second attempt, so the expected text proves that the refusal is about this
  // entry and not the one already accepted.
  deep.ID = "deeper";
  deep.Location = nested(kMostRelated + 1);
  const fault::Status refused = w.Add(deep);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(fault::KindOf(refused.error()), fault::Kind::kRuntime);
  EXPECT_EQ(refused.error().Text(),
            "this run built a manifest entry that cannot be recorded: deeper: its related locations nest deeper than "
            "254 levels, which no reader of the file would take");
}

}  // namespace
}  // namespace rvane::manifestjson
