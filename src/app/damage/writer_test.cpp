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
  p.PerRow = "any";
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
