/*
 * Pins down how the fields of a recipe become SQL types, CREATE TABLE statements and refusals for
 * PostgreSQL, MySQL, SQL Server and SQLite. The tests start from a column or table shape, built by
 * hand with small helpers or taken from the recipe in Tables through ShapeOfTable, and compare the
 * resulting text, flags or byte counts exactly. ShapedValues replaces the real generators, so the
 * shape of a field depends on its generator name alone. Many limits are tested in pairs, the last
 * size that fits and the first that does not, so a change in a limit or in the byte arithmetic
 * shows up here.
 */
#include "adapter/format/typing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "adapter/format/typed_values_test.h"
#include "app/generate/fake_values.h"
#include "testkit/refusal.h"

namespace rvane::format {
namespace {

using generate::Shape;
using generate::ShapeKind;

// A value source whose shapes are set per generator; every other question goes to the fake.
class ShapedValues final : public testing::ShapingValues {
 public:
  // A second call for the same generator replaces its shape. Returning the object lets calls be
  // chained, as the Tables constructor does.
  ShapedValues& Gives(std::string generator, Shape shape) {
    shapes_[std::move(generator)] = shape;
    return *this;
  }
  // A generator without an entry yields a default Shape, and the tests below count on that being
  // text: the field code in Tables has no generator, and PostgreSQL is expected to type it text.
  Shape ShapeOf(const generate::ValueSpec& r) const override {
    auto found = shapes_.find(r.Generator);
    return found == shapes_.end() ? Shape{} : found->second;
  }

