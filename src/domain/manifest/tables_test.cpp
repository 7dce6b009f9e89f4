#include "domain/manifest/tables.h"

#include <gtest/gtest.h>

#include <map>

namespace rvane::manifest {
namespace {

constexpr std::size_t kNone = Tables::kNone;

// The dataset an envelope and the names of its entries make, and the table each name an entry
// might give stands in.
TEST(Tables, PlacesEveryEntityNameAnEntryGives) {
  struct Case {
    const char* what;
    std::vector<Entity> listed;
    std::vector<std::string> named;
    std::int64_t total;
    // The tables as "name:rows" joined by ",", then whether counted and unnamed.
    std::string tables;
    bool counted;
    bool unnamed;
    std::vector<std::pair<std::string, std::size_t>> places;  // entity given, table placed on
  } cases[] = {
      {"one listed table takes every name",
       {{"orders", 5}}, {"orders"}, 5, "orders:5", true, false,
       {{"orders", 0}, {"", 0}, {"customers", 0}}},
      {"several listed tables, in the envelope's order",
       {{"orders", 2}, {"customers", 3}}, {"customers", "orders"}, 5, "orders:2,customers:3", true, false,
       {{"orders", 0}, {"customers", 1}, {"", kNone}, {"Orders", kNone}}},
      {"an old manifest naming nothing: one table without a name",
       {}, {}, 4, ":4", true, true, {{"", 0}, {"a", 0}}},
      {"an old manifest naming one entity: one table of the whole dataset",
       {}, {"a"}, 4, "a:4", true, false, {{"a", 0}, {"", 0}}},
      {"an old manifest naming two: sorted, not counted",
       {}, {"a", "b"}, 4, "a:0,b:0", false, false, {{"b", 1}, {"a", 0}, {"", kNone}, {"c", kNone}}},
  };
  for (const Case& c : cases) {
    const Tables tables = Tables::Of(c.listed, c.total, c.named);
    std::string got;
    for (const Table& t : tables.All()) {
      if (!got.empty()) got += ",";
      got.append(t.Name).append(":").append(std::to_string(t.Rows));
    }
    EXPECT_EQ(got, c.tables) << c.what;
    EXPECT_EQ(tables.Counted(), c.counted) << c.what;
    EXPECT_EQ(tables.Unnamed(), c.unnamed) << c.what;
    EXPECT_EQ(tables.Total(), c.total) << c.what;
    for (const auto& [entity, want] : c.places) EXPECT_EQ(tables.Place(entity), want) << c.what << ": " << entity;
  }
}

// Many tables in a shuffled order: each name finds its own table, a name listed twice its
// first, and a name not listed none, as a map from each name to its first place says.
TEST(Tables, FindsEachOfManyTables) {
  std::vector<Entity> listed;
  for (int i = 0; i < 5000; ++i) listed.push_back({"t" + std::to_string(i * 7919 % 5000), 1});
  listed.push_back({"t42", 1});
  std::map<std::string, std::size_t> first;
  for (std::size_t i = 0; i < listed.size(); ++i) first.try_emplace(listed[i].Name, i);
  const Tables tables = Tables::Of(listed, static_cast<std::int64_t>(listed.size()), {});
  for (const auto& [name, at] : first) EXPECT_EQ(tables.Find(name), at) << name;
  for (const char* missing : {"", "t5000", "T1", "t1 "}) EXPECT_EQ(tables.Find(missing), kNone) << missing;
}

}  // namespace
}  // namespace rvane::manifest
