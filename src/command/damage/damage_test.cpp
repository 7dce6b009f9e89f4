/*
 * Runs a damage run from start to end against files held in memory, then checks its figures. A
 * policy and a seed go into Start, the writers it returns take a table through Begin, one Write
 * for each row, End and Finish, and a last Finish with the envelope closes the manifest. The
 * counts read after that are the yardstick for WeightOf, which has to foretell the same run from
 * the policy, the seed and the shape of the table. The remaining tests pin the size limits at
 * their exact edges, the names of the files, the plan by layer and the time stamp.
 */
#include <chrono>
#include "command/damage/damage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "adapter/format/memory_files_test.h"
#include "adapter/manifestjson/load.h"
#include "adapter/store/disk.h"
#include "app/damage/testing.h"
#include "app/generate/fake_run.h"
#include "testkit/scratch.h"

namespace rvane::command::damage {
namespace {

using rvane::damage::testing::BuiltIn;
using rvane::damage::testing::Field;

// A function-local static, because inputsFor stores its address: the view has to outlive the
// inputs and the writers of the tests that use it.
const rvane::damage::testing::View& people() {
  static const rvane::damage::testing::View kView({rvane::damage::testing::Table{"person", {Field("name", "string")}}});
  return kView;
}

// Holds plain pointers to files and next, so both have to be declared before the writers and
// outlive them. Rows starts at 100% so that every row is picked and a test can expect exact
// counts; a test that wants a thinner draw sets Policy.Rows afterwards.
Inputs inputsFor(format::Files& files, dataset::Sink& next, std::vector<std::string> layers, std::optional<manifestexport::Form> form = std::nullopt) {
  Inputs inputs;
  inputs.Files = &files;
  inputs.Next = &next;
  inputs.Described = &BuiltIn();
  inputs.Schema = &people();
  inputs.Policy.Layers = std::move(layers);
  inputs.Policy.Rows = "100%";
  inputs.Seed = "d";
  inputs.Form = form;
  return inputs;
}

// The mutated count comes from the writers once the rows have gone through, so the envelope agrees
// with the body it closes. The single entity carries the same number as RowsTotal, as these tests
// write one table.
manifest::Run envelope(std::int64_t rows, std::int64_t mutated) {
  manifest::Run run;
  run.GeneratedAt = "2026-12-16T12:05:09Z";
  run.Seed = "d";
  run.Locale = "en-US";
  run.CatalogVersion = "0.1";
  run.RowsTotal = rows;
  run.RowsMutated = mutated;
  run.Entities = {{"person", rows}};
  return run;
}

// Naming L2 twice is a configuration error. The empty list of made files is the point of the test:
// a refused policy must leave nothing behind on disk.
TEST(DamageRun, APolicyRefusalComesBeforeAnyFile) {
  format::testing::MemoryFiles files;
  rvane::generate::KeptWriter next;
  Inputs inputs = inputsFor(files, next, {"L2", "L2"});
  const auto started = Start(inputs);
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(fault::KindOf(started.error()), fault::Kind::kConfig);
  EXPECT_TRUE(files.made.empty());
}

TEST(DamageRun, WritesTheManifestAndItsExportAndClosesItWithTheEnvelope) {
  const testkit::ScratchDir scratch("damage_run");
  const std::string dir = scratch.Dir();
  format::testing::MemoryFiles files;
  rvane::generate::KeptWriter next;
  auto started = Start(inputsFor(files, next, {"UNI"}, manifestexport::Form::kMarkdown));
  ASSERT_TRUE(started.ok());
  // Both files exist as soon as Start returns, before a single row is written.
  EXPECT_EQ(files.made.size(), 2u);
  ASSERT_TRUE(files.made.count("expectation-manifest.json") && files.made.count("expectation-manifest.md"));
  // Takes the writers out of the result, so started must not be read for its value after this.
  command::damage::Writers writers = std::move(started).value();
  dataset::Table t;
  t.Entity = "person";
  t.Columns = {"name"};
  t.Rows = 2;
  ASSERT_TRUE(writers.Writer().Begin(t).ok());
  // Two rows at 100% with the one layer UNI order one defect each, which is where the 2 expected
  // for Requested comes from.
  for (const char* name : {"Anna", "Iga"}) {
    dataset::Record r;
    r.Values = {name};
    ASSERT_TRUE(writers.Writer().Write(r).ok());
  }
  ASSERT_TRUE(writers.Writer().End(t).ok());
  // This ends the stream of rows and leaves the manifest open. Closing it is a separate step,
  // since the envelope needs RowsMutated, which is settled only after the last row.
  ASSERT_TRUE(writers.Writer().Finish().ok());
  const command::damage::Counts counts = writers.Counts();
  EXPECT_EQ(counts.Requested, 2);
  // A broken envelope is refused before anything of it is written.
  manifest::Run broken = envelope(2, writers.RowsMutated());
  // Only the time is blanked, so the refusal can have no other cause. The same writers then accept
  // a sound envelope, which shows that a refusal does not use them up.
  broken.GeneratedAt = "";
  const fault::Status refused = writers.Finish(broken);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(fault::KindOf(refused.error()), fault::Kind::kRuntime);
  EXPECT_EQ(refused.error().Message(),
            "the manifest envelope is not usable: the envelope has no generated_at, so nothing says when this ran");
  ASSERT_TRUE(writers.Finish(envelope(2, writers.RowsMutated())).ok());
  // Our own reader takes what was written back.
  const std::string& text = files.made["expectation-manifest.json"]->text;
  // ManifestBytes is the size of the JSON alone, even though the Markdown export was written
  // beside it.
  EXPECT_EQ(writers.Counts().ManifestBytes, static_cast<std::int64_t>(text.size()));
  const std::string path = dir + "/expectation-manifest.json";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before Load opens it. Binary mode keeps the platform from changing line ends, so the
  // bytes on disk are those in memory.
  std::ofstream(path, std::ios::binary) << text;
  const auto read = manifestjson::Load(path, store::TheSystem(), BuiltIn());
  ASSERT_TRUE(read.ok()) << read.error().Text();
  EXPECT_EQ(read->Defects().size(), 2u);
  EXPECT_FALSE(files.made["expectation-manifest.md"]->text.empty());
}

// The weight a run is told before it writes leans high, not far: every defect the run orders,
// and a size a little above what the manifest takes.
TEST(DamageRun, WeighsTheManifestBeforeAnythingIsWritten) {
  for (const recipe::PerRow perRow : {recipe::PerRow::kExactlyOne, recipe::PerRow::kAny}) {
    SCOPED_TRACE(recipe::Text(perRow));
    format::testing::MemoryFiles files;
    rvane::generate::KeptWriter next;
    Inputs inputs = inputsFor(files, next, {"L0", "L1", "L2", "L3", "L4", "L5", "REV", "UNI"});
    inputs.Policy.Rows = "40%";
    inputs.Policy.PerRow = perRow;
    dataset::Table t;
    t.Entity = "person";
    t.Columns = {"name"};
    t.Rows = 3000;
    // Only the shape of the table is known here, no row has been seen. The policy, catalog and
    // seed are the ones Start gets below, and that is why the number of defects can be compared
    // exactly.
    const auto weight = WeightOf(inputs.Policy, BuiltIn(), inputs.Seed, {t});
    ASSERT_TRUE(weight.ok()) << weight.error().Text();

    auto started = Start(inputs);
    ASSERT_TRUE(started.ok());
    command::damage::Writers writers = std::move(started).value();
    ASSERT_TRUE(writers.Writer().Begin(t).ok());
    dataset::Record r;
    r.Values = {"Anna Kowalska"};
    for (std::int64_t row = 0; row < t.Rows; ++row) ASSERT_TRUE(writers.Writer().Write(r).ok());
    ASSERT_TRUE(writers.Writer().End(t).ok());
    ASSERT_TRUE(writers.Writer().Finish().ok());
    ASSERT_TRUE(writers.Finish(envelope(t.Rows, writers.RowsMutated())).ok());
    const command::damage::Counts counts = writers.Counts();
    // The number of defects must match exactly, while the bytes may lean high by a quarter at
    // most: a manifest of 1,000,000 bytes allows a weight from 1,000,000 to 1,250,000.
    EXPECT_EQ(weight->Defects, counts.Requested);
    EXPECT_GE(weight->Bytes, counts.ManifestBytes);
    EXPECT_LE(weight->Bytes, counts.ManifestBytes + counts.ManifestBytes / 4);
    EXPECT_FALSE(weight->Over());
  }
}

// Long values weigh in what each entry quotes: told their length, as a survey saw it, the weight
// leans high, within twice what is written, and names the column whose values make it up.
TEST(DamageRun, WeighsTheValuesEachEntryQuotes) {
  format::testing::MemoryFiles files;
  rvane::generate::KeptWriter next;
  Inputs inputs = inputsFor(files, next, {"UNI", "L3"});
  inputs.Policy.Rows = "100%";
  inputs.Policy.PerRow = recipe::PerRow::kAny;
  dataset::Table t;
  t.Entity = "person";
  t.Columns = {"name"};
  t.Rows = 200;
  dataset::Record r;
  // The emptiness check comes first because Values[0] does not exist on the first pass. That pass
  // adds "Anna Kowalska 0 ", 16 bytes, and the loop stops at the first length of 6000 or more.
  for (int i = 0; r.Values.empty() || r.Values[0].size() < 6000; ++i) {
    if (r.Values.empty()) r.Values.emplace_back();
    r.Values[0] += "Anna Kowalska " + std::to_string(i) + " ";
  }
  const auto bytes = static_cast<std::int64_t>(r.Values[0].size());
  const auto typical = WeightOf(inputs.Policy, BuiltIn(), inputs.Seed, {t});
  // The outer list has an entry for each table and the inner one for each column, so this is one
  // table with one column. The call above leaves it out and gets a weight for typical values, with
  // no long field named.
  const auto weight = WeightOf(inputs.Policy, BuiltIn(), inputs.Seed, {t}, {{bytes}});
  ASSERT_TRUE(typical.ok() && weight.ok());
  EXPECT_EQ(typical->LongField, "");
  EXPECT_EQ(weight->LongField, "name");
  EXPECT_EQ(weight->LongBytes, bytes);

  auto started = Start(inputs);
  ASSERT_TRUE(started.ok());
  command::damage::Writers writers = std::move(started).value();
  ASSERT_TRUE(writers.Writer().Begin(t).ok());
  for (std::int64_t row = 0; row < t.Rows; ++row) ASSERT_TRUE(writers.Writer().Write(r).ok());
  ASSERT_TRUE(writers.Writer().End(t).ok());
  ASSERT_TRUE(writers.Writer().Finish().ok());
  ASSERT_TRUE(writers.Finish(envelope(t.Rows, writers.RowsMutated())).ok());
  const command::damage::Counts counts = writers.Counts();
  EXPECT_LT(typical->Bytes, counts.ManifestBytes / 5);  // the fault: the values went uncounted
  // Each kind is weighed as though it landed, and some decline a value they find nothing to do to.
  EXPECT_GE(weight->Bytes, counts.ManifestBytes);
  EXPECT_LE(weight->Bytes, 2 * counts.ManifestBytes);

  // A copy keeps the field name, its length and the record size from the real weight, and only the
  // figures under test are set. One byte past the limit reads as 2049 MiB and the small record as
  // 1 MiB, so sizes are rounded up in the sentence.
  Weight over = *weight;
  over.Bytes = kReadBackLimit + 1;
  over.Defects = 1000;
  over.EntryBytes = 60000;
  EXPECT_EQ(OverweightSentences(over),
            std::vector<std::string>{
                "the manifest would come to about 2049 MiB, and verify reads a manifest of at most 2048 MiB: about "
                "1000 defects would be ordered, at about 60000 bytes each, beside a response record of at least 1 "
                "MiB that answers every row. An entry quotes the value it damaged whole, before "
            "and after, and the values of name are about " + std::to_string(bytes) + " bytes long, so the values "
            "make up most of it. To stay within it, exclude name from the damage, or damage fewer rows"});
}

// The record weighed beside the manifest is the smallest that answers every row, as it would be
// written: one answer a row, naming its entity only when there are several tables.
TEST(DamageRun, WeighsTheSmallestRecordThatAnswersEveryRow) {
  // Spells the record out by hand as the yardstick. For one table of one row that is 30 bytes of
  // opening, 31 for the answer and 2 at the end, 63 in all.
  const auto written = [](const std::vector<dataset::Table>& tables) {
    std::string text = R"({"spec_version":"0.2","rows":[)";
    for (const dataset::Table& t : tables) {
      for (std::int64_t row = 1; row <= t.Rows; ++row) {
        text += "{";
        // The empty table counts here too: in the last case three tables are given, so the entity
        // is named although one of them has no rows.
        if (tables.size() > 1) text += "\"entity\":\"" + t.Entity + "\",";
        text += "\"row\":" + std::to_string(row) + ",\"verdict\":\"accepted\"},";
      }
    }
    return static_cast<std::int64_t>(text.size() + 2);
  };
  const auto table = [](std::string entity, std::int64_t rows) {
    dataset::Table t;
    t.Entity = std::move(entity);
    t.Columns = {"name"};
    t.Rows = rows;
    return t;
  };
  // The row counts sit where the length changes: no answer at all, a first one, and the step from
  // 9 to 10 where the row number gains a digit.
  const std::vector<std::vector<dataset::Table>> cases = {
      {table("people", 0)},
      {table("people", 1)},
      {table("people", 9)},
      {table("people", 10)},
      {table("people", 12345)},
      {table("a", 99), table("orders", 1000), table("empty", 0)},
  };
  recipe::Policy policy;
  policy.Layers = {"L2"};
  policy.Rows = "5%";
  for (const auto& tables : cases) {
    SCOPED_TRACE(tables.size() == 1 ? std::to_string(tables[0].Rows) : "several tables");
    const auto weight = WeightOf(policy, BuiltIn(), "0", tables);
    ASSERT_TRUE(weight.ok()) << weight.error().Text();
    EXPECT_EQ(weight->RecordBytes, written(tables));
    EXPECT_FALSE(weight->Over());
    EXPECT_TRUE(OverweightSentences(*weight).empty());
  }
  // Past the record's bound a run is told so, whatever its manifest weighs.
  const auto huge = WeightOf(policy, BuiltIn(), "0", {table("people", kRecordLimit / 30)});
  ASSERT_TRUE(huge.ok());
  EXPECT_GT(huge->RecordBytes, kRecordLimit);
  EXPECT_TRUE(huge->Over());
  // The record and the manifest are told apart, one sentence each, so a second appears only if the
  // manifest is past its own limit as well.
  ASSERT_EQ(OverweightSentences(*huge).size(), huge->Bytes > kReadBackLimit ? 2u : 1u);
}

TEST(DamageRun, TheFilesItWritesAndTheOnesTooLargeToReadBack) {
  EXPECT_EQ(Files(std::nullopt), std::vector<std::string>{"expectation-manifest.json"});
  // A name that is no known form gives the same list as asking for no export.
  EXPECT_EQ(Files(manifestexport::ParseForm("xml")), std::vector<std::string>{"expectation-manifest.json"});
  EXPECT_EQ(Files(manifestexport::Form::kMarkdown), (std::vector<std::string>{"expectation-manifest.json", "expectation-manifest.md"}));
  command::damage::Counts counts;
  EXPECT_TRUE(Oversized(counts).empty());
  // The limit itself still fits; one byte more makes the file oversized.
  counts.ManifestBytes = kReadBackLimit;
  EXPECT_TRUE(Oversized(counts).empty());
  counts.ManifestBytes = kReadBackLimit + 1;
  EXPECT_EQ(Oversized(counts), (std::vector<Oversize>{{"expectation-manifest.json", kReadBackLimit + 1}}));
}

TEST(DamageRun, PlanOfCountsTheLayersEntriesAndWhatIsBuilt) {
  const Planned planned = PlanOf({"L2", "SEC", "UNI"}, BuiltIn());
  // A layer with nothing described keeps its place with zeros, and the order is the one asked for.
  // The totals are 9 + 0 + 6 = 15 described and 3 + 0 + 6 = 9 built.
  EXPECT_EQ(planned.ByLayer, (std::vector<LayerPlan>{{"L2", 9, 3}, {"SEC", 0, 0}, {"UNI", 6, 6}}));
  EXPECT_EQ(planned.Ordered, 15);
  EXPECT_EQ(planned.Implemented, 9);
}

}  // namespace
TEST(Damage, StampIsUtcToTheSecond) {
  using namespace std::chrono;
  // 14:05:09.7 two hours east of UTC is 12:05:09.7 UTC.
  const sys_time<milliseconds> at = sys_days{year{2026} / 12 / 16} + hours{12} + minutes{5} + seconds{9} + milliseconds{700};
  // The fraction is cut, not rounded: 9.7 seconds stays 09. The cast is there because the clock's
  // own tick differs between platforms.
  EXPECT_EQ(Stamp(time_point_cast<system_clock::duration>(at)), "2026-12-16T12:05:09Z");
  EXPECT_EQ(Stamp(system_clock::time_point()), "1970-01-01T00:00:00Z");
}

}  // namespace rvane::command::damage