 private:
  std::map<std::string, Shape, std::less<>> shapes_;
};

// The name has to be one that ParseDialect knows, since value() is taken without looking for a
// failure.
Dialect dialectNamed(std::string_view name) {
  return DialectOf(dataset::ParseDialect(name).value());
}

// The key, unique and notNull flags keep their defaults here; a test that needs them sets them
// afterwards, by hand or through keyed. A text length counts as a maximum only when limited is
// set: length 0 with limited becomes varchar(1), and without it the column becomes text.
SqlColumn column(std::string name, Shape shape, std::int64_t length = 0, bool limited = false) {
  SqlColumn c;
  c.name = std::move(name);
  c.shape = shape;
  c.length = length;
  c.limited = limited;
  return c;
}

constexpr Shape kText{ShapeKind::kText, 0, 0};
constexpr Shape kUuid{ShapeKind::kUuid, 0, 0};
constexpr Shape kDate{ShapeKind::kDate, 0, 0};
Shape integer(std::int64_t digits) { return {ShapeKind::kInteger, digits, 0}; }
// The digits are those before the decimal point and the places those after it, so decimal(8, 2) is
// typed numeric(10,2).
Shape decimal(std::int64_t digits, std::int64_t places) {
  return {ShapeKind::kDecimal, digits, places};
}

// The rows sit on both sides of the points where a type changes. Any 9 digits fit a 32-bit integer
// and any 18 a 64-bit one, but not any 10 or 19. MySQL text is measured at 4 bytes for each
// character: 16384 characters are 65536 bytes, one past 65535, and 4194304 are 16777216, one past
// what a mediumtext holds. PostgreSQL's varchar ends at 10485760 characters and SQL Server's sized
// nvarchar at 4000.
TEST(TypingTest, TypesEachShapeForEachDatabase) {
  struct Case {
    SqlColumn column;
    bool key;
    std::string postgres, mysql, sqlServer, sqlite;
  };
  // A length or digit count of zero is raised to 1, as in varchar(1) and numeric(1,0). The last
  // two rows differ only in the key flag: MySQL cannot index a whole longtext, nor SQL Server an
  // nvarchar(max), so an unlimited text in a key is typed with 255 characters there.
  const std::vector<Case> cases = {
      {column("d", kDate), false, "date", "date", "date", "date"},
      {column("u", kUuid), false, "uuid", "varchar(36)", "uniqueidentifier", "varchar(36)"},
      {column("u", kUuid, 40, true), false, "uuid", "varchar(40)", "uniqueidentifier",
       "varchar(40)"},
      {column("n", decimal(0, 0)), false, "numeric(1,0)", "decimal(1,0)", "decimal(1,0)",
       "decimal(1,0)"},
      {column("n", decimal(8, 2)), false, "numeric(10,2)", "decimal(10,2)", "decimal(10,2)",
       "decimal(10,2)"},
      {column("i", integer(9)), false, "integer", "int", "int", "integer"},
      {column("i", integer(10)), false, "bigint", "bigint", "bigint", "integer"},
      {column("i", integer(18)), false, "bigint", "bigint", "bigint", "integer"},
      {column("i", integer(19)), false, "numeric(19,0)", "decimal(19,0)", "decimal(19,0)",
       "integer"},
      {column("t", kText, 0, true), false, "varchar(1)", "varchar(1)", "nvarchar(1)",
       "varchar(1)"},
      {column("t", kText, 4000, true), false, "varchar(4000)", "varchar(4000)", "nvarchar(4000)",
       "varchar(4000)"},
      {column("t", kText, 4001, true), false, "varchar(4001)", "varchar(4001)", "nvarchar(max)",
       "varchar(4001)"},
      {column("t", kText, 16384, true), false, "varchar(16384)", "mediumtext", "nvarchar(max)",
       "varchar(16384)"},
      {column("t", kText, 4194303, true), false, "varchar(4194303)", "mediumtext",
       "nvarchar(max)", "varchar(4194303)"},
      {column("t", kText, 4194304, true), false, "varchar(4194304)", "longtext", "nvarchar(max)",
       "varchar(4194304)"},
      {column("t", kText, 10485761, true), false, "text", "longtext", "nvarchar(max)",
       "varchar(10485761)"},
      {column("t", kText), true, "text", "varchar(255)", "nvarchar(255)", "text"},
      {column("t", kText), false, "text", "longtext", "nvarchar(max)", "text"},
  };
  // Taken by value, because the key flag is written into the column before it is typed.
  for (Case c : cases) {
    c.column.key = c.key;
    const std::string at = c.column.name + " " + c.postgres;
    EXPECT_EQ(PostgresType(c.column), c.postgres) << at;
    EXPECT_EQ(MysqlType(c.column), c.mysql) << at;
    EXPECT_EQ(SqlServerType(c.column), c.sqlServer) << at;
    EXPECT_EQ(SqliteType(c.column), c.sqlite) << at;
    // The typeOf hook of the dialect has to agree with MysqlType called directly.
    EXPECT_EQ(dialectNamed("mysql").table.typeOf(c.column), c.mysql) << at;
  }
}

// A plain number is an optional minus, then digits, then optionally a point with digits on both
// sides of it. A bound written in another way is left out of the table shape, as the fields line
// and price of Tables show.
TEST(TypingTest, PlainNumbers) {
  struct Case {
    std::string text;
    bool plain;
  };
  const std::vector<Case> cases = {
      {"0", true},    {"-0.5", true}, {"12.50", true}, {"-7", true}, {"", false},
      {"+1", false},  {"1e3", false}, {" 1", false},   {"1 ", false}, {".5", false},
      {"5.", false},  {"-", false},   {"1.2.3", false}, {"--1", false}, {"1,5", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainNumber(c.text), c.plain) << '"' << c.text << '"';
}

// A recipe of a parent with a one-field key and a child with every kind of column.
struct Tables {
  recipe::Recipe rec;
  ShapedValues values;

  // The bounds +1 on line and 1e3 on price are not plain numbers, so they drop out of the shape,
  // while 99 and -0.5 stay. The apostrophe in one value of state brings the escaping of SQL
  // strings into the expected statements.
  Tables() {
    values.Gives("uuid", kUuid).Gives("int", integer(4)).Gives("money", decimal(5, 2));
    recipe::Entity customer;
    customer.Name = "customer";
    customer.PrimaryKey = {"id"};
    recipe::Field id{.Name = "id", .Generator = "uuid"};
    // The customer column of the child takes its type from this field but not its list, which the
    // first ShapeOfTable test checks.
    id.Values = std::vector<std::string>{"a"};  // a CHECK of the parent's own
    customer.Fields = {id, recipe::Field{.Name = "name", .Required = true}};

    recipe::Entity order;
    order.Name = "order";
    order.PrimaryKey = {"code", "line"};
    recipe::Field code{.Name = "code", .Unique = true};
    recipe::Field line{.Name = "line", .Generator = "int", .MinValue = "+1", .MaxValue = "99"};
    recipe::Field price{.Name = "price", .Generator = "money", .MinValue = "-0.5",
                        .MaxValue = "1e3"};
    // Unique, yet neither required nor in the primary key, so this is the one unique column that
    // may hold NULL. SQL Server needs a different statement for it.
    recipe::Field state{.Name = "state", .Unique = true, .MaxLength = 10, .HasMaxLength = true};
    state.Values = std::vector<std::string>{"new", "it's"};
    recipe::Field note{.Name = "note", .Unique = true, .Required = true};
    order.Fields = {code, line, price, state, note};
    order.Parents = {recipe::Parent{.Entity = "customer", .Min = 1, .Max = 2}};
    rec.Entities = {customer, order};
  }
  // Every field name is passed, so the columns follow the field order of the recipe. The entity
  // has to exist, since the pointer is dereferenced unchecked.
  SqlTableShape shape(std::string_view entity) const {
    const recipe::Entity& e = *rec.Entity(entity);
    return ShapeOfTable(rec, e, e.FieldNames(), values);
  }
};

// The key flag covers more than the primary key: state and note are marked for being unique, and
// customer for being the foreign key. The primary key makes code and line NOT NULL, while note is
// NOT NULL because it is required.
TEST(TypingTest, ShapeOfTableMarksKeysAndAddsTheParentColumn) {
  const Tables t;
  const SqlTableShape s = t.shape("order");
  EXPECT_EQ(s.primary, (std::vector<std::string>{"code", "line"}));
  EXPECT_EQ(s.parent, "customer");
  EXPECT_EQ(s.parentEntity, "customer");
  EXPECT_EQ(s.parentKey, "id");
  // Five fields and the parent column. The ASSERT also guards the indexing in the loop below.
  ASSERT_EQ(s.columns.size(), 6u);
  struct Want {
    std::string name;
    bool notNull, key, unique;
    std::string smallest, largest;
  };
  const std::vector<Want> want = {
      {"code", true, true, true, "", ""},  // unique inside a key of two fields keeps its own
      {"line", true, true, false, "", "99"},
      {"price", false, false, false, "-0.5", ""},
      {"state", false, true, true, "", ""},
      {"note", true, true, true, "", ""},
      {"customer", true, true, false, "", ""},
  };
  for (std::size_t i = 0; i < want.size(); ++i) {
    const SqlColumn& c = s.columns[i];
    EXPECT_EQ(c.name, want[i].name);
    EXPECT_EQ(c.notNull, want[i].notNull) << c.name;
    EXPECT_EQ(c.key, want[i].key) << c.name;
    EXPECT_EQ(c.unique, want[i].unique) << c.name;
    EXPECT_EQ(c.smallest, want[i].smallest) << c.name;
    EXPECT_EQ(c.largest, want[i].largest) << c.name;
  }
  EXPECT_EQ(s.columns.back().shape, kUuid);  // typed like the parent's key
  // The list on the parent's id belongs to the parent's table; the foreign key already holds the
  // child to values found there.
  EXPECT_TRUE(s.columns.back().values.empty());
  EXPECT_FALSE(s.columns.back().checked());
}

// A single column cannot refer to a key of two, so no parent column is added and parent and
// parentKey stay empty, though parentEntity still names the customer. Names the entity does not
// have are dropped, and the rest keep the order in which they were asked for, note before code.
TEST(TypingTest, ShapeOfTableSkipsUnknownNamesAndParentsWithoutOneKey) {
  Tables t;
  t.rec.Entity("customer")->PrimaryKey = {"id", "name"};
  const recipe::Entity& order = *t.rec.Entity("order");
  const SqlTableShape s = ShapeOfTable(t.rec, order, {"note", "nothing", "code"}, t.values);
  ASSERT_EQ(s.columns.size(), 2u);
  EXPECT_EQ(s.columns[0].name, "note");
  EXPECT_EQ(s.columns[1].name, "code");
  EXPECT_EQ(s.parentEntity, "customer");
  EXPECT_EQ(s.parent, "");
  EXPECT_EQ(s.parentKey, "");
}

// The primary key already makes a lone key field unique, so a UNIQUE beside it would only repeat
// the rule. In a key of two fields only the pair is unique, which is why code in the order table
// keeps its flag.
TEST(TypingTest, OnlyKeyFieldThatIsUniqueGetsNoConstraintOfItsOwn) {
  Tables t;
  t.rec.Entity("customer")->Fields[0].Unique = true;
  const SqlTableShape s = t.shape("customer");
  EXPECT_TRUE(s.columns[0].key);
  EXPECT_FALSE(s.columns[0].unique);
  EXPECT_TRUE(s.columns[0].notNull);
  EXPECT_EQ(s.parent, "");
  EXPECT_EQ(s.parentEntity, "");
}

// The parts come in a fixed order: columns, primary key, unique constraints, foreign key, checks.
// The price has 7 digits, 5 before the point and 2 after. An apostrophe inside a value is doubled.
// MySQL and SQL Server text columns carry a binary collation, so values that differ only in case
// stay distinct in keys and checks.
TEST(TypingTest, CreateWritesTheWholeStatementForEachDatabase) {
  const Tables t;
  const SqlTableShape s = t.shape("order");
  struct Case {
    std::string dialect;
    std::string text;
  };
  // SQL Server treats two NULLs as duplicates under a UNIQUE constraint, so the nullable state is
  // left out of the table body and gets a filtered index instead. The 4 in unique_4 matches the
  // place of state among the columns, counted from 1. GO ends the batch that creates the table
  // before the index is made.
  const std::vector<Case> cases = {
      {"postgresql",
       "CREATE TABLE \"order\" (\n"
       "  \"code\" text NOT NULL,\n"
       "  \"line\" integer NOT NULL,\n"
       "  \"price\" numeric(7,2),\n"
       "  \"state\" varchar(10),\n"
       "  \"note\" text NOT NULL,\n"
       "  \"customer\" uuid NOT NULL,\n"
       "  PRIMARY KEY (\"code\", \"line\"),\n"
       "  UNIQUE (\"code\"),\n"
       "  UNIQUE (\"state\"),\n"
       "  UNIQUE (\"note\"),\n"
       "  FOREIGN KEY (\"customer\") REFERENCES \"customer\" (\"id\"),\n"
       "  CHECK (\"line\" <= 99),\n"
       "  CHECK (\"price\" >= -0.5),\n"
       "  CHECK (\"state\" IN ('new', 'it''s'))\n"
       ");\n"},
      {"mysql",
       "CREATE TABLE `order` (\n"
       "  `code` varchar(255) COLLATE utf8mb4_bin NOT NULL,\n"
       "  `line` int NOT NULL,\n"
       "  `price` decimal(7,2),\n"
       "  `state` varchar(10) COLLATE utf8mb4_bin,\n"
       "  `note` varchar(255) COLLATE utf8mb4_bin NOT NULL,\n"
       "  `customer` varchar(36) COLLATE utf8mb4_bin NOT NULL,\n"
       "  PRIMARY KEY (`code`, `line`),\n"
       "  UNIQUE (`code`),\n"
       "  UNIQUE (`state`),\n"
       "  UNIQUE (`note`),\n"
       "  FOREIGN KEY (`customer`) REFERENCES `customer` (`id`),\n"
       "  CHECK (`line` <= 99),\n"
       "  CHECK (`price` >= -0.5),\n"
       "  CHECK (`state` IN ('new', 'it''s'))\n"
       ") DEFAULT CHARSET=utf8mb4;\n"},
      {"sqlserver",
       "CREATE TABLE [order] (\n"
       "  [code] nvarchar(255) COLLATE Latin1_General_100_BIN2 NOT NULL,\n"
       "  [line] int NOT NULL,\n"
       "  [price] decimal(7,2),\n"
       "  [state] nvarchar(10) COLLATE Latin1_General_100_BIN2,\n"
       "  [note] nvarchar(255) COLLATE Latin1_General_100_BIN2 NOT NULL,\n"
       "  [customer] uniqueidentifier NOT NULL,\n"
       "  PRIMARY KEY ([code], [line]),\n"
       "  UNIQUE ([code]),\n"
       "  UNIQUE ([note]),\n"
       "  FOREIGN KEY ([customer]) REFERENCES [customer] ([id]),\n"
       "  CHECK ([line] <= 99),\n"
       "  CHECK ([price] >= -0.5),\n"
       "  CHECK ([state] IN (N'new', N'it''s'))\n"
       ");\n"
       "GO\n"
       "CREATE UNIQUE INDEX [unique_4] ON [order] ([state]) WHERE [state] IS NOT NULL;\n"
       "GO\n"},
      {"sqlite",
       "CREATE TABLE \"order\" (\n"
       "  \"code\" text NOT NULL,\n"
       "  \"line\" integer NOT NULL,\n"
       "  \"price\" decimal(7,2),\n"
       "  \"state\" varchar(10),\n"
       "  \"note\" text NOT NULL,\n"
       "  \"customer\" varchar(36) NOT NULL,\n"
       "  PRIMARY KEY (\"code\", \"line\"),\n"
       "  UNIQUE (\"code\"),\n"
       "  UNIQUE (\"state\"),\n"
       "  UNIQUE (\"note\"),\n"
       "  FOREIGN KEY (\"customer\") REFERENCES \"customer\" (\"id\"),\n"
       "  CHECK (\"line\" <= 99),\n"
       "  CHECK (\"price\" >= -0.5),\n"
       "  CHECK (\"state\" IN ('new', 'it''s'))\n"
       ");\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Create(s, dialectNamed(c.dialect)), c.text) << c.dialect;
}

// With no constraint to follow, the last column takes no comma, and the SQL Server text still ends
// with GO.
TEST(TypingTest, CreateOfATableWithoutKeysOrChecks) {
  SqlTableShape s;
  s.entity = "log";
  s.columns = {column("at", kDate)};
  EXPECT_EQ(Create(s, dialectNamed("sqlserver")), "CREATE TABLE [log] (\n  [at] date\n);\nGO\n");
  EXPECT_TRUE(Checks(s, dialectNamed("sqlserver")).empty());
}

// One column yields one CHECK, its lower bound, upper bound and list joined by AND in that order.
// Listed values are written as quoted strings even for an integer column, and a column without
// conditions, such as free, adds no entry.
TEST(TypingTest, ChecksJoinConditionsInOrder) {
  SqlTableShape s;
  s.entity = "t";
  SqlColumn c = column("n", integer(3));
  c.smallest = "-1";
  c.largest = "5";
  c.values = {"1", "2"};
  s.columns = {column("free", integer(3)), c};
  EXPECT_EQ(Checks(s, dialectNamed("sqlserver")),
            (std::vector<std::string>{"CHECK ([n] >= -1 AND [n] <= 5 AND [n] IN (N'1', N'2'))"}));
}

// Both fields carry the same bounds, but only the one whose generator gives a numeric shape keeps
// them.
TEST(TypingTest, BoundsOnlyForNumericColumns) {
  ShapedValues values;
  values.Gives("int", integer(3));
  const recipe::Field text{.Name = "t", .MinValue = "1", .MaxValue = "2"};
  const recipe::Field number{.Name = "n", .Generator = "int", .MinValue = "1", .MaxValue = "2"};
  EXPECT_FALSE(ColumnOf(text, values).checked());
  EXPECT_EQ(ColumnOf(number, values).smallest, "1");
  EXPECT_EQ(ColumnOf(number, values).largest, "2");
}

// Sets no primary key and no parent, so a refusal can only come from the column itself or from the
// length of the entity name.
SqlTableShape oneColumn(SqlColumn c, std::string entity = "t") {
  SqlTableShape s;
  s.entity = std::move(entity);
  s.columns = {std::move(c)};
  return s;
}

// Marks the column as part of a key but does not enter it in the primary list of the table; a test
// about the primary key has to fill that as well.
SqlColumn keyed(SqlColumn c, bool unique, bool notNull = true) {
  c.key = true;
  c.unique = unique;
  c.notNull = notNull;
  return c;
}

// The row figure of a varchar includes its length prefix and the index figure does not: 63
// characters are 252 bytes and 1 for the length, while 64 are 256 and need 2, since one byte
// counts only to 255. A mediumtext or longtext takes 12 bytes of the row whatever its length,
// because its content is counted apart from the row, but its index figure still follows the
// length: 16384 * 4 = 65536.
TEST(TypingTest, MysqlBytesOfEachColumn) {
  struct Case {
    SqlColumn column;
    std::int64_t row, index;
  };
  // The key flag changes the result: the unlimited text costs 12 bytes as a longtext and 255 * 4 +
  // 2 = 1022 once it is keyed and typed varchar(255). A uuid is a varchar(36) here, 36 * 4 = 144
  // bytes and 1 for the length, unless a limit replaces the 36.
  const std::vector<Case> cases = {
      {column("d", kDate), 3, 3},
      {column("i", integer(9)), 4, 4},
      {column("i", integer(18)), 8, 8},
      {column("i", integer(19)), 9, 9},     // 4 for 9 digits twice, 1 for the last
      {column("n", decimal(10, 2)), 6, 6},  // 4 + 1 and 1
      {column("n", decimal(0, 17)), 8, 8},  // 4 + 4
      {column("t", kText, 63, true), 253, 252},
      {column("t", kText, 64, true), 258, 256},
      {column("t", kText, 16384, true), 12, 65536},
      {column("t", kText), 12, 4},
      {keyed(column("t", kText), false), 1022, 1020},
      {column("u", kUuid), 145, 144},
      {column("u", kUuid, 10, true), 41, 40},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MysqlBytes(c.column), c.row) << c.column.name << " " << MysqlType(c.column);
    EXPECT_EQ(MysqlKeyBytes(c.column), c.index) << c.column.name << " " << MysqlType(c.column);
  }
}

TEST(TypingTest, EachDatabaseRefusesWhatItCannotHold) {
  // A foreign key adds the 7 bytes of _ibfk_1 to the entity name. 60 + 7 = 67 is over MySQL's 64,
  // 57 + 7 = 64 is refused on account of MariaDB, and 56 + 7 = 63 is taken.
  const std::string name60(60, 'e');
  SqlTableShape withParent = oneColumn(column("a", integer(3)), name60);
  withParent.parent = "p";
  withParent.parentEntity = "p";
  withParent.parentKey = "id";
  SqlTableShape checked = oneColumn(column("a", integer(3)), std::string(58, 'e'));
  checked.columns[0].largest = "9";  // "_chk_1" makes 64 bytes: still taken
  SqlTableShape at64 = withParent;
  at64.entity = std::string(57, 'e');  // "_ibfk_1" makes 64 bytes, which MariaDB refuses
  SqlTableShape at63 = withParent;
  at63.entity = std::string(56, 'e');

  // Each column alone takes 400 * 4 = 1600 bytes, which MySQL would index, so it is the sum of
  // 3200 that is refused. PostgreSQL adds a length to each text and a header to the entry: 8 + 2 *
  // (4 + 1600) = 3216.
  SqlTableShape wideKey;
  wideKey.entity = "k";
  wideKey.primary = {"a", "b"};
  wideKey.columns = {keyed(column("a", kText, 400, true), false),
                     keyed(column("b", kText, 400, true), false)};
  // Each column takes 3300 * 4 + 2 = 13202 bytes, five take 66010, and their NULL flags add one
  // more byte: the 66011 of the message.
  SqlTableShape wideRow;
  wideRow.entity = "r";
  for (int i = 0; i < 5; ++i) {
    wideRow.columns.push_back(column("c" + std::to_string(i), kText, 3300, true));
  }
  // A text key without max_length, typed varchar(255) or nvarchar(255), and values for it.
  const auto listedKey = [](std::vector<std::string> values) {
    SqlColumn c = keyed(column("code", kText), false);
    c.values = std::move(values);
    SqlTableShape s = oneColumn(c);
    s.primary = {"code"};
    return s;
  };
  // One character that takes 4 bytes in UTF-8 and 2 code units in UTF-16. So 128 of them are 128
  // characters to MySQL but 256 units to SQL Server, one more than nvarchar(255) holds.
  const std::string emoji = "\xf0\x9f\x98\x80";
  std::string emoji127, emoji128;
  for (int i = 0; i < 127; ++i) emoji127 += emoji;
  emoji128 = emoji127 + emoji;
  // These 255 characters take 510 bytes, and both MySQL and SQL Server accept them, so the 255 is
  // not measured in UTF-8 bytes.
  std::string polish255;
  for (int i = 0; i < 255; ++i) polish255 += "\xc5\x82";
  // A unique text column of PostgreSQL, limited or listed.
  const auto uniqueText = [](std::int64_t length, std::string unit = "characters") {
    // The unit says what the length counts. A character costs 4 bytes of the entry: 673 * 4 + 12 =
    // 2704 fits, while 674 * 4 + 12 = 2708 is rounded up to 2712. With the unit bytes the length
    // is taken as it stands, so the limit falls between 2692 and 2693.
    SqlColumn c = keyed(column("t", kText, length, true), true);
    c.unit = unit;
    return oneColumn(c);
  };
  const auto uniqueListed = [](std::size_t bytes) {
    SqlColumn c = keyed(column("t", kText), true);
    // Without a max_length the longest listed value sets the size, by its real bytes and not by 4
    // for each character: 2692 + 12 = 2704 fits, and 2693 + 12 = 2705 is rounded up to 2712.
    c.values = {"short", std::string(bytes, 'v')};
    return oneColumn(c);
  };
  const std::string postgresHint =
      "lower max_length of its text fields or shorten their listed values, or leave create_tables "
      "out and create the table yourself";
  const auto postgresIndex = [](std::string what, int bytes) {
    return what + " may take " + std::to_string(bytes) +
           " bytes of an index entry in PostgreSQL, whose indexes take at most 2704, 4 bytes for "
           "each character of a text column";
  };
  // The numbers ahead of the text use up room in the entry too. Two characters more, as in the
  // case with 662, add 8 bytes and bring it to 2712, so with 660 it stands exactly at the limit of
  // 2704.
  SqlTableShape numberKey;  // integer, bigint and a wide decimal ahead of a text
  numberKey.entity = "n";
  numberKey.primary = {"a", "b", "c", "d"};
  numberKey.columns = {keyed(column("a", integer(9)), false), keyed(column("b", integer(18)), false),
                       keyed(column("c", decimal(30, 10)), false),
                       keyed(column("d", kText, 660, true), false)};
  const std::string listedHint =
      "give the field a max_length that holds its longest value, or shorten the value";

  const std::string numbersHint =
      "shorten the numbers, or leave create_tables out and create the table yourself";
  const std::string mysqlHint =
      "lower max_length of its text fields, or leave create_tables out and create the table "
      "yourself";
  // An empty reason and hint mean that the database takes the table.
  struct Case {
    std::string dialect;
    SqlTableShape shape;
    std::string reason;
    std::string hint;
  };
  // Digit limits count both sides of the point: 990 + 10 = 1000 fits PostgreSQL, and 30 + 9 = 39
  // is one too many for SQL Server. The limits on text in a key do not touch other columns, so SQL
  // Server takes an unkeyed text of 9000 characters and PostgreSQL one of 5000. In a MySQL index
  // 768 * 4 = 3072 bytes is the last size taken.
  const std::vector<Case> cases = {
      {"postgresql", oneColumn(column("n", decimal(990, 10))), "", ""},
      {"postgresql", oneColumn(column("n", decimal(990, 11))),
       "the column n holds numbers of 1001 digits, and PostgreSQL holds at most 1000",
       numbersHint},
      {"mysql", oneColumn(column("n", integer(65))), "", ""},
      {"mysql", oneColumn(column("n", integer(66))),
       "the column n holds numbers of 66 digits, and MySQL holds at most 65", numbersHint},
      {"sqlserver", oneColumn(column("n", decimal(30, 9))),
       "the column n holds numbers of 39 digits, and SQL Server holds at most 38", numbersHint},
      {"sqlserver", oneColumn(keyed(column("t", kText, 4000, true), true)), "", ""},
      {"sqlserver", oneColumn(keyed(column("t", kText, 4001, true), true)),
       "the column t is in a key and may be 4001 characters long, and SQL Server indexes no "
       "text longer than 4000",
       "lower its max_length, or leave create_tables out and create the table yourself"},
      {"sqlserver", oneColumn(column("t", kText, 9000, true)), "", ""},
      {"mysql", oneColumn(keyed(column("t", kText, 768, true), true)), "", ""},
      {"mysql", oneColumn(keyed(column("t", kText, 769, true), true)),
       "the column t may take 3076 bytes of an index in MySQL, which holds at most 3072, 4 "
       "bytes for each character",
       mysqlHint},
      {"mysql", wideKey,
       "the primary key may take 3200 bytes in MySQL, which indexes at most 3072, 4 bytes for "
       "each character of a text column",
       mysqlHint},
      {"mysql", wideRow,
       "a row may take 66011 bytes in MySQL, which keeps at most 65535 in a row, 4 bytes for "
       "each character of a text column up to 16383 characters long",
       mysqlHint},
      {"mysql", withParent,
       "MySQL names a constraint of this table " + name60 +
           "_ibfk_1, which is longer than 64 characters, and refuses the table",
       "shorten the name of the entity, or leave create_tables out and create the table "
       "yourself"},
      {"mysql", checked, "", ""},
      {"mysql", at64,
       "MariaDB names the foreign key of this table " + std::string(57, 'e') +
           "_ibfk_1, which is 64 bytes long, and refuses a name that long",
       "shorten the name of the entity, or leave create_tables out and create the table "
       "yourself"},
      {"mysql", at63, "", ""},
      {"mysql", listedKey({"short", std::string(255, 'k')}), "", ""},
      {"mysql", listedKey({polish255, emoji128}), "", ""},
      {"mysql", listedKey({"short", std::string(256, 'k')}),
       "the column code is in a key and has no max_length, so it is typed varchar(255), and one "
       "of its listed values is 256 characters long",
       listedHint},
      {"sqlserver", listedKey({polish255, emoji127 + "x"}), "", ""},
      {"sqlserver", listedKey({emoji128}),
       "the column code is in a key and has no max_length, so it is typed nvarchar(255), and one "
       "of its listed values is 256 UTF-16 code units long",
       listedHint},
      {"postgresql", listedKey({std::string(2000, 'k')}), "", ""},
      {"sqlite", listedKey({std::string(3000, 'k')}), "", ""},
      // PostgreSQL's entry: an 8-byte header, a 4-byte length, the text, rounded up to 8.
      {"postgresql", uniqueText(673), "", ""},
      {"postgresql", uniqueText(674), postgresIndex("the column t", 2712), postgresHint},
      {"postgresql", uniqueText(2692, "bytes"), "", ""},
      {"postgresql", uniqueText(2693, "bytes"), postgresIndex("the column t", 2712), postgresHint},
      {"postgresql", uniqueText(673, "graphemes"), "", ""},
      {"postgresql", uniqueListed(2692), "", ""},
      {"postgresql", uniqueListed(2693), postgresIndex("the column t", 2712), postgresHint},
      {"postgresql", wideKey, postgresIndex("the primary key", 3216), postgresHint},
      {"postgresql", numberKey, "", ""},
      {"postgresql", [&] {
         // Works on a copy, so the case before this one keeps its length of 660.
         SqlTableShape wider = numberKey;
         wider.columns[3].length = 662;
         return wider;
       }(),
       postgresIndex("the primary key", 2712), postgresHint},
      {"postgresql", oneColumn(column("t", kText, 5000, true)), "", ""},
      {"sqlite", oneColumn(column("n", integer(18))), "", ""},
      {"sqlite", oneColumn(column("n", integer(19))),
       "the column n holds whole numbers of 19 digits, and SQLite keeps a whole number exactly only up to 18, so "
       "it would store them rounded",
       "shorten the numbers, or leave create_tables out and create the table yourself"},
      {"sqlite", oneColumn(column("d", {ShapeKind::kDecimal, 13, 2})), "", ""},
      {"sqlite", oneColumn(column("d", {ShapeKind::kDecimal, 14, 2})),
       "the column d holds decimals of 16 digits, and SQLite keeps a decimal exactly only up to 15, so it would "
       "store them rounded",
       "shorten the numbers, or leave create_tables out and create the table yourself"},
  };
  for (const Case& c : cases) {
    const fault::Status r = dialectNamed(c.dialect).table.refuses(c.shape);
    EXPECT_EQ(testkit::RefusalText(r), c.reason) << c.dialect << " " << c.shape.entity;
    // The error is read only when there is one; a status that is ok has no hint to compare.
    EXPECT_EQ(r.ok() ? std::string() : fault::InsteadOf(r.error()), c.hint) << c.dialect << " " << c.shape.entity;
    if (!r.ok()) {
      EXPECT_EQ(r.error().kind(), fault::Kind::kConfig) << c.dialect << " " << c.shape.entity;
    }
  }
}

TEST(TypingTest, MysqlRowCountsOneByteForEachEightNullableColumns) {
  // 16382 characters take 65528 bytes and 2 length bytes; a decimal of 10 digits takes 5: the
  // row holds exactly 65535 bytes until a nullable column adds its byte.
  SqlColumn text = column("t", kText, 16382, true);
  // The column helper leaves notNull unset, and a nullable column would already add the byte that
  // this test adds later.
  text.notNull = true;
  SqlColumn number = column("n", decimal(10, 0));
  number.notNull = true;
  SqlTableShape s;
  s.entity = "r";
  s.columns = {text, number};
  EXPECT_TRUE(MysqlRefuses(s).ok());
  // One nullable column is enough to need the first byte of NULL flags, and 65535 + 1 no longer
  // fits.
  s.columns[1].notNull = false;
  EXPECT_EQ(testkit::RefusalText(MysqlRefuses(s)),
            "a row may take 65536 bytes in MySQL, which keeps at most 65535 in a row, 4 bytes "
            "for each character of a text column up to 16383 characters long");
}

// The function gives the longest name MySQL would make up for a constraint of the table, or an
// empty string when there is none. The tie matters because a foreign key name of 64 bytes is
// refused while a check name of 64 bytes is taken, as at64 and checked show in the test of
// refusals.
TEST(TypingTest, MysqlGeneratedNamePrefersTheForeignKeyOnATie) {
  SqlTableShape s = oneColumn(column("a", integer(2)), "t");
  EXPECT_EQ(MysqlGeneratedName(s), "");
  s.columns[0].values = {"1"};
  EXPECT_EQ(MysqlGeneratedName(s), "t_chk_1");
  s.parent = "p";
  EXPECT_EQ(MysqlGeneratedName(s), "t_ibfk_1");
  // The first column has a list and each column added here has a bound, so the table has as many
  // checks as columns.
  const auto checkedUpTo = [&s](std::size_t count) {
    while (s.columns.size() < count) {
      SqlColumn c = column("c" + std::to_string(s.columns.size()), integer(2));
      c.smallest = "0";
      s.columns.push_back(c);
    }
  };
  checkedUpTo(11);
  EXPECT_EQ(MysqlGeneratedName(s), "t_ibfk_1");  // t_chk_11 is as long
  checkedUpTo(100);
  // With three digits the check name is 9 characters long, one more than t_ibfk_1, so it wins.
  EXPECT_EQ(MysqlGeneratedName(s), "t_chk_100");
}

// It is the expression that makes note count as empty: the name of the customer is required and
// has no generator either, yet it is not refused.
TEST(TypingTest, TablesFitRefusesARequiredFieldThisBuildLeavesEmpty) {
  Tables t;
  t.rec.Output.CreateTables = true;
  // A reference into the recipe, so the changes below are what TablesFit reads. The ASSERT stops
  // the test if the order of the fields changes.
  recipe::Field& note = t.rec.Entity("order")->Fields[4];  // required, unique
  ASSERT_EQ(note.Name, "note");
  note.Expression = "${code}";
  for (const char* name : {"postgresql", "mysql", "sqlserver", "sqlite"}) {
    const Dialect d = dialectNamed(name);
    const fault::Status refused = TablesFit(t.rec, &t.values, d);
    ASSERT_FALSE(refused.ok()) << name;
    EXPECT_EQ(refused.error().Message(),
              "entities.order.fields.note: the field is required, and this build leaves it empty "
              "in every row, so " + d.called + " would refuse the NULL written into its NOT NULL column")
        << name;
    EXPECT_EQ(refused.error().Instead(),
              "drop required, or give the field a generator, values or a type this build fills");
  }
  note.Required = false;  // nullable: an empty column is what it holds
  EXPECT_TRUE(TablesFit(t.rec, &t.values, dialectNamed("sqlite")).ok());
}

// Both entities break MySQL's limit of 3072 index bytes, name with 800 * 4 = 3200 and state with
// 900 * 4 = 3600. Only customer is reported, since it comes first in the recipe.
TEST(TypingTest, TablesFitNamesTheFirstEntityRefused) {
  Tables t;
  t.rec.Output.CreateTables = true;
  t.rec.Entity("customer")->Fields[1].MaxLength = 800;
  t.rec.Entity("customer")->Fields[1].HasMaxLength = true;
  t.rec.Entity("customer")->Fields[1].Unique = true;
  // HasMaxLength is already set on this field by Tables.
  t.rec.Entity("order")->Fields[3].MaxLength = 900;
  const fault::Status refused = TablesFit(t.rec, &t.values, dialectNamed("mysql"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), fault::Kind::kConfig);
  EXPECT_EQ(refused.error().Message(),
            "entities.customer: the column name may take 3200 bytes of an index in MySQL, which "
            "holds at most 3072, 4 bytes for each character");
  EXPECT_EQ(refused.error().Instead(),
            "lower max_length of its text fields, or leave create_tables out and create the "
            "table yourself");
  // The same recipe passes for SQLite, which is not held to this index limit, and for MySQL too
  // when there is no value source or when the recipe does not ask for tables to be created.
  EXPECT_TRUE(TablesFit(t.rec, &t.values, dialectNamed("sqlite")).ok());
  EXPECT_TRUE(TablesFit(t.rec, nullptr, dialectNamed("mysql")).ok());
  t.rec.Output.CreateTables = false;
  EXPECT_TRUE(TablesFit(t.rec, &t.values, dialectNamed("mysql")).ok());
}

}  // namespace
}  // namespace rvane::format
