/*
 * Pins what the SQL form accepts and the exact bytes it writes, with no database at hand: refusals
 * are compared by their whole message, scripts by their whole text. A recipe from sqlRecipe goes
 * either straight to SQLFits or, with planned tables and their rows, to writeAll, which makes a
 * writer and drives it through Begin, Write, End and Finish. The scripts land in a MemoryFiles,
 * which outlives the writer and afterwards tells the files' names, order, text and number of
 * closes. Parent tables are handed over before their children, since a child row is written with
 * the key value of a parent row already seen.
 */
#include "adapter/format/sql.h"

#include <gtest/gtest.h>

#include <functional>

#include "adapter/format/memory_files_test.h"
#include "adapter/format/typed_values_test.h"
#include "testkit/refusal.h"

namespace rvane::format {
namespace {

using fault::Kind;
using testing::MemoryFiles;
using testing::TypedValues;
using testing::entity;
using testing::row;
using testing::table;
using testkit::RefusalText;

// Only the form, the dialect and the entities are set. Creating tables and one file per table stay
// at the recipe's defaults, and a test that needs either sets it on the result before the writer
// is made.
recipe::Recipe sqlRecipe(std::string dialectName, std::vector<recipe::Entity> entities) {
  recipe::Recipe rec;
  rec.Output.Format = dataset::Form::kSQL;
  rec.Output.Dialect = dataset::ParseDialect(dialectName);
  rec.Entities = std::move(entities);
  return rec;
}

// The position of a record in rows is its row number, counted from 0, and a child record points at
// its parent by that number: parent 1 is the second record of the parent's table.
struct planned {
  dataset::Table table;
  std::vector<dataset::Record> rows;
};

// Runs one whole dataset and gives back the first failure, from whichever call it came, without
// making the calls after it. The writer keeps references to files and rec, so both belong to the
// caller. The writer itself is gone on return, so what a test then reads from files includes
// whatever its destructor did.
fault::Status writeAll(MemoryFiles& files, const recipe::Recipe& rec,
                       const std::vector<planned>& tables, const generate::Values* values) {
  // The recipe checks run here, so a refused recipe returns before a table is begun.
  auto made = NewSQL(files, rec, values);
  if (!made.ok()) return std::move(made).error();
  SQL& w = **made;
  for (const planned& p : tables) {
    if (fault::Status s = w.Begin(p.table); !s.ok()) return s;
    for (const dataset::Record& r : p.rows) {
      if (fault::Status s = w.Write(r); !s.ok()) return s;
    }
    if (fault::Status s = w.End(p.table); !s.ok()) return s;
  }
  // Finish must be part of the result: the shared script gets its COMMIT and its close at the end,
  // and a failed write shows only when its file is closed. Leaving its status out would let a
  // broken script pass as written.
  return w.Finish();
}

// The longest name PostgreSQL keeps whole. The cases use it as it is to pass, and with one letter
// more, 64 bytes, to be refused.
const std::string k63 = std::string(63, 'a');
// 64 characters of two bytes each, 128 bytes in all. It sits exactly on MySQL's limit when
// characters are counted and far beyond it when bytes are, so it passes only if the check counts
// characters.
const std::string kPolish64 = [] {
  std::string out;
  for (int i = 0; i < 64; ++i) out += "\xc5\x82";  // ł
  return out;
}();

// Every case starts from the same two entities and changes one thing: entity 0 is p, with the
// fields id and name and the key id; entity 1 is c, with the field v and the parent p. The indexes
// in the change functions rest on that order.
TEST(SQLFits, RefusesWhatTheDatabaseWouldRefuseLater) {
  struct Case {
    const char* what;
    std::string dialect;
    std::function<void(recipe::Recipe&)> change;
    // Passing cases put kUnknown here and leave the hint empty as well. Neither is looked at,
    // because the loop goes on to the next case before it compares them.
    Kind kind;
    std::string message;  // empty: passes
    std::string hint;
  };
  // Appends, so the fields that entity() made keep their indexes. Nothing but the name is set, so
  // the added field is neither unique nor required, and only the checks on names have a reason to
  // stop at it.
  const auto field = [](recipe::Recipe& r, std::size_t e, std::string name) {
    r.Entities[e].Fields.push_back(recipe::Field{.Name = std::move(name)});
  };
  const Case cases[] = {
      {"a plain recipe", "postgresql", [](recipe::Recipe&) {}, Kind::kUnknown, "", ""},
      {"no dialect", "", [](recipe::Recipe&) {}, Kind::kConfig,
       "the sql form writes for one of postgresql, mysql, sqlserver, sqlite, and the recipe names none",
       "set output.dialect to the database the file will be loaded into"},
      {"parent without a key", "sqlite", [](recipe::Recipe& r) { r.Entities[0].PrimaryKey.clear(); },
       Kind::kConfig,
       "entities.c belongs to p, which declares no primary key, and a database has no row "
       "numbers for the c rows to point at instead",
       "give p a primary_key of the one field that identifies its rows"},
      {"parent with two key fields", "sqlite",
       [](recipe::Recipe& r) { r.Entities[0].PrimaryKey = {"id", "name"}; }, Kind::kConfig,
       "entities.c belongs to p, whose primary key has 2 fields, and the column of c that names "
       "its parent holds one value",
       "give p a primary_key of one field"},
      {"control character", "sqlite", [&](recipe::Recipe& r) { field(r, 1, "a\tb"); },
       Kind::kConfig,
       "entities.c.fields.a\tb: the name holds a control character, and a statement could not "
       "carry it on one line",
       "rename it without the character"},
      {"C1 control character", "postgresql",
       [&](recipe::Recipe& r) { r.Entities[1].Name = "c\u0085"; r.Entities[1].Fields[0].Name = "v"; },
       Kind::kConfig,
       "entities.c\u0085: the name holds a control character, and a statement could not carry "
       "it on one line",
       "rename it without the character"},
      {"broken UTF-8", "mysql", [&](recipe::Recipe& r) { field(r, 0, "x\xff"); }, Kind::kConfig,
       "entities.p.fields.x\xff: the name is not valid UTF-8, and the database would refuse it "
       "or read other characters into it",
       "rename it in UTF-8"},
      {"MySQL name of 65 characters", "mysql",
       [&](recipe::Recipe& r) { field(r, 0, std::string(65, 'n')); }, Kind::kConfig,
       "entities.p.fields." + std::string(65, 'n') +
           ": MySQL takes names of up to 64 characters and this one has 65",
       "shorten or rename it, or write the file for another database"},
      {"MySQL name of 64 characters", "mysql",
       [&](recipe::Recipe& r) { field(r, 0, std::string(64, 'n')); }, Kind::kUnknown, "", ""},
      {"MySQL name of 64 characters and 128 bytes", "mysql",
       [&](recipe::Recipe& r) { field(r, 0, kPolish64); }, Kind::kUnknown, "", ""},
      {"SQL Server variable", "sqlserver", [](recipe::Recipe& r) { r.Entities[0].Name = "$(p)"; },
       Kind::kConfig,
       "entities.$(p): sqlcmd reads $( as the start of a variable of its own and would change "
       "the name before SQL Server saw it",
       "shorten or rename it, or write the file for another database"},
      {"PostgreSQL field name of 64 bytes", "postgresql",
       [&](recipe::Recipe& r) { field(r, 0, std::string(62, 'a') + "\xc5\x82"); }, Kind::kConfig,
       "entities.p.fields." + std::string(62, 'a') +
           "\xc5\x82: PostgreSQL keeps names of up to 63 bytes and cuts a longer one without a "
           "word, and this one has 64",
       "shorten or rename it, or write the file for another database"},
      {"PostgreSQL names of 63 bytes", "postgresql",
       [&](recipe::Recipe& r) {
         // The child holds its parent by name, so in a recipe that has to pass, renaming p means
         // changing the link in c too.
         r.Entities[0].Name = k63;
         r.Entities[1].Parents[0].Entity = k63;
         field(r, 1, k63);
       },
       Kind::kUnknown, "", ""},
      {"PostgreSQL table name of 64 bytes", "postgresql",
       [&](recipe::Recipe& r) { r.Entities.push_back(entity(k63 + "x", {"v"})); }, Kind::kConfig,
       "entities." + k63 +
           "x: PostgreSQL keeps names of up to 63 bytes and cuts a longer one without a word, and "
           "this one has 64",
       "shorten or rename it, or write the file for another database"},
      {"the same on MySQL is no clash", "mysql",
       [&](recipe::Recipe& r) {
         // Both names are 62 characters long, under MySQL's 64, so neither is cut and the last
         // character keeps them apart.
         field(r, 0, std::string(60, 'a') + "_1");
         field(r, 0, std::string(60, 'a') + "_2");
       },
       Kind::kUnknown, "", ""},
      {"two fields apart only in letter case", "sqlite",
       [&](recipe::Recipe& r) {
         // The entity p already has a field called name, and it is that one "Name" clashes with
         // first. This is why the message puts "name" before "Name": the earlier of the two comes
         // first, as it does with the tables p and P and with the field P before the parent column
         // p.
         field(r, 0, "Name");
         field(r, 0, "name");
       },
       Kind::kConfig,
       "entities.p.fields: \"name\" and \"Name\" differ only in letter case, and sqlite takes them for "
       "one name",
       "give them names that differ in more than letter case"},
      {"two tables apart only in letter case", "mysql",
       [&](recipe::Recipe& r) { r.Entities.push_back(entity("P", {"v"})); }, Kind::kConfig,
       "entities: \"p\" and \"P\" differ only in letter case, and mysql takes them for one name",
       "give them names that differ in more than letter case"},
      {"a field apart from the parent column only in case", "sqlserver",
       [&](recipe::Recipe& r) { field(r, 1, "P"); }, Kind::kConfig,
       "entities.c.fields: \"P\" and \"p\" differ only in letter case, and sqlserver takes them for "
       "one name",
       "give them names that differ in more than letter case"},
      {"letter case keeps names apart in PostgreSQL", "postgresql",
       [&](recipe::Recipe& r) {
         // The writer puts names in double quotes for PostgreSQL, and a quoted name keeps its
         // letter case there, so these stay two names.
         field(r, 0, "Name");
         field(r, 0, "name");
       },
       Kind::kUnknown, "", ""},
      {"keys apart only by a trailing space on MySQL", "mysql",
       [](recipe::Recipe& r) { r.Entities[0].Fields[0].Values = {{"a", "x", "b", "x "}}; },
       Kind::kConfig,
       "entities.p.fields.id: the values \"x\" and \"x \" differ only in trailing spaces, and to "
       "MySQL and MariaDB such texts are equal, so two rows could hold one key",
       "take the trailing spaces out of the listed values, or write the file for another database"},
      {"unique values apart only by trailing spaces on SQL Server", "sqlserver",
       [](recipe::Recipe& r) {
         // Without this mark v would be outside the check, as it is no part of a key. The clashing
         // values end in two spaces and in one, and a bare "x" is not listed: the spaces have to
         // be taken off both sides of the comparison for the two to meet.
         r.Entities[1].Fields[0].Unique = true;
         r.Entities[1].Fields[0].Values = {{"x  ", "y", "x "}};
       },
       Kind::kConfig,
       "entities.c.fields.v: the values \"x  \" and \"x \" differ only in trailing spaces, and to "
       "SQL Server such texts are equal, so two rows could hold one key",
       "take the trailing spaces out of the listed values, or write the file for another database"},
      {"a part of a key of two fields", "mysql",
       [](recipe::Recipe& r) {
         // A parent with a key of two fields is refused by ParentsHaveOneKey, which SQLFits runs
         // before the padding check. Taking the parent away from c lets the recipe get as far as
         // the check this case is about.
         r.Entities[0].PrimaryKey = {"id", "name"};
         r.Entities[1].Parents.clear();
         // A value of nothing but a space is equal to the empty text once trailing spaces do not
         // count. The field is only the second part of the key, which shows that each part is
         // checked for itself and not just a key of one field.
         r.Entities[0].Fields[1].Values = {{" ", ""}};
       },
       Kind::kConfig,
       "entities.p.fields.name: the values \" \" and \"\" differ only in trailing spaces, and to "
       "MySQL and MariaDB such texts are equal, so two rows could hold one key",
       "take the trailing spaces out of the listed values, or write the file for another database"},
      {"trailing spaces keep keys apart in PostgreSQL and SQLite", "postgresql",
       [](recipe::Recipe& r) { r.Entities[0].Fields[0].Values = {{"x", "x "}}; }, Kind::kUnknown,
       "", ""},
      {"a leading space keeps keys apart on MySQL", "mysql",
       [](recipe::Recipe& r) { r.Entities[0].Fields[0].Values = {{"x", " x", "x\t"}}; },
       Kind::kUnknown, "", ""},
      {"a field outside every key may repeat itself padded", "sqlserver",
       [](recipe::Recipe& r) { r.Entities[0].Fields[1].Values = {{"x", "x "}}; }, Kind::kUnknown,
       "", ""},
      {"a required field this build leaves empty, in a created table", "sqlite",
       [](recipe::Recipe& r) {
         // The refusal needs all three settings: the script declares the column NOT NULL only when
         // it creates the table, and the expression is what leaves the field empty in this build.
         r.Output.CreateTables = true;
         r.Entities[1].Fields[0].Required = true;
         r.Entities[1].Fields[0].Expression = "${x}";
       },
       Kind::kConfig,
       "entities.c.fields.v: the field is required, and this build leaves it empty in every row, "
       "so SQLite would refuse the NULL written into its NOT NULL column",
       "drop required, or give the field a generator, values or a type this build fills"},
      {"the same field into a table of the user's own", "sqlite",
       [](recipe::Recipe& r) {
         // Without create_tables the script declares no column, so what a NULL meets is decided by
         // the user's table, and the recipe passes.
         r.Entities[1].Fields[0].Required = true;
         r.Entities[1].Fields[0].Expression = "${x}";
       },
       Kind::kUnknown, "", ""},
      {"table limits", "mysql",
       [](recipe::Recipe& r) {
         // A unique field takes an index, and its size is reckoned at 4 bytes a character: 769 * 4
         // = 3076, just over the 3072 MySQL holds. A max_length of 768 would come to 3072 exactly.
         r.Output.CreateTables = true;
         r.Entities[0].Fields[1].Unique = true;
         r.Entities[0].Fields[1].MaxLength = 769;
         r.Entities[0].Fields[1].HasMaxLength = true;
       },
       Kind::kConfig,
       "entities.p: the column name may take 3076 bytes of an index in MySQL, which holds at "
       "most 3072, 4 bytes for each character",
       "lower max_length of its text fields, or leave create_tables out and create the table "
       "yourself"},
  };
  const TypedValues values;
  for (const Case& c : cases) {
    // Built anew for each case, because change and the switch to CSV at the end of the loop both
    // alter it.
    recipe::Recipe rec = sqlRecipe(
        c.dialect, {entity("p", {"id", "name"}, {"id"}), entity("c", {"v"}, {}, {"p"})});
    c.change(rec);
    const fault::Status s = SQLFits(rec, &values);
    if (c.message.empty()) {
      // The text after the expectation is formed only when it fails, so error() is not asked of a
      // status that is ok.
      EXPECT_TRUE(s.ok()) << c.what << ": " << s.error().Message();
      continue;
    }
    // An ASSERT, not an EXPECT: the lines below take the error out of the status, and there is
    // none to take when it is ok. It ends the whole test, so the cases after a wrongly accepted
    // one do not run.
    ASSERT_FALSE(s.ok()) << c.what;
    EXPECT_EQ(s.error().kind(), c.kind) << c.what;
    EXPECT_EQ(s.error().Message(), c.message) << c.what;
    EXPECT_EQ(fault::InsteadOf(s.error()), c.hint) << c.what;

    // The writer refuses the same before it makes a file.
    MemoryFiles files;
    auto made = NewSQL(files, rec, &values);
    ASSERT_FALSE(made.ok()) << c.what;
    EXPECT_EQ(made.error().Message(), c.message) << c.what;
    EXPECT_TRUE(files.made.empty()) << c.what;

    // Another form is not asked about its dialect or names at all.
    rec.Output.Format = dataset::Form::kCSV;
    // The recipe keeps the change that was just refused and only its form differs, so a pass here
    // comes from the form alone.
    EXPECT_TRUE(SQLFits(rec, &values).ok()) << c.what;
  }
}

// The field is no key and not unique, so the rule is shown to hold for any field with listed
// values, unlike the one for trailing spaces.
TEST(SQLFits, ListedValuesAZeroByteWouldChangeAreRefusedForPostgreSQLAlone) {
  using namespace std::string_literals;
  struct Case {
    const char* dialect;
    // The values with a zero byte carry the s suffix, which takes the length from the literal. A
    // plain literal would be read up to its first zero, and "a\0b" would arrive as "a" and prove
    // nothing.
    std::vector<std::string> listed;
    std::string refusal;  // the whole text; empty: passes
  };
  const std::string where = "entities.t.fields.a.values: the listed value ";
  // The message shows the zero byte as the four characters \x00, so the refusal can be printed and
  // compared as ordinary text. The listed value that only spells a backslash and a 0 has to pass.
  const std::string why = " holds a zero byte, which a text of PostgreSQL cannot hold, so the script would load "
                          "another value in its place than the other forms write";
  const Case cases[] = {
      {"postgresql", {"plain", "a\0b"s}, where + "\"a\\x00b\"" + why},
      {"postgresql", {"\0"s}, where + "\"\\x00\"" + why},
      {"postgresql", {"plain", "\\0 is no zero byte"}, ""},
      // The other databases hold it as the CSV and the JSON do.
      {"mysql", {"a\0b"s}, ""},
      {"sqlserver", {"a\0b"s}, ""},
      {"sqlite", {"a\0b"s}, ""},
  };
  const TypedValues values;
  for (const Case& c : cases) {
    // The value a case is about stands last in its list, behind a harmless one in some, so the
    // refusal must name the right value and not simply the first.
    SCOPED_TRACE(std::string(c.dialect) + " " + c.listed.back());
    recipe::Recipe rec = sqlRecipe(c.dialect, {entity("t", {"a"})});
    rec.Entities[0].Fields[0].Values = c.listed;
    EXPECT_EQ(RefusalText(SQLFits(rec, &values)), c.refusal);
    if (c.refusal.empty()) continue;
    // Asked a second time for the kind and the hint, which are compared apart from the refusal's
    // text.
    const fault::Status s = SQLFits(rec, &values);
    EXPECT_EQ(s.error().kind(), Kind::kConfig);
    EXPECT_EQ(fault::InsteadOf(s.error()), "take the zero byte out of the value, or write the file for another database");
    // The writer refuses it before it makes a file.
    MemoryFiles files;
    EXPECT_FALSE(NewSQL(files, rec, &values).ok());
    EXPECT_TRUE(files.made.empty());
  }
}

// A null value source is refused only together with create_tables, because the types of the
// columns come from it. The refusal is RUNTIME and not CONFIG: the recipe is in order and the
// caller gave too little.
TEST(SQL, NeedsAValueSourceToCreateTables) {
  recipe::Recipe rec = sqlRecipe("sqlite", {entity("t", {"a"})});
  rec.Output.CreateTables = true;
  MemoryFiles files;
  auto made = NewSQL(files, rec, nullptr);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().kind(), Kind::kRuntime);
  EXPECT_EQ(made.error().Message(),
            "the sql form was asked to create tables and given nothing to type their columns from");
  rec.Output.CreateTables = false;
  EXPECT_TRUE(NewSQL(files, rec, nullptr).ok());
}

// The rows of p are numbered 0 and 1. The four rows of c point at 0, 1, -1 and 2: the first two
// get the key's value, written as the same literal as in p's own INSERT, and the last two, which
// name no row of p, get NULL.
TEST(SQL, ValuesNullsAndParentReferences) {
  struct Case {
    std::string dialect;
    std::string want;
  };
  // p rows: "P'1" and "a\nb"; c rows: present and empty values, absent ones, and parents in
  // and out of range.
  const Case cases[] = {
      {"sqlite",
       "BEGIN;\n"
       "INSERT INTO \"p\" (\"id\") VALUES ('P''1');\n"
       "INSERT INTO \"p\" (\"id\") VALUES ('a' || char(10) || 'b');\n"
       "\n"
       "INSERT INTO \"c\" (\"v\", \"w\", \"p\") VALUES ('', NULL, 'P''1');\n"
       "INSERT INTO \"c\" (\"v\", \"w\", \"p\") VALUES ('x', '', 'a' || char(10) || 'b');\n"
       "INSERT INTO \"c\" (\"v\", \"w\", \"p\") VALUES (NULL, 'y', NULL);\n"
       "INSERT INTO \"c\" (\"v\", \"w\", \"p\") VALUES ('z', '', NULL);\n"
       "COMMIT;\n"},
      {"postgresql",
       "SET client_encoding = 'UTF8';\n"
       "BEGIN;\n"
       "INSERT INTO \"p\" (\"id\") VALUES ('P''1');\n"
       "INSERT INTO \"p\" (\"id\") VALUES (E'a\\nb');\n"
       "\n"
       "INSERT INTO \"c\" (\"v\", \"w\", \"p\") VALUES ('', NULL, 'P''1');\n"
       "INSERT INTO \"c\" (\"v\", \"w\", \"p\") VALUES ('x', '', E'a\\nb');\n"
       "INSERT INTO \"c\" (\"v\", \"w\", \"p\") VALUES (NULL, 'y', NULL);\n"
       "INSERT INTO \"c\" (\"v\", \"w\", \"p\") VALUES ('z', '', NULL);\n"
       "COMMIT;\n"},
      {"mysql",
       "SET NAMES utf8mb4;\n"
       "SET SESSION sql_mode = REPLACE(@@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES', '');\n"
       "START TRANSACTION;\n"
       "INSERT INTO `p` (`id`) VALUES ('P''1');\n"
       "INSERT INTO `p` (`id`) VALUES ('a\\nb');\n"
       "\n"
       "INSERT INTO `c` (`v`, `w`, `p`) VALUES ('', NULL, 'P''1');\n"
       "INSERT INTO `c` (`v`, `w`, `p`) VALUES ('x', '', 'a\\nb');\n"
       "INSERT INTO `c` (`v`, `w`, `p`) VALUES (NULL, 'y', NULL);\n"
       "INSERT INTO `c` (`v`, `w`, `p`) VALUES ('z', '', NULL);\n"
       "COMMIT;\n"},
      {"sqlserver",
       "SET NOCOUNT ON;\nGO\n"
       "SET QUOTED_IDENTIFIER ON;\nGO\n"
       "SET XACT_ABORT ON;\nGO\n"
       "BEGIN TRANSACTION;\nGO\n"
       "INSERT INTO [p] ([id]) VALUES (N'P''1');\nGO\n"
       "INSERT INTO [p] ([id]) VALUES (CAST(N'a' AS nvarchar(max)) + NCHAR(10) + N'b');\nGO\n"
       "\n"
       "INSERT INTO [c] ([v], [w], [p]) VALUES (N'', NULL, N'P''1');\nGO\n"
       "INSERT INTO [c] ([v], [w], [p]) VALUES (N'x', N'', CAST(N'a' AS nvarchar(max)) + "
       "NCHAR(10) + N'b');\nGO\n"
       "INSERT INTO [c] ([v], [w], [p]) VALUES (NULL, N'y', NULL);\nGO\n"
       "INSERT INTO [c] ([v], [w], [p]) VALUES (N'z', N'', NULL);\nGO\n"
       "COMMIT TRANSACTION;\nGO\n"},
  };
  for (const Case& c : cases) {
    const recipe::Recipe rec =
        sqlRecipe(c.dialect, {entity("p", {"id"}, {"id"}), entity("c", {"v", "w"}, {}, {"p"})});
    MemoryFiles files;
    // The list after the parent number marks absent values by column. {false, true} turns
    // "ignored" into NULL, so an absent value's text does not reach the script, while the empty
    // text before it stays ''. {true} reaches only v, and w keeps its 'y'. The record with the
    // single value "z" is short by one, and w is written as ''.
    ASSERT_TRUE(writeAll(files, rec,
                         {{table("p", {"id"}), {row({"P'1"}), row({"a\nb"})}},
                          {table("c", {"v", "w"}, "p"),
                           {row({"", "ignored"}, 0, {false, true}), row({"x", ""}, 1),
                            row({"", "y"}, -1, {true}), row({"z"}, 2)}}},
                         nullptr)
                    .ok())
        << c.dialect;
    EXPECT_EQ(files.order, std::vector<std::string>{"dataset.sql"});
    EXPECT_EQ(files.text("dataset.sql"), c.want) << c.dialect;
    // Counted after the writer is destroyed, so a second close from its destructor would show here
    // too.
    EXPECT_EQ(files.made.at("dataset.sql")->closes, 1);
  }
}

// SQL Server cannot be had here: its script is pinned as its rules write it, hostile values,
// filtered index and GO lines included.
TEST(SQL, SqlServerScriptWithTables) {
  recipe::Recipe rec =
      sqlRecipe("sqlserver", {entity("p", {"id", "email"}, {"id"}), entity("c", {"v"}, {}, {"p"})});
  rec.Output.CreateTables = true;
  // Unique but not required, so email may be NULL. A plain unique index of SQL Server takes two
  // NULLs for equal and would admit one such row; the filter WHERE [email] IS NOT NULL in the
  // expected script leaves those rows out of it.
  rec.Entities[0].Fields[1].Unique = true;
  rec.Entities[1].Fields[0].Required = true;
  // The limit becomes the column's length, nvarchar(10). As v is in no key and not unique, its
  // column also goes without the binary collation that id, email and the parent column carry.
  rec.Entities[1].Fields[0].MaxLength = 10;
  rec.Entities[1].Fields[0].HasMaxLength = true;
  const TypedValues values;
  MemoryFiles files;
  // Each value tries one rule. sqlcmd would read $( as a variable, so the $ before a bracket
  // becomes NCHAR(36): "$$(" is split after its first $. Zero, carriage return and 0x1A become
  // NCHAR calls as well, and the length 5 keeps the text from ending at its zero. The two broken
  // bytes become one replacement character. GO needs no change inside a literal, since it does not
  // stand alone on a line.
  ASSERT_TRUE(writeAll(files, rec,
                       {{table("p", {"id", "email"}),
                         {row({"P'1", "a@b"}), row({"$(x)", ""}, -1, {false, true}),
                          row({std::string("x\0y\r\x1a", 5), "GO"})}},
                        {table("c", {"v"}, "p"),
                         {row({"ok"}, 0), row({"$$("}, 1), row({"\xff\xfe|"}, -1)}}},
                       &values)
                  .ok());
  // A value put together from pieces starts with a CAST to nvarchar(max), because joining shorter
  // nvarchar texts would cut the result at 4000 characters. The tables are created inside the
  // transaction here, each just before its own rows.
  EXPECT_EQ(files.text("dataset.sql"),
            "SET NOCOUNT ON;\nGO\n"
            "SET QUOTED_IDENTIFIER ON;\nGO\n"
            "SET XACT_ABORT ON;\nGO\n"
            "BEGIN TRANSACTION;\nGO\n"
            "CREATE TABLE [p] (\n"
            "  [id] nvarchar(255) COLLATE Latin1_General_100_BIN2 NOT NULL,\n"
            "  [email] nvarchar(255) COLLATE Latin1_General_100_BIN2,\n"
            "  PRIMARY KEY ([id])\n"
            ");\nGO\n"
            "CREATE UNIQUE INDEX [unique_2] ON [p] ([email]) WHERE [email] IS NOT NULL;\nGO\n"
            "INSERT INTO [p] ([id], [email]) VALUES (N'P''1', N'a@b');\nGO\n"
            "INSERT INTO [p] ([id], [email]) VALUES (CAST(N'' AS nvarchar(max)) + NCHAR(36) + "
            "N'(x)', NULL);\nGO\n"
            "INSERT INTO [p] ([id], [email]) VALUES (CAST(N'x' AS nvarchar(max)) + NCHAR(0) + "
            "N'y' + NCHAR(13) + NCHAR(26), N'GO');\nGO\n"
            "\n"
            "CREATE TABLE [c] (\n"
            "  [v] nvarchar(10) NOT NULL,\n"
            "  [p] nvarchar(255) COLLATE Latin1_General_100_BIN2 NOT NULL,\n"
            "  FOREIGN KEY ([p]) REFERENCES [p] ([id])\n"
            ");\nGO\n"
            "INSERT INTO [c] ([v], [p]) VALUES (N'ok', N'P''1');\nGO\n"
            "INSERT INTO [c] ([v], [p]) VALUES (CAST(N'$' AS nvarchar(max)) + NCHAR(36) + N'(', "
            "CAST(N'' AS nvarchar(max)) + NCHAR(36) + N'(x)');\nGO\n"
            "INSERT INTO [c] ([v], [p]) VALUES (N'\xef\xbf\xbd|', NULL);\nGO\n"
            "COMMIT TRANSACTION;\nGO\n");
}

// A blank line follows a section that wrote something once the next table begins. So one stands
// between a and c, b adds no second, and the one after c is there although d writes nothing before
// the COMMIT.
TEST(SQL, SectionsOfTheSharedScript) {
  // The second table has no rows and no CREATE TABLE, so it leaves no line of its own.
  const recipe::Recipe rec = sqlRecipe(
      "sqlite", {entity("a", {"x"}), entity("b", {"x"}), entity("c", {"x"}), entity("d", {"x"})});
  MemoryFiles files;
  ASSERT_TRUE(writeAll(files, rec,
                       {{table("a", {"x"}), {row({"1"})}},
                        {table("b", {"x"}), {}},
                        {table("c", {"x"}), {row({"2"}), row({"3"})}},
                        {table("d", {"x"}), {}}},
                       nullptr)
                  .ok());
  EXPECT_EQ(files.text("dataset.sql"),
            "BEGIN;\n"
            "INSERT INTO \"a\" (\"x\") VALUES ('1');\n"
            "\n"
            "INSERT INTO \"c\" (\"x\") VALUES ('2');\n"
            "INSERT INTO \"c\" (\"x\") VALUES ('3');\n"
            "\n"
            "COMMIT;\n");
}

// With a file per table each file is a script of its own, with its own settings and transaction,
// and a table without rows still gets one. The shared file is likewise made when the dataset has
// no table at all, so a load finds a valid script that changes nothing.
TEST(SQL, OneFilePerTableAndAnEmptyDataset) {
  recipe::Recipe rec = sqlRecipe("sqlserver", {entity("a", {"x"}), entity("b", {"x"})});
  rec.Output.FilePerEntity = true;
  MemoryFiles files;
  ASSERT_TRUE(writeAll(files, rec, {{table("a", {"x"}), {row({"1"})}}, {table("b", {"x"}), {}}},
                       nullptr)
                  .ok());
  const std::string opening =
      "SET NOCOUNT ON;\nGO\nSET QUOTED_IDENTIFIER ON;\nGO\nSET XACT_ABORT ON;\nGO\n"
      "BEGIN TRANSACTION;\nGO\n";
  const std::string closing = "COMMIT TRANSACTION;\nGO\n";
  EXPECT_EQ(files.order, (std::vector<std::string>{"a.sql", "b.sql"}));
  EXPECT_EQ(files.text("a.sql"), opening + "INSERT INTO [a] ([x]) VALUES (N'1');\nGO\n" + closing);
  EXPECT_EQ(files.text("b.sql"), opening + closing);
  for (const auto& [name, file] : files.made) EXPECT_EQ(file->closes, 1) << name;

  // The recipe may be changed here because writeAll has returned and no writer refers to it any
  // longer.
  rec.Output.FilePerEntity = false;
  MemoryFiles none;
  ASSERT_TRUE(writeAll(none, rec, {}, nullptr).ok());
  EXPECT_EQ(none.text("dataset.sql"), opening + closing);
}

// MySQL and MariaDB commit at every CREATE TABLE, and the rows after one would no longer be in
// the transaction: every table of a script is created before it begins, in the order of the
// plan (a child listed before its parent comes after it).
TEST(SQL, MysqlCreatesEveryTableBeforeItsTransaction) {
  // c is listed first although its foreign key needs p to exist. The expected order is p, e, c:
  // the parent ahead of its child, whatever the recipe's order.
  recipe::Recipe rec =
      sqlRecipe("mysql", {entity("c", {"v"}, {}, {"p"}), entity("p", {"id"}, {"id"}), entity("e", {"x"})});
  rec.Output.CreateTables = true;
  const TypedValues values;
  // The literals write a line break as \n, which MySQL reads as one only while backslash escapes
  // are on. The second statement takes the mode that turns them off out of the session, or the
  // text would load as a backslash and an n.
  const std::string opening =
      "SET NAMES utf8mb4;\n"
      "SET SESSION sql_mode = REPLACE(@@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES', '');\n";
  // A key column cannot be longtext, as MySQL does not index one without a prefix length, so it
  // gets varchar(255). The binary collation compares keys by their code points, so "a" and "A"
  // stay two keys.
  const std::string createP =
      "CREATE TABLE `p` (\n"
      "  `id` varchar(255) COLLATE utf8mb4_bin NOT NULL,\n"
      "  PRIMARY KEY (`id`)\n"
      ") DEFAULT CHARSET=utf8mb4;\n";
  const std::string createE =
      "CREATE TABLE `e` (\n"
      "  `x` longtext\n"
      ") DEFAULT CHARSET=utf8mb4;\n";
  // The parent column repeats the type and collation of p's key, as a foreign key between text
  // columns needs matching ones. v is in no index and stays longtext.
  const std::string createC =
      "CREATE TABLE `c` (\n"
      "  `v` longtext,\n"
      "  `p` varchar(255) COLLATE utf8mb4_bin NOT NULL,\n"
      "  FOREIGN KEY (`p`) REFERENCES `p` (`id`)\n"
      ") DEFAULT CHARSET=utf8mb4;\n";
  // e has no rows, yet its CREATE TABLE must appear, and it must add no blank line between the
  // rows of p and those of c.
  const std::vector<planned> tables = {{table("p", {"id"}), {row({"1"})}},
                                       {table("e", {"x"}), {}},
                                       {table("c", {"v"}, "p"), {row({"a"}, 0)}}};
  MemoryFiles shared;
  ASSERT_TRUE(writeAll(shared, rec, tables, &values).ok());
  EXPECT_EQ(shared.text("dataset.sql"),
            opening + createP + "\n" + createE + "\n" + createC + "\n" +
                "START TRANSACTION;\n"
                "INSERT INTO `p` (`id`) VALUES ('1');\n"
                "\n"
                "INSERT INTO `c` (`v`, `p`) VALUES ('a', '1');\n"
                "COMMIT;\n");

  rec.Output.FilePerEntity = true;
  MemoryFiles each;
  ASSERT_TRUE(writeAll(each, rec, tables, &values).ok());
  // Each file creates only the table it fills; neither e nor c shows up in the script of p.
  EXPECT_EQ(each.text("p.sql"), opening + createP + "\nSTART TRANSACTION;\n"
                                "INSERT INTO `p` (`id`) VALUES ('1');\nCOMMIT;\n");
  EXPECT_EQ(each.text("e.sql"), opening + createE + "\nSTART TRANSACTION;\nCOMMIT;\n");

  // Every other database takes CREATE TABLE inside the transaction, which undoes it too.
  rec.Output.Dialect = dataset::Dialect::kPostgreSQL;
  // Only p is handed to the writer, while the recipe still lists c and e. Their CREATE TABLE is
  // absent from the expected script: outside MySQL a table is created when it is begun, not ahead
  // for the whole recipe.
  rec.Output.FilePerEntity = false;
  MemoryFiles postgres;
  ASSERT_TRUE(writeAll(postgres, rec, {tables[0]}, &values).ok());
  EXPECT_EQ(postgres.text("dataset.sql"),
            "SET client_encoding = 'UTF8';\n"
            "BEGIN;\n"
            "CREATE TABLE \"p\" (\n"
            "  \"id\" text NOT NULL,\n"
            "  PRIMARY KEY (\"id\")\n"
            ");\n"
            "INSERT INTO \"p\" (\"id\") VALUES ('1');\n"
            "COMMIT;\n");
}

TEST(SQL, RefusalsAndFailedWrites) {
  MemoryFiles files;
  const recipe::Recipe rec = sqlRecipe("sqlite", {entity("t", {"a"})});
  auto made = NewSQL(files, rec, nullptr);
  ASSERT_TRUE(made.ok());
  // The table u is not in the recipe, so there is no entity to write it from. Finish then gives
  // the same refusal back, so a caller that looks only at the last status still learns of it.
  const fault::Status unknown = (*made)->Begin(table("u", {"a"}));
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().kind(), Kind::kRuntime);
  EXPECT_EQ(unknown.error().Message(), "no entity called u");
  EXPECT_EQ((*made)->Finish().error().Message(), "no entity called u");

