/*
 * Checks how key texts are formed, stored, found again and refused when they collide. Two small
 * builders and one shared recipe, family, supply the entities. The Keys tests record rows first
 * and then read references by row number, since a row not yet recorded has no text.
 */
#include "adapter/format/parents.h"

#include <gtest/gtest.h>

namespace rvane::format {
namespace {

// Builds an entity with only a name, a key and parents; the order of the parents matters, because
// Keys looks at the first one alone.
recipe::Entity entity(std::string name, std::vector<std::string> key,
                      std::vector<std::string> parents = {}) {
  recipe::Entity e;
  e.Name = std::move(name);
  e.PrimaryKey = std::move(key);
  for (std::string& p : parents) e.Parents.push_back(recipe::Parent{std::move(p), 1, 1});
  return e;
}

dataset::Table table(std::string name, std::vector<std::string> columns) {
  dataset::Table t;
  t.Entity = std::move(name);
  t.Columns = std::move(columns);
  return t;
}

TEST(Identify, JoinsTheKeyPartsWithADashOnlyAfterText) {
  struct Case {
    std::vector<std::string> values;
    std::vector<std::size_t> at;
    std::string want;
  };
  const std::size_t none = std::string::npos;
  const Case cases[] = {
      {{"A", "7"}, {0, 1}, "A-7"},
      {{"", "7"}, {0, 1}, "7"},
      {{"A", ""}, {0, 1}, "A-"},
      {{"x", "A", "7"}, {2, 1}, "7-A"},
      {{"A"}, {0, 1}, "A"},       // the record has no value for the second part
      {{"A", "7"}, {none, 1}, "7"},  // nor a column for the first
      {{"A"}, {}, ""},
  };
  for (const Case& c : cases) {
    // The text already in out shows that Identify appends, and that text from before the call
    // brings no leading dash.
    std::string out = "kept:";
    Identify(out, c.at, c.values);
    EXPECT_EQ(out, "kept:" + c.want) << c.want;
  }
}

TEST(KeyColumns, FollowsTheKeyOrderAndMarksMissingColumns) {
  const recipe::Entity e = entity("orders", {"region", "number", "ghost"});
  // region is the third column and number the first, so the positions are 2 and 0 in key order,
  // not in column order; ghost has no column and gives npos.
  EXPECT_EQ(KeyColumns(e, table("orders", {"number", "note", "region"})),
            (std::vector<std::size_t>{2, 0, std::string::npos}));
}

// Covers the kinds of parent Keys tells apart: customers has a key of one field, regions a key of
// two, and visits none, so its rows are named by number. regions is the second parent of orders
// but the first of spots.
recipe::Recipe family() {
  recipe::Recipe rec;
  rec.Entities.push_back(entity("customers", {"id"}));
  rec.Entities.push_back(entity("regions", {"area", "code"}));
  rec.Entities.push_back(entity("visits", {}));
  rec.Entities.push_back(entity("orders", {}, {"customers", "regions"}));
  rec.Entities.push_back(entity("spots", {}, {"regions"}));
  rec.Entities.push_back(entity("notes", {}, {"visits"}));
  return rec;
}

TEST(Keys, OnlyTheFirstParentNamedIsAParent) {
  const Keys k(family());
  EXPECT_TRUE(k.isParent("customers"));
  // This holds through spots alone, since orders names regions second.
  EXPECT_TRUE(k.isParent("regions"));
  EXPECT_TRUE(k.isParent("visits"));
  EXPECT_FALSE(k.isParent("orders"));
  EXPECT_FALSE(k.isParent("spots"));
}

TEST(Keys, ReferencesKeyTextsRowNumbersOrNothing) {
  const recipe::Recipe rec = family();
  Keys k(rec);
  const dataset::Table customers = table("customers", {"name", "id"});
  // The columns stand in the opposite order to the key (area, code), so the record 7, A has to
  // come out as A-7.
  const dataset::Table regions = table("regions", {"code", "area"});
  const dataset::Table visits = table("visits", {"when"});
  ASSERT_TRUE(k.record(*rec.Entity("customers"), customers, {"Ann", "C1"}).ok());
  ASSERT_TRUE(k.record(*rec.Entity("customers"), customers, {"Bob", "C2"}).ok());
  ASSERT_TRUE(k.record(*rec.Entity("regions"), regions, {"7", "A"}).ok());
  ASSERT_TRUE(k.record(*rec.Entity("regions"), regions, {"", "B"}).ok());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(k.record(*rec.Entity("visits"), visits, {"x"}).ok());
  // A table that is nobody's parent is not counted at all.
  ASSERT_TRUE(k.record(*rec.Entity("orders"), table("orders", {"n"}), {"1"}).ok());

  struct Case {
    std::string entity;
    std::int64_t row;
    std::string want;
  };
  // Row 2 of customers and row 3 of visits equal the number of rows recorded, one past the last,
  // and so give nothing. orders and nobody are not parents, so their references point at no rows
  // at all.
  const Case cases[] = {
      {"customers", 0, "C1"}, {"customers", 1, "C2"}, {"customers", 2, ""},
      {"customers", -1, ""},  {"regions", 0, "A-7"},  {"regions", 1, "B-"},
      {"visits", 0, "0"},     {"visits", 2, "2"},     {"visits", 3, ""},
      {"orders", 0, ""},      {"nobody", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(k.of(c.entity, c.row), c.want) << c.entity << c.row;

  Keys::reference ref = k.referencing("visits");
  EXPECT_EQ(ref.of(1), "1");
  // One reference object serves several calls, and a bad row after a good one still gives an empty
  // text.
  EXPECT_EQ(ref.of(-5), "");
}

TEST(Keys, ManyRowsKeepTheirTextsAndBigNumbers) {
  const recipe::Recipe rec = family();
  Keys k(rec);
  const dataset::Table customers = table("customers", {"id"});
  // A single recorder serves all the rows, where the other tests prepare a new one for each
  // record.
  Keys::recorder into = k.recording(*rec.Entity("customers"), customers);
  std::vector<std::string> values(1);
  for (int i = 0; i < 5000; ++i) {
    values[0] = "id" + std::to_string(i);
    ASSERT_TRUE(k.record(into, values).ok());
  }
  Keys::reference ref = k.referencing("customers");
  EXPECT_EQ(ref.of(0), "id0");
  // A row in the middle shows that the offsets stay right while the joined string grows.
  EXPECT_EQ(ref.of(4321), "id4321");
  EXPECT_EQ(ref.of(4999), "id4999");
  EXPECT_EQ(ref.of(5000), "");
}

TEST(Keys, TwoRowsWhoseKeysJoinToTheSameTextCollide) {
  const recipe::Recipe rec = family();
  Keys k(rec);
  const dataset::Table regions = table("regions", {"area", "code"});
  // The parts A-1 and 2 join to A-1-2, as do A and 1-2 below, though neither part is equal. The
  // row between them gives A-12, which differs and is kept.
  ASSERT_TRUE(k.record(*rec.Entity("regions"), regions, {"A-1", "2"}).ok());
  ASSERT_TRUE(k.record(*rec.Entity("regions"), regions, {"A", "12"}).ok());
  const fault::Status second = k.record(*rec.Entity("regions"), regions, {"A", "1-2"});
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(fault::KindOf(second.error()), fault::Kind::kRuntime);
  EXPECT_TRUE(fault::Carries(second.error(), kErrKeyCollision));
  EXPECT_EQ(second.error().Message(),
            "entities.regions: two rows have the key \"A-1-2\" once its parts are joined by "
            "\"-\", so a row that belongs to one of them could not say which");
  // The refused row is not counted, so the rows before it keep their numbers and texts.
  EXPECT_EQ(k.of("regions", 1), "A-12");
  // Two rows are counted, so number 2 is still free after the refusal.
  EXPECT_EQ(k.of("regions", 2), "");
  // An empty first part and a second part alone give the same text as that part.
  ASSERT_TRUE(k.record(*rec.Entity("regions"), regions, {"", "9"}).ok());
  ASSERT_TRUE(k.record(*rec.Entity("regions"), regions, {"9", ""}).ok());  // "9-" is not "9"
  EXPECT_TRUE(fault::Carries(k.record(*rec.Entity("regions"), regions, {"", "9"}).error(),
                             kErrKeyCollision));
}

}  // namespace
}  // namespace rvane::format
