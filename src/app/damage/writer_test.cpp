#include "app/damage/writer.h"

#include <gtest/gtest.h>

#include "adapter/mutators/registry.h"
#include "app/damage/testing.h"
#include "app/generate/fake_run.h"

namespace rvane::damage {
namespace {

using damage::testing::BuiltIn;
using damage::testing::Field;

class Kept final : public manifest::Sink {
 public:
  fault::Status Add(const manifest::Defect& defect) override {
    if (failAt_ >= 0 && static_cast<int>(All.size()) == failAt_) return fault::Error::New(fault::Kind::kIO, "full");
    All.push_back(defect);
    return fault::Ok();
  }
  void FailAt(int n) { failAt_ = n; }
  std::vector<manifest::Defect> All;

 private:
  int failAt_ = -1;
};

recipe::Policy policyOf(std::vector<std::string> layers, std::string rows) {
  recipe::Policy p;
  p.Layers = std::move(layers);
  p.Rows = std::move(rows);
  p.PerRow = recipe::PerRow::kAny;
  return p;
}

struct Fixture {
  damage::testing::View view{{damage::testing::Table{"person", {Field("name", "string"), Field("count", "integer")}}}};
  mutators::Registry registry;
  Engine engine{BuiltIn(), registry, nullptr, capability::NewSet(capability::KnownNames()), seed::Draws("w")};
  generate::KeptWriter next;
  Kept entries;