  // Four runs: the shared file and a file per table, each failing once while bytes are written and
  // once at the close. All must end in the same IO error, whichever call closes the file.
  for (const bool perTable : {false, true}) {
    for (const bool atClose : {false, true}) {
      recipe::Recipe r = rec;
      r.Output.FilePerEntity = perTable;
      MemoryFiles failing;
      failing.refuseBeyond = atClose ? std::string::npos : 100;
      failing.refuseClose = atClose;
      std::vector<dataset::Record> rows;
      // Each INSERT takes at least 36 bytes, so the rows come to more than 36,000 and run far past
      // the limit of 100.
      for (int i = 0; i < 1000; ++i) rows.push_back(row({std::to_string(i)}));
      const fault::Status s = writeAll(failing, r, {{table("t", {"a"}), rows}}, nullptr);
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(s.error().kind(), Kind::kIO);
      EXPECT_EQ(s.error().Message(), "cannot write the dataset");
    }
  }
}

// Child rows name their parent by its key value, so two rows of p with the key "same" could not be
// told apart. No table c is handed over: the rows of p are enough for the refusal.
TEST(SQL, TwoParentRowsWithOneKeyAreRefused) {
  const recipe::Recipe rec =
      sqlRecipe("sqlite", {entity("p", {"id"}, {"id"}), entity("c", {"v"}, {}, {"p"})});
  MemoryFiles files;
  const fault::Status s =
      writeAll(files, rec, {{table("p", {"id"}), {row({"same"}), row({"same"})}}}, nullptr);
  ASSERT_FALSE(s.ok());
  // Looks for the collision error inside the status and not for its text, so the message may be
  // reworded without breaking the test.
  EXPECT_TRUE(fault::Carries(s.error(), kErrKeyCollision));
}

}  // namespace
}  // namespace rvane::format
