/*
 * Holds the settings, replacements and run note of a generate run to exact results. The note tests
 * pass a recipe and a plan through NoteOf and Encode and compare the JSON text itself, so member
 * order and indentation count as behaviour. The Replace test keeps calling on one recipe, so each
 * step starts from what the step before left in it. The last test covers Held, a set of files
 * looked up by name, rather than the note.
 */
#include "command/generate/note.h"

#include <gtest/gtest.h>

#include "command/generate/held.h"
#include "testkit/refusal.h"

namespace rvane::command::generate {
namespace {

// One table has an empty parent and the other names one, so a single plan shows the JSON member
// both left out and written.
rvane::generate::Plan twoTables() {
  rvane::generate::Plan plan;
  plan.Entities.push_back({"customer", {"id", "name"}, 2, "", {}});
  plan.Entities.push_back({"order", {"id", "customer"}, 5, "customer", {}});
  plan.Notes.push_back({"entities.customer.fields.name", "a note"});
  return plan;
}

TEST(RunNote, EncodesEveryMemberInOrderAndLeavesOutEmptyTagAndParent) {
  recipe::Recipe r;
  r.Seed = "s<1>";
  r.Locale = "pl-PL";
  // This item has to come after the plan's own note in not_done, although it is put into the
  // recipe before the plan is even built.
  r.Unchecked.push_back({"entities.customer.fields.name.style", "the setting style", "nobody asked"});
  auto text = Encode(NoteOf(r, twoTables(), {}));
  ASSERT_TRUE(text.ok());
  // The whole text is compared, so a change to a version, a member's place or the indentation
  // fails here. Only the closing sentence is taken from its constant, so it can be reworded
  // without touching this test.
  const std::string want = std::string(R"({
  "tool_version": "0.3.0",
  "catalog_version": "0.1",
  "manifest_version": "0.2",
  "recipe_schema_version": "0.1",
  "seed": "s\u003c1\u003e",
  "locale": "pl-PL",
  "tables": [
    {
      "entity": "customer",
      "rows": 2,
      "columns": [
        "id",
        "name"
      ]
    },
    {
      "entity": "order",
      "rows": 5,
      "columns": [
        "id",
        "customer"
      ],
      "parent": "customer"
    }
  ],
  "not_done": [
    {
      "where": "entities.customer.fields.name",
      "what": "a note"
    },
    {
      "where": "entities.customer.fields.name.style",
      "what": "the setting style - nobody asked"
    }
  ],
  "overrides": [],
  "synthetic_data": ")") + std::string(kSyntheticSentence) + "\"\n}\n";
  EXPECT_EQ(text.value(), want);
}

TEST(RunNote, WritesTagAndOverridesWhenThereAreSome) {
  recipe::Recipe r;
  r.Seed = "7";
  r.Locale = "en-US";
  r.Tag = "nightly";
  auto text = Encode(NoteOf(r, {}, {{"seed", "", "7"}}));
  ASSERT_TRUE(text.ok());
  // The search string runs from the tag into the next member, so it checks two things at once: the
  // tag's place right before the tables, and an empty plan written as [] rather than left out.
  EXPECT_NE(text.value().find("\"tag\": \"nightly\",\n  \"tables\": []"), std::string::npos) << text.value();
  // Unlike tag and parent, from_recipe is written even when empty, which is how a reader of the
  // note sees that the recipe did not set the seed.
  EXPECT_NE(text.value().find("\"setting\": \"seed\",\n      \"from_recipe\": \"\",\n      \"from_flag\": \"7\""),
            std::string::npos)
      << text.value();
}

TEST(UnreadSettings, NotesWhatTheChosenFormDoesNotRead) {
  struct Case {
    std::string format;
    bool perEntityGiven, perEntity;
    std::string delimiter, dialect;
    bool createTables;
    std::vector<std::string> where;
  };
  // The first two rows differ only in the value of file_per_entity and expect the same note: what
  // counts is that the setting was given, not what it says. In the csv row the delimiter is read,
  // so only the dialect and create_tables are noted, in that order.
  const Case cases[] = {
      {"", true, false, "", "", false, {"output.file_per_entity"}},
      {"", true, true, "", "", false, {"output.file_per_entity"}},
      {"csv", false, false, ";", "mysql", true, {"output.dialect", "output.create_tables"}},
      {"json", false, false, ";", "", false, {"output.delimiter"}},
      {"json", false, false, "", "oracle", false, {}},
      {"sql", true, false, "", "sqlite", true, {}},
      {"sql", false, false, "|", "sqlite", true, {"output.delimiter"}},
  };
  for (const Case& c : cases) {
    recipe::Recipe r;
    r.Output.Format = dataset::ParseForm(c.format);
    r.Output.FilePerEntityGiven = c.perEntityGiven;
    r.Output.FilePerEntity = c.perEntity;
    r.Output.Delimiter = c.delimiter;
    // Only the parsed dialect is set here. The word oracle therefore gives no note in its row,
    // while the name of a dialect outside the set travels in DialectUnread, which is tried on its
    // own below.
    r.Output.Dialect = dataset::ParseDialect(c.dialect);
    r.Output.CreateTables = c.createTables;
    std::vector<std::string> where;
    for (const rvane::generate::Note& n : UnreadSettings(r)) where.push_back(n.Where);
    EXPECT_EQ(where, c.where) << c.format;
  }
  recipe::Recipe json;
  json.Output.Format = dataset::Form::kJSON;
  json.Output.Delimiter = ";";
  EXPECT_EQ(UnreadSettings(json).at(0).What,
            "the json form has no delimiter, so it changes nothing here. The csv form is the one that reads it");
  // A dialect a flag named outside the set is noted as any other would be.
  recipe::Recipe unread;
  // No form is set on this recipe, yet the expected sentence speaks of csv: a recipe that names no
  // form is treated as a csv one.
  unread.Output.DialectUnread = "oracle";
  ASSERT_EQ(UnreadSettings(unread).size(), 1U);
  EXPECT_EQ(UnreadSettings(unread).at(0).What,
            "the csv form is not written for a database, so this changes nothing here. The sql form is the one "
            "that reads it");
}

TEST(Settings, FormUnusedOnlyForAFormWithoutDamage) {
  recipe::Recipe r;
  Settings s;
  EXPECT_FALSE(s.FormUnused(r));
  s.Manifest = manifestexport::Form::kCSV;
  EXPECT_TRUE(s.FormUnused(r));
  // A layer in the policy is what counts as ordered damage, so the same csv form now has something
  // to export and is no longer unused.
  r.Policy.Layers = {"L1"};
  EXPECT_FALSE(s.FormUnused(r));
}

TEST(SettingsFor, WritesIntoTheRecipesDirectoryOrTheWorkingOne) {
  recipe::Recipe r;
  EXPECT_EQ(SettingsFor(r).Into, ".");
  r.Output.Dir = "out/data";
  const Settings s = SettingsFor(r);
  EXPECT_EQ(s.Into, "out/data");
  EXPECT_FALSE(s.Replace);
  EXPECT_TRUE(!s.Manifest && s.Overrides.empty() && s.Reads.empty());
}

// Each setting given replaces the recipe's and is recorded, in the fixed order whatever the
// order given; a seed the recipe left to its default is recorded as not set by it.
TEST(Replace, RecordsEachSettingGivenInOrder) {
  recipe::Recipe r;
  r.Seed = "0";
  r.Output.Dir = "old";
  r.Output.Format = dataset::Form::kCSV;
  Replacements given;
  given.Dialect = "sqlite";
  given.Format = "sql";
  // An empty string is still a given flag, so the seed is emptied and recorded. Dir is left
  // without a value, which is why "old" survives and output.dir is missing from the overrides.
  given.Seed = "";
  EXPECT_EQ(Replace(r, given).value(), (std::vector<Override>{{"seed", "", ""},
                                                              {"output.format", "csv", "sql"},
                                                              {"output.dialect", "", "sqlite"}}));
  EXPECT_EQ(r.Seed, "");
  EXPECT_EQ(r.Output.Dir, "old");
  EXPECT_EQ(r.Output.Format, dataset::Form::kSQL);
  EXPECT_EQ(r.Output.Dialect, dataset::Dialect::kSQLite);

  // SeedGiven decides what from_recipe says. With it set the recipe's 7 is recorded, whereas the 0
  // above was recorded as empty.
  r.SeedGiven = true;
  r.Seed = "7";
  EXPECT_EQ(Replace(r, {.Seed = "8", .Dir = "new"}).value(),
            (std::vector<Override>{{"seed", "7", "8"}, {"output.dir", "old", "new"}}));
  EXPECT_TRUE(Replace(r, {}).value().empty());
  // An empty form is the one a recipe naming none writes; a form this build does not write is
  // refused as FormGiven refuses it.
  EXPECT_EQ(Replace(r, {.Format = "", .Dialect = ""}).value(),
            (std::vector<Override>{{"output.format", "sql", ""}, {"output.dialect", "sqlite", ""}}));
  EXPECT_EQ(r.Output.Format, std::nullopt);
  EXPECT_EQ(r.Output.Dialect, std::nullopt);
  EXPECT_EQ(testkit::RefusalText(Replace(r, {.Format = "xml"}).error()),
            "this build writes csv, json, sql, and the command line asks for xml");
}

// A problem of the recipe is dropped only where what was given takes the setting's place.
TEST(Replaced, OnlyWhereTheGivenSettingTakesItsPlace) {
  // Each of these sets exactly one flag, so a row of the table shows what that flag alone can
  // replace. The rows point at these objects, which therefore have to outlive the table.
  const Replacements seed{.Seed = "1"}, dir{.Dir = "d"}, format{.Format = "csv"}, dialect{.Dialect = "mysql"};
  struct Case {
    std::string where, form;
    const Replacements* given;
    bool replaced;
  } cases[] = {
      {"seed", "csv", &seed, true},
      {"seed", "csv", &dir, false},
      {"output.dir", "csv", &dir, true},
      {"output.dir", "csv", &format, false},
      {"output.dialect", "sql", &dialect, true},
      {"output.dialect", "sql", &format, false},
      {"output.format", "xml", &format, true},
      {"output.format", "sql", &dialect, true},  // sql without a dialect, completed by the flag
      {"output.format", "xml", &dialect, false},
      {"entities.a.count", "csv", &format, false},
  };
  for (const Case& c : cases) {
    recipe::Recipe read;
    // The form matters to the rows that pair output.format with a dialect: the same flag drops the
    // problem when the recipe says sql and keeps it when it says xml.
    read.Output.Format = dataset::ParseForm(c.form);
    EXPECT_EQ(Replaced({.Where = c.where, .What = "wrong"}, read, *c.given), c.replaced) << c.where << " " << c.form;
  }
}

TEST(MoveDir, RecordsTheFormerDirectory) {
  recipe::Recipe r;
  r.Output.Dir = "old";
  // The override must take the old directory before the recipe is overwritten. Done the other way
  // round, both of its sides would read "new".
  EXPECT_EQ(MoveDir(r, "new"), (Override{"output.dir", "old", "new"}));
  EXPECT_EQ(r.Output.Dir, "new");
}

TEST(Held, KeepsFilesSortedAndASecondFileReplacesTheFirst) {
  Held set;
  // Created in the order b, a, so the order a, b expected at the end can only come from sorting by
  // name.
  auto b = set.Create("b.csv");
  auto a = set.Create("a.csv");
  ASSERT_TRUE(b.ok() && a.ok());
  ASSERT_TRUE(b.value()->Write("old").ok());
  auto again = set.Create("b.csv");
  ASSERT_TRUE(again.ok());
  ASSERT_TRUE(again.value()->Write("new").ok());
  // The first handle stays usable after its file was replaced, but what it writes reaches no
  // listed file: b.csv ends as "new". The file a.csv, closed without a write, is still listed,
  // with empty content.
  ASSERT_TRUE(b.value()->Write("still safe to write").ok());
  ASSERT_TRUE(a.value()->Close().ok());
  EXPECT_EQ(set.files(), (std::vector<File>{{"a.csv", ""}, {"b.csv", "new"}}));
}

}  // namespace
}  // namespace rvane::command::generate
