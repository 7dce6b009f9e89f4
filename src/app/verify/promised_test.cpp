#include "app/verify/promised.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace rvane::verify {

bool operator==(const Entry& a, const Entry& b) {
  return a.Entity == b.Entity && a.Row == b.Row && a.Field == b.Field && a.Mutator == b.Mutator &&
         a.Expectation == b.Expectation && a.Confidence == b.Confidence && a.ValueAfter == b.ValueAfter &&
         a.HasValueAfter == b.HasValueAfter;
}
void PrintTo(const Entry& e, std::ostream* os) {
  *os << "{" << e.Entity << " | " << e.Row << " | " << e.Field << " | " << e.Mutator << " | " << catalog::Text(e.Expectation)
      << " | " << catalog::Text(e.Confidence) << " | " << e.ValueAfter << " | " << e.HasValueAfter << "}";
}

namespace {

using enum catalog::Expectation;
using enum catalog::Confidence;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

manifest::Defect applied(std::string entity, std::int64_t row, std::string field, std::string mutator,
                         std::string after, bool hasAfter = true) {
  manifest::Defect d;
  d.ID = entity + "-" + std::to_string(row) + "-" + mutator;
  d.Location = manifest::Location{.Entity = std::move(entity), .Row = row, .Field = std::move(field)};
  d.Mutator = std::move(mutator);
  d.Applied = true;
  d.ValueAfter = std::move(after);
  d.HasValueAfter = hasAfter;
  d.Expectation = kRejection;
  d.Confidence = kHard;
  return d;
}

// Each entry comes through one variable that is overwritten after its Add, as a reader hands
// them on; what is kept still reads as the entries did, after the Promised has been moved too.
TEST(Promised, KeepsTheAppliedEntriesOfDefectsThatAreGone) {
  manifest::Defect refused = applied("zebra", 9, "note", "UNI.emoji.basic", "");
  refused.Applied = false;
  refused.HasValueAfter = false;
  manifest::Defect set = applied("orders", 2, "id", "L5.set.duplicate_key", "7");
  set.Location.Related = {manifest::Location{.Entity = "lines", .Row = 4}, manifest::Location{.Row = 5}};
  manifest::Defect file = applied("", 0, "", "L0.bytes.bom", "", false);
  const std::vector<manifest::Defect> defects = {
      applied("orders", 1, "email", "L2.string.empty", ""),
      applied("orders", 1, "email", "L2.string.empty", "x@y", false),
      refused,
      applied("customers", 3, "pesel", "L3.checksum.off_by_one", "44051401358"),
      set,
      file,
      applied("orders", 4, "email", "L2.string.empty", "a longer value than fits a short string"),
  };
  manifest::Run run;
  run.RowsTotal = 12;
  run.Entities = {{"orders", 8}, {"customers", 4}};

  Promised kept;
  manifest::Defect scratch;
  for (const manifest::Defect& d : defects) {
    scratch = d;
    kept.Add(scratch);
    scratch = applied(std::string(50, 'e'), -1, std::string(50, 'f'), std::string(50, 'm'), std::string(50, 'v'));
  }
  kept.Close("0.2", run);
  const Promised moved = std::move(kept);

  std::vector<Entry> want;
  for (const manifest::Defect& d : defects)
    if (d.Applied) want.push_back(Entry::Of(d));
  EXPECT_THAT(moved.Applied(), ElementsAreArray(want));
  EXPECT_EQ(moved.SpecVersion(), "0.2");
  EXPECT_EQ(moved.RowsTotal(), 12);
  EXPECT_EQ(moved.Entities(), run.Entities);
  // Every entity an entry stands in, applied or not, related ones too; never the empty name.
  EXPECT_THAT(moved.Named(), ElementsAre("customers", "lines", "orders", "zebra"));
}

// The names come sorted and without repeats however many there are and in whatever order,
// each of them repeated, next to itself or far from it: as a set of them has them.
TEST(Promised, NamesManyEntitiesInAnyOrderOnce) {
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("t" + std::to_string(i));
  std::vector<std::string> met = names;
  met.insert(met.end(), names.begin(), names.begin() + 500);
  for (int i = 0; i < 40; ++i) met.push_back("again");
  std::shuffle(met.begin(), met.end(), std::mt19937(7));
  Promised kept;
  for (const std::string& name : met) kept.Add(applied(name, 1, "f", "L2.string.empty", "", false));
  kept.Close("0.2", manifest::Run{});
  const std::set<std::string> want(met.begin(), met.end());
  EXPECT_THAT(kept.Named(), ElementsAreArray(want));
}

}  // namespace
}  // namespace rvane::verify