  dataset::Table table(std::int64_t rows) const {
    dataset::Table t;
    t.Entity = "person";
    t.Columns = {"name", "count"};
    t.Rows = rows;
    return t;
  }
  static dataset::Record record(std::string name, std::string count, bool absentName = false) {
    dataset::Record r;
    r.Values = {std::move(name), std::move(count)};
    r.Absent = {absentName, false};
    return r;
  }
};

TEST(DamagingWriter, RowsNotChosenPassThroughUntouched) {
  Fixture f;
  auto selector = damage::NewSelector(policyOf({"UNI"}, "0%"), BuiltIn(), f.view, seed::Draws("w"));
  ASSERT_TRUE(selector.ok());
  DamagingWriter w(f.next, f.engine, *selector, f.entries, f.view);
  ASSERT_TRUE(w.Begin(f.table(2)).ok());
  ASSERT_TRUE(w.Write(Fixture::record("Anna", "1")).ok());
  ASSERT_TRUE(w.Write(Fixture::record("Ola", "2")).ok());
  ASSERT_TRUE(w.End(f.table(2)).ok());
  ASSERT_TRUE(w.Finish().ok());
  EXPECT_EQ(f.next.Calls, (std::vector<std::string>{"begin person", "write person", "write person", "end person",
                                                    "finish"}));
  EXPECT_EQ(f.next.Records["person"][1], Fixture::record("Ola", "2"));
  EXPECT_TRUE(f.entries.All.empty());
  EXPECT_EQ(w.Requested(), 0);
}

// Asking whether the next record is only copied changes nothing the writer does: the same
// entries as a writer never asked; a record said to be copied reaches the next writer with its
// line, and every other one as a damaged copy without it, whose values changed.
TEST(DamagingWriter, SaysWhichRecordsItOnlyCopies) {
  Fixture asked, plain;
  auto askedSelector = damage::NewSelector(policyOf({"UNI", "L5"}, "50%"), BuiltIn(), asked.view, seed::Draws("w"));
  auto plainSelector = damage::NewSelector(policyOf({"UNI", "L5"}, "50%"), BuiltIn(), plain.view, seed::Draws("w"));
  ASSERT_TRUE(askedSelector.ok() && plainSelector.ok());
  DamagingWriter a(asked.next, asked.engine, *askedSelector, asked.entries, asked.view);
  DamagingWriter p(plain.next, plain.engine, *plainSelector, plain.entries, plain.view);
  constexpr std::int64_t kRows = 40;
  ASSERT_TRUE(a.Begin(asked.table(kRows)).ok() && p.Begin(plain.table(kRows)).ok());
  std::vector<bool> copied;
  for (std::int64_t r = 0; r < kRows; ++r) {
    dataset::Record record = Fixture::record("Anna " + std::to_string(r), "1");
    record.Line = "as read";
    copied.push_back(a.NextIsCopied());
    ASSERT_TRUE(a.Write(record).ok());
    ASSERT_TRUE(p.Write(record).ok());
  }
  // Past the last row nothing is asked of the selector, which counts what it orders.
  EXPECT_FALSE(a.NextIsCopied());
  EXPECT_EQ(askedSelector->Unpartnered(), plainSelector->Unpartnered());
  EXPECT_EQ(asked.entries.All, plain.entries.All);
  ASSERT_EQ(asked.next.Records["person"].size(), copied.size());
  std::int64_t copies = 0;
  for (std::size_t r = 0; r < copied.size(); ++r) {
    EXPECT_EQ(asked.next.Records["person"][r].Line.empty(), !copied[r]) << r;
    copies += copied[r] ? 1 : 0;
  }
  EXPECT_EQ(copies, kRows / 2);
}

// In a table of one row every set defect lacks a second row, which the selector counts as it
// orders: asking past the last row must not count any more.
TEST(DamagingWriter, AsksNothingPastTheLastRow) {
  for (const std::string share : {"0%", "100%"}) {
    Fixture asked, plain;
    auto askedSelector = damage::NewSelector(policyOf({"L5"}, share), BuiltIn(), asked.view, seed::Draws("w"));
    auto plainSelector = damage::NewSelector(policyOf({"L5"}, share), BuiltIn(), plain.view, seed::Draws("w"));
    ASSERT_TRUE(askedSelector.ok() && plainSelector.ok());
    DamagingWriter a(asked.next, asked.engine, *askedSelector, asked.entries, asked.view);
    DamagingWriter p(plain.next, plain.engine, *plainSelector, plain.entries, plain.view);
    ASSERT_TRUE(a.Begin(asked.table(1)).ok() && p.Begin(plain.table(1)).ok());
    EXPECT_TRUE(a.NextIsCopied()) << share;  // a set defect has no second row to span here
    ASSERT_TRUE(a.Write(Fixture::record("Anna", "1")).ok());
    ASSERT_TRUE(p.Write(Fixture::record("Anna", "1")).ok());
    EXPECT_FALSE(a.NextIsCopied());
    EXPECT_EQ(askedSelector->Unpartnered(), plainSelector->Unpartnered()) << share;
    EXPECT_EQ(asked.entries.All, plain.entries.All) << share;
  }
}

TEST(DamagingWriter, EveryOrderBecomesOneEntryAndTheRecordCarriesWhatWasApplied) {
  Fixture f;
  auto selector = damage::NewSelector(policyOf({"UNI", "L5"}, "100%"), BuiltIn(), f.view, seed::Draws("w"));
  ASSERT_TRUE(selector.ok());
  DamagingWriter w(f.next, f.engine, *selector, f.entries, f.view);
  ASSERT_TRUE(w.Begin(f.table(3)).ok());
  // The first name was left out by generation: a damaged value written there is written as
  // present.
  for (const dataset::Record& r : {Fixture::record("", "1", true), Fixture::record("Ignacy", "2"),
                                   Fixture::record("Iga", "3")})
    ASSERT_TRUE(w.Write(r).ok());
  EXPECT_EQ(w.Requested(), static_cast<std::int64_t>(f.entries.All.size()));
  EXPECT_EQ(w.Requested(), 9);  // three orders a row
  std::int64_t applied = 0;
  std::set<std::int64_t> mutated;
  for (const manifest::Defect& d : f.entries.All) {
    EXPECT_TRUE(d.Problems().empty()) << d.ID;
    if (!d.Applied) continue;
    ++applied;
    mutated.insert(d.Location.Row);
    const dataset::Record& written = f.next.Records["person"][static_cast<std::size_t>(d.Location.Row - 1)];
    const std::size_t column = d.Location.Field == "name" ? 0 : 1;
    EXPECT_EQ(written.Values[column], d.ValueAfter) << d.ID;
    EXPECT_FALSE(written.AbsentAt(column)) << d.ID;
  }
  EXPECT_GT(applied, 0);
  EXPECT_EQ(w.Applied(), applied);
  EXPECT_EQ(w.RowsMutated(), static_cast<std::int64_t>(mutated.size()));
  // The summary of refusals: one line per kind, kinds in byte order.
  const std::vector<std::string> lines = w.ByKind();
  ASSERT_FALSE(lines.empty());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, 2), "  ");
  EXPECT_EQ(lines.back().substr(lines.back().find(" because ")), " because this build has no implementation of them yet");
}

TEST(DamagingWriter, AValueDamagedEmptyAloneOnItsLineIsMarkedQuoted) {
  // One column: a line of one empty value is an empty line unless it is quoted, and damage must
  // not make one, while the source's own empty values stay as they came.
  recipe::FieldInfo name = Field("name", "string");
  name.Required = true;  // so that emptying it is damage a careful application refuses
  damage::testing::View view{{damage::testing::Table{"person", {name}}}};
  mutators::Registry registry;
  Engine engine{BuiltIn(), registry, nullptr, capability::NewSet(capability::KnownNames()), seed::Draws("w")};
  generate::KeptWriter next;
  Kept entries;
  auto selector = damage::NewSelector(policyOf({"L2"}, "100%"), BuiltIn(), view, seed::Draws("w"));
  ASSERT_TRUE(selector.ok());
  DamagingWriter w(next, engine, *selector, entries, view);
  dataset::Table t;
  t.Entity = "person";
  t.Columns = {"name"};
  t.Rows = 40;
  ASSERT_TRUE(w.Begin(t).ok());
  for (int i = 0; i < 40; ++i) {
    dataset::Record r;
    r.Values = {"Anna"};
    ASSERT_TRUE(w.Write(r).ok());
  }
  int emptied = 0;
  for (const manifest::Defect& d : entries.All) {
    if (!d.Applied) continue;
    const dataset::Record& written = next.Records["person"].at(static_cast<std::size_t>(d.Location.Row - 1));
    EXPECT_EQ(written.Values.front(), d.ValueAfter) << d.ID;
    EXPECT_EQ(written.QuotedEmptyAt(0), d.ValueAfter.empty()) << d.ID;
    emptied += d.ValueAfter.empty() ? 1 : 0;
  }
  EXPECT_GT(emptied, 0);
}

TEST(DamagingWriter, ARepeatedColumnNameIsDamagedAtItsLastPlace) {
  Fixture f;
  auto selector = damage::NewSelector(policyOf({"UNI"}, "100%"), BuiltIn(), f.view, seed::Draws("w"));
  ASSERT_TRUE(selector.ok());
  DamagingWriter w(f.next, f.engine, *selector, f.entries, f.view);
  dataset::Table t = f.table(1);
  t.Columns = {"name", "count", "name"};
  ASSERT_TRUE(w.Begin(t).ok());
  dataset::Record r;
  r.Values = {"Anna", "1", "Iga"};
  ASSERT_TRUE(w.Write(r).ok());
  ASSERT_GT(w.Applied(), 0);
  const dataset::Record& written = f.next.Records["person"].at(0);
  EXPECT_EQ(written.Values[0], "Anna");
  EXPECT_NE(written.Values[2], "Iga");
}

TEST(DamagingWriter, AnEntryThatCannotBeWrittenStopsTheRow) {
  Fixture f;
  auto selector = damage::NewSelector(policyOf({"UNI"}, "100%"), BuiltIn(), f.view, seed::Draws("w"));
  ASSERT_TRUE(selector.ok());
  f.entries.FailAt(1);
  DamagingWriter w(f.next, f.engine, *selector, f.entries, f.view);
  ASSERT_TRUE(w.Begin(f.table(1)).ok());
  const fault::Status wrote = w.Write(Fixture::record("Anna", "1"));
  ASSERT_FALSE(wrote.ok());
  EXPECT_EQ(wrote.error().Message(), "full");
  EXPECT_EQ(w.Requested(), 1);
  EXPECT_TRUE(f.next.Records["person"].empty());  // the row is not passed on
}

TEST(Tee, HandsEachEntryOnInOrderUntilOneFails) {
  Kept a, b, c;
  b.FailAt(0);
  Tee tee({&a, &b, &c});
  const fault::Status added = tee.Add(manifest::Defect{});
  EXPECT_FALSE(added.ok());
  EXPECT_EQ(a.All.size(), 1u);
  EXPECT_TRUE(c.All.empty());
}

}  // namespace
}  // namespace rvane::damage
