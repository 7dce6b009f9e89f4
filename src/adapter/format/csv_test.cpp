/*
 * Runs the two CSV writers against files held in memory and compares what lands there byte for
 * byte. The helpers build tables, records and recipe entities; a test hands the files to
 * NewPlainCSV or NewCSV, calls Begin, then Write for each row, then End, and reads the text back
 * from the same files. That object also counts writes and closes, keeps the order in which files
 * were made, and can refuse a create, a write or a close. The plain writer takes a single table,
 * while the recipe writer takes several and carries parent keys from one table to the next.
 */
#include "adapter/format/csv.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "adapter/format/memory_files_test.h"

namespace rvane::format {
namespace {

using fault::Kind;

// An empty parent makes a top-level table, for which the recipe writer adds no parent column.
dataset::Table table(std::string name, std::vector<std::string> columns, std::string parent = "") {
  dataset::Table t;
  t.Entity = std::move(name);
  t.Columns = std::move(columns);
  t.Parent = std::move(parent);
  return t;
}

// The parent is the index, from 0, of a row in the parent table. Absent, QuotedEmpty and Line stay
// at their defaults, and a test that needs one sets it afterwards.
dataset::Record row(std::vector<std::string> values, std::int64_t parent = dataset::kNoParent) {
  dataset::Record r;
  r.Values = std::move(values);
  r.Parent = parent;
  return r;
}

// Without a key, children refer to a row by its index instead of by key text. The numbers given to
// each parent are the same throughout, and no test here depends on them.
recipe::Entity entity(std::string name, std::vector<std::string> fields,
                      std::vector<std::string> key = {}, std::vector<std::string> parents = {}) {
  recipe::Entity e;
  e.Name = std::move(name);
  for (std::string& f : fields) e.Fields.push_back(recipe::Field{.Name = std::move(f)});
  e.PrimaryKey = std::move(key);
  for (std::string& p : parents) e.Parents.push_back(recipe::Parent{std::move(p), 0, 3});
  return e;
}

// Writes one table of the given rows through PlainCSV and gives the file back.
std::string plain(std::string_view delimiter, std::vector<std::string> columns,
                  std::vector<std::vector<std::string>> rows) {
  testing::MemoryFiles files;
  auto w = NewPlainCSV(files, "out.csv", delimiter);
  // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns a string.
  EXPECT_TRUE(w.ok());
  const dataset::Table t = table("t", std::move(columns));
  EXPECT_TRUE((*w)->Begin(t).ok());
  for (auto& values : rows) EXPECT_TRUE((*w)->Write(row(std::move(values))).ok());
  EXPECT_TRUE((*w)->End(t).ok());
  EXPECT_TRUE((*w)->Finish().ok());
  return files.text("out.csv");
}

// The decision to quote is made for each value on its own: the delimiter in use, a quote, a
// carriage return or a line feed calls for quotes, while spaces and the delimiters of other files
// do not. With ";" the values a;b and a,b give "a;b";a,b.
TEST(Lines, QuoteOnlyWhatNeedsIt) {
  struct Case {
    std::string delimiter;
    std::vector<std::string> values;
    std::string want;
  };
  // The section sign is two bytes in UTF-8, C2 A7. The lone byte C2 and the character ½, which is
  // C2 BD, share its first byte and still stay bare, so a writer has to match both bytes in a row.
  const Case cases[] = {
      {",", {"a", "b"}, "a,b\n"},
      {",", {"a,b", "c"}, "\"a,b\",c\n"},
      {",", {"say \"hi\"", ""}, "\"say \"\"hi\"\"\",\n"},
      {",", {"\"", "x"}, "\"\"\"\",x\n"},
      {",", {"one\ntwo", "cr\r"}, "\"one\ntwo\",\"cr\r\"\n"},
      {",", {"   ", " lead", "trail "}, "   , lead,trail \n"},
      {",", {"a;b", "tab\there"}, "a;b,tab\there\n"},
      {",", {"", ""}, ",\n"},
      // A copy keeps its source's empty line as it was.
      {",", {""}, "\n"},
      {",", {"zażółć", "日本"}, "zażółć,日本\n"},
      {";", {"a;b", "a,b"}, "\"a;b\";a,b\n"},
      {"\t", {"a\tb", "c d"}, "\"a\tb\"\tc d\n"},
      {"§", {"a§b", "c", "\xc2"}, "\"a§b\"§c§\xc2\n"},
      // The second byte of the section sign alone is not the delimiter.
      {"§", {"\xa7x", "½"}, "\xa7x§½\n"},
  };
  for (const Case& c : cases) {
    // The header has one column while most records have two or three values: the number of fields
    // on a line follows the record and is not checked against the columns.
    const std::string got = plain(c.delimiter, {"h"}, {c.values});
    EXPECT_EQ(got, "h\n" + c.want) << c.want;
  }
}

TEST(Lines, NoFieldsIsAnEmptyLineAndOneEmptyFieldIsTwoQuotes) {
  // One line end for the header of no columns and one for each of the two records, so three in
  // all.
  EXPECT_EQ(plain(",", {}, {{}, {}}), "\n\n\n");
  // The header is the writer's own; the record's empty line is the source's.
  EXPECT_EQ(plain(",", {""}, {{""}, {"x"}}), "\"\"\n\nx\n");
}

// QuotedEmpty runs parallel to Values and may be shorter; a value past its end counts as not
// marked. In the first case three values meet two flags, so the second field becomes "" and the
// third stays bare.
TEST(PlainCSV, AnEmptyFieldMarkedQuotedEmptyIsWrittenInQuotes) {
  struct Case {
    std::vector<std::string> values;
    std::vector<bool> quoted;
    std::string want;
  };
  const Case cases[] = {
      {{"1", "", ""}, {false, true}, "1,\"\",\n"},
      {{"", "", ""}, {true, false, true}, "\"\",,\"\"\n"},
      {{"x", "y"}, {true, true}, "x,y\n"},  // only an empty value keeps the quotes
      {{"a,b", ""}, {false, true}, "\"a,b\",\"\"\n"},
      {{"", ""}, {}, ",\n"},
  };
  for (const Case& c : cases) {
    testing::MemoryFiles files;
    auto w = NewPlainCSV(files, "out.csv", ",");
    ASSERT_TRUE(w.ok());
    const dataset::Table t = table("t", {"a", "b", "c"});
    ASSERT_TRUE((*w)->Begin(t).ok());
    dataset::Record r = row(c.values);
    r.QuotedEmpty = c.quoted;
    ASSERT_TRUE((*w)->Write(r).ok());
    ASSERT_TRUE((*w)->End(t).ok());
    EXPECT_EQ(files.text("out.csv"), "a,b,c\n" + c.want) << c.want;
  }
}

// With one column, an unmarked empty value and a line with nothing on it are the same text, so the
// mark alone decides between an empty line and "".
TEST(PlainCSV, AnEmptyLineOfOneColumnStaysEmpty) {
  // A copy writes the source's empty line as it was, and its "" as it was.
  struct Case {
    std::vector<bool> quoted;
    std::string copied;
  };
  const Case cases[] = {{{}, "\n"}, {{false}, "\n"}, {{true}, "\"\"\n"}};
  for (const Case& c : cases) {
    testing::MemoryFiles files;
    auto w = NewPlainCSV(files, "out.csv", ",");
    ASSERT_TRUE(w.ok());
    const dataset::Table t = table("t", {"v"});
    ASSERT_TRUE((*w)->Begin(t).ok());
    // The empty value stands both before and after a filled one, to show that neither the first
    // nor the last line is treated differently. Unmarked, the file is v, an empty line, x and an
    // empty line.
    for (const std::string value : {"", "x", ""}) {
      dataset::Record r = row({value});
      if (value.empty()) r.QuotedEmpty = c.quoted;
      ASSERT_TRUE((*w)->Write(r).ok());
    }
    ASSERT_TRUE((*w)->End(t).ok());
    EXPECT_EQ(files.text("out.csv"), "v\n" + c.copied + "x\n" + c.copied) << c.copied;
  }
}

// A record that carries the line it was read from is written as that line, which its reader
// gives only when it is what the values would be written as; one without is written from its
// values, and the two mix in one file.
TEST(PlainCSV, ARecordsLineIsCopiedAsItIs) {
  testing::MemoryFiles files;
  auto w = NewPlainCSV(files, "out.csv", ",");
  ASSERT_TRUE(w.ok());
  const dataset::Table t = table("t", {"a", "b"});
  ASSERT_TRUE((*w)->Begin(t).ok());
  dataset::Record copied = row({"x,y", "z"});
  // The line is given without its line end; the writer adds that, as the expected text shows. Here
  // the line agrees with the values, so this row and the next come out the same.
  copied.Line = "\"x,y\",z";
  ASSERT_TRUE((*w)->Write(copied).ok());
  ASSERT_TRUE((*w)->Write(row({"x,y", "z"})).ok());
  // The line wins over the values: a writer that wrote the values here would be caught.
  dataset::Record line = row({"1", "2"});
  line.Line = "3,4";
  ASSERT_TRUE((*w)->Write(line).ok());
  ASSERT_TRUE((*w)->End(t).ok());
  EXPECT_EQ(files.text("out.csv"), "a,b\n\"x,y\",z\n\"x,y\",z\n3,4\n");
}

TEST(Lines, LongLinesCrossTheBufferWhole) {
  // Values around the buffer's size, so that lines go through the buffer in pieces and past it.
  std::vector<std::vector<std::string>> rows;
  std::string want = "a,b\n";
  for (const std::size_t size : {1u, 4095u, 4096u, 4097u, 10000u}) {
    std::string big(size, 'x');
    // One quote in the middle forces the value into quotes and makes its written form three bytes
    // longer: two around it and one for the doubling.
    big[size / 2] = '"';
    rows.push_back({big, "z"});
    std::string quoted = big;
    // Size 1 is the extreme case: the value is a single quote, and its line is """",z, with two
    // quotes around it and two for the one inside.
    quoted.insert(size / 2, "\"");
    want += "\"" + quoted + "\",z\n";
  }
  EXPECT_EQ(plain(",", {"a", "b"}, rows), want);
}

TEST(Lines, OutputReachesTheFileInBufferSizedWrites) {
  testing::MemoryFiles files;
  auto w = NewPlainCSV(files, "out.csv", ",");
  ASSERT_TRUE(w.ok());
  const dataset::Table t = table("t", {"n"});
  ASSERT_TRUE((*w)->Begin(t).ok());
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE((*w)->Write(row({"12345678"})).ok());
  ASSERT_TRUE((*w)->End(t).ok());
  const auto& f = *files.made.at("out.csv");
  // The header n and its line end take 2 bytes, and each row takes 8 digits and a line end, so the
  // file holds 180002 bytes.
  EXPECT_EQ(f.text.size(), 2u + 20000u * 9u);
  // Division rounded up: full buffers, then one shorter write for what is left. A buffer of 1000
  // bytes would mean 181 writes. A writer that flushed after every row would reach 20000 and fail
  // here.
  EXPECT_EQ(f.writes, static_cast<int>((f.text.size() + json::Buffered::kSize - 1) / json::Buffered::kSize));
  // End alone has flushed and closed the file, since this test does not call Finish.
  EXPECT_EQ(f.closes, 1);
}

// An empty delimiter means a comma. A refusal shows the given text in quotes with unprintable
// bytes escaped, so that a line feed or a stray 0xff can be read in the message.
TEST(Delimiter, UsableOrRefusedWithWhereItCameFrom) {
  struct Case {
    std::string given;
    std::string want;  // the delimiter, or the refusal's message
    bool ok;
  };
  const std::string refused =
      "the delimiter has to be one character other than a quote or a line end, and ";
  // The NUL case is built with a length because the literal "\0" would convert to an empty string,
  // which is accepted and gives a comma.
  const Case cases[] = {
      {"", ",", true},
      {";", ";", true},
      {"\t", "\t", true},
      {"|", "|", true},
      {"§", "§", true},
      {";;", refused + "the recipe gives \";;\"", false},
      {"\"", refused + "the recipe gives \"\\\"\"", false},
      {"\n", refused + "the recipe gives \"\\n\"", false},
      {"\r", refused + "the recipe gives \"\\r\"", false},
      {"\xff", refused + "the recipe gives \"\\xff\"", false},
      {std::string(1, '\0'), refused + "the recipe gives \"\\x00\"", false},
  };
  for (const Case& c : cases) {
    // The second argument goes into the message just before the rejected text, which lets each
    // caller say where the delimiter came from.
    auto got = UsableDelimiter(c.given, "the recipe gives ");
    ASSERT_EQ(got.ok(), c.ok) << c.want;
    if (c.ok) {
      EXPECT_EQ(*got, c.want);
    } else {
      EXPECT_EQ(fault::KindOf(got.error()), Kind::kConfig);
      EXPECT_EQ(got.error().Message(), c.want);
      EXPECT_EQ(got.error().Instead(), "");
    }
  }
  // The files last only until the end of this statement. That is enough because the delimiter is
  // refused and no writer is left to use them.
  auto plainRefused = NewPlainCSV(*std::make_unique<testing::MemoryFiles>(), "x.csv", ";;");
  ASSERT_FALSE(plainRefused.ok());
  EXPECT_EQ(plainRefused.error().Message(), refused + "this run was given \";;\"");
}

// An empty setting counts as UTF-8. The hyphen may be left out and case is ignored, but a space in
// its place is refused, and the message repeats the setting as it was given.
TEST(Encoding, OnlyUTF8InAnyCase) {
  for (const char* ok : {"", "utf-8", "UTF-8", "Utf8", "uTF8"}) {
    EXPECT_TRUE(UsableEncoding(ok).ok()) << ok;
  }
  for (const char* bad : {"latin1", "utf-16", "utf 8"}) {
    const fault::Status got = UsableEncoding(bad);
    ASSERT_FALSE(got.ok()) << bad;
    EXPECT_EQ(fault::KindOf(got.error()), Kind::kConfig);
    EXPECT_EQ(got.error().Message(), std::string("this build writes UTF-8 and the recipe asks for ") + bad);
    EXPECT_EQ(got.error().Instead(), "remove the setting, or ask for utf-8");
  }
}

TEST(NewCSV, ChecksTheDelimiterBeforeTheEncoding) {
  testing::MemoryFiles files;
  recipe::Recipe rec;
  rec.Output.Delimiter = ";;";
  rec.Output.Encoding = "latin1";
  auto both = NewCSV(files, rec);
  ASSERT_FALSE(both.ok());
  EXPECT_EQ(both.error().Message(),
            "the delimiter has to be one character other than a quote or a line end, and the "
            "recipe gives \";;\"");
  // An empty delimiter is usable, so the same recipe now gets as far as the encoding check. The
  // hint tells the two refusals apart.
  rec.Output.Delimiter = "";
  auto encoding = NewCSV(files, rec);
  ASSERT_FALSE(encoding.ok());
  EXPECT_EQ(encoding.error().Instead(), "remove the setting, or ask for utf-8");
}

// A recipe of a keyed parent, a parent keyed on two fields, an unkeyed parent, and children.
recipe::Recipe family() {
  recipe::Recipe rec;
  // The semicolon makes a name such as "Ann; Lee" need quotes, which shows that the recipe's
  // delimiter reaches both the joining and the quoting.
  rec.Output.Delimiter = ";";
  rec.Entities.push_back(entity("customers", {"id", "name"}, {"id"}));
  rec.Entities.push_back(entity("regions", {"area", "code"}, {"area", "code"}));
  rec.Entities.push_back(entity("visits", {"when"}));
  rec.Entities.push_back(entity("orders", {"total"}, {}, {"customers"}));
  rec.Entities.push_back(entity("spots", {"x"}, {}, {"regions"}));
  rec.Entities.push_back(entity("notes", {}, {}, {"visits"}));
  return rec;
}

// A child's last column holds the text of the parent row its index points at. In orders, index 1
// gives C2 and 0 gives C1, while -1 and 2 lie outside the two customers and give an empty field.
// The two key fields of regions are joined with a hyphen, so an empty code still leaves "B-".
// Visits have no key, so notes hold the plain indexes 0 and 1.
TEST(CSV, WritesEachTableWithItsParentColumn) {
  testing::MemoryFiles files;
  const recipe::Recipe rec = family();
  auto made = NewCSV(files, rec);
  ASSERT_TRUE(made.ok());
  CSV& w = **made;
  struct Tab {
    dataset::Table planned;
    std::vector<dataset::Record> rows;
    std::string want;
  };
  const Tab tabs[] = {
      {table("customers", {"id", "name"}),
       {row({"C1", "Ann; Lee"}), row({"C2", "Bob"})},
       "id;name\nC1;\"Ann; Lee\"\nC2;Bob\n"},
      {table("regions", {"area", "code"}), {row({"A", "7"}), row({"B", ""})}, "area;code\nA;7\nB;\n"},
      {table("visits", {"when"}), {row({"mon"}), row({"tue"})}, "when\nmon\ntue\n"},
      {table("orders", {"total"}, "customers"),
       {row({"10"}, 1), row({"11"}, 0), row({"12"}, -1), row({"13"}, 2)},
       "total;customers\n10;C2\n11;C1\n12;\n13;\n"},
      {table("spots", {"x"}, "regions"), {row({"s"}, 0), row({"t"}, 1)}, "x;regions\ns;A-7\nt;B-\n"},
      // No columns of its own: the parent column is the one field, "" when it is empty.
      {table("notes", {}, "visits"), {row({}, 0), row({}, 1), row({}, -1)}, "visits\n0\n1\n\"\"\n"},
  };
  // Parents have to be written before their children on the same writer, because the key texts
  // come from the rows it has already seen.
  for (const Tab& t : tabs) {
    ASSERT_TRUE(w.Begin(t.planned).ok()) << t.planned.Entity;
    for (const dataset::Record& r : t.rows) ASSERT_TRUE(w.Write(r).ok());
    ASSERT_TRUE(w.End(t.planned).ok());
  }
  ASSERT_TRUE(w.Finish().ok());
  for (const Tab& t : tabs) {
    EXPECT_EQ(files.text(t.planned.Entity + ".csv"), t.want) << t.planned.Entity;
    // Still one close after both End and Finish: Finish does not close a finished table's file
    // again.
    EXPECT_EQ(files.made.at(t.planned.Entity + ".csv")->closes, 1);
  }
  EXPECT_EQ(files.order, (std::vector<std::string>{"customers.csv", "regions.csv", "visits.csv",
                                                   "orders.csv", "spots.csv", "notes.csv"}));
}

// Row i points at row i - 1, so a row's key must be available to the next row while the same table
// is still being written. Row 0 gets -1 and so an empty parent field.
TEST(CSV, ATableThatNamesItselfAsParentReferencesEarlierRows) {
  testing::MemoryFiles files;
  recipe::Recipe rec;
  rec.Entities.push_back(entity("nodes", {"id"}, {"id"}, {"nodes"}));
  auto w = NewCSV(files, rec);
  ASSERT_TRUE(w.ok());
  const dataset::Table t = table("nodes", {"id"}, "nodes");
  ASSERT_TRUE((*w)->Begin(t).ok());
  std::string want = "id,nodes\n";
  // Enough rows for the kept texts to move while a row's reference points into them.
  for (int i = 0; i < 3000; ++i) {
    // The keys are 26 to 29 bytes long, about 86,000 bytes over all rows, which makes storage that
    // grows by moving its contents do so several times.
    const std::string id = "node-" + std::to_string(i) + std::string(20, 'x');
    ASSERT_TRUE((*w)->Write(row({id}, i - 1)).ok());
    want += id + "," + (i == 0 ? "" : "node-" + std::to_string(i - 1) + std::string(20, 'x')) + "\n";
  }
  ASSERT_TRUE((*w)->End(t).ok());
  EXPECT_EQ(files.text("nodes.csv"), want);
}

// Both values are marked absent and one of them still holds text. The output is ",kept", so the
// mark has no influence on what is written.
TEST(CSV, AbsentValuesAreWrittenAsTheTextTheyHold) {
  testing::MemoryFiles files;
  recipe::Recipe rec;
  rec.Entities.push_back(entity("t", {"a", "b"}));
  auto w = NewCSV(files, rec);
  ASSERT_TRUE(w.ok());
  const dataset::Table t = table("t", {"a", "b"});
  dataset::Record r = row({"", "kept"});
  r.Absent = {true, true};
  ASSERT_TRUE((*w)->Begin(t).ok());
  ASSERT_TRUE((*w)->Write(r).ok());
  ASSERT_TRUE((*w)->End(t).ok());
  EXPECT_EQ(files.text("t.csv"), "a,b\n,kept\n");
}

// Begin compares the fields with all parents of the recipe's entity, not just the one the table is
// planned under: in the last case the table belongs to customers, yet the clash is with regions.
TEST(CSV, RefusesATableItCannotWrite) {
  struct Case {
    const char* what;
    recipe::Entity entity;
    dataset::Table planned;
    Kind kind;
    std::string message;
    std::string hint;
  };
  const Case cases[] = {
      {"no entity", entity("other", {"a"}), table("ghost", {"a"}), Kind::kRuntime,
       "no entity called ghost", ""},
      {"first parent", entity("orders", {"customers"}, {}, {"customers"}),
       table("orders", {"customers"}, "customers"), Kind::kConfig,
       "entities.orders has a field called customers and also belongs to an entity of that "
       "name, so the relation and the field would share a column",
       "rename the field"},
      // The field that collides is named, not the first parent.
      {"second parent", entity("orders", {"regions"}, {}, {"customers", "regions"}),
       table("orders", {"regions"}, "customers"), Kind::kConfig,
       "entities.orders has a field called regions and also belongs to an entity of that "
       "name, so the relation and the field would share a column",
       "rename the field"},
  };
  // The refusal must come before a file is created. The last check in the loop matters most in the
  // first case, where the recipe does have an entity called other: its Begin fails only because
  // the earlier failure is kept.
  for (const Case& c : cases) {
    testing::MemoryFiles files;
    recipe::Recipe rec;
    rec.Entities.push_back(c.entity);
    auto w = NewCSV(files, rec);
    ASSERT_TRUE(w.ok());
    const fault::Status got = (*w)->Begin(c.planned);
    ASSERT_FALSE(got.ok()) << c.what;
    EXPECT_EQ(fault::KindOf(got.error()), c.kind) << c.what;
    EXPECT_EQ(got.error().Message(), c.message) << c.what;
    EXPECT_EQ(got.error().Instead(), c.hint) << c.what;
    EXPECT_TRUE(files.made.empty()) << c.what;
    // The failure is kept.
    EXPECT_EQ((*w)->Begin(table("other", {"a"})).error().Message(), c.message);
  }
  // A field named after a parent of a top-level table is no concern of the writer.
  testing::MemoryFiles files;
  recipe::Recipe rec;
  // The same entity as in the first parent case, but the planned table names no parent. No parent
  // column is added, so nothing can clash.
  rec.Entities.push_back(entity("orders", {"customers"}, {}, {"customers"}));
  auto w = NewCSV(files, rec);
  EXPECT_TRUE((*w)->Begin(table("orders", {"customers"})).ok());
}

TEST(CSV, PassesTheFileSetsRefusalOnUnchanged) {
  testing::MemoryFiles files;
  files.refuseCreate = true;
  const recipe::Recipe rec = family();
  auto w = NewCSV(files, rec);
  const fault::Status got = (*w)->Begin(table("customers", {"id", "name"}));
  ASSERT_FALSE(got.ok());
  // The refusal to create a file comes back with its own text, unlike a failed write or close,
  // which is wrapped in "cannot write the dataset".
  EXPECT_EQ(got.error().Text(), "no files today");
  EXPECT_EQ(fault::KindOf(got.error()), Kind::kIO);
}

TEST(CSV, ACollidingParentKeyEndsTheRun) {
  testing::MemoryFiles files;
  const recipe::Recipe rec = family();
  auto w = NewCSV(files, rec);
  const dataset::Table regions = table("regions", {"area", "code"});
  ASSERT_TRUE((*w)->Begin(regions).ok());
  ASSERT_TRUE((*w)->Write(row({"A-1", "2"})).ok());
  // Joined with a hyphen, "A-1" with "2" and "A" with "1-2" both become A-1-2, and a child row
  // could not tell which region it meant.
  const fault::Status got = (*w)->Write(row({"A", "1-2"}));
  ASSERT_FALSE(got.ok());
  EXPECT_TRUE(fault::Carries(got.error(), kErrKeyCollision));
  // This key is new and clashes with nothing; the row is refused because the writer keeps its
  // first failure.
  EXPECT_FALSE((*w)->Write(row({"B", "3"})).ok());
}

// Every way a file can fail, and the writers' report of it at the call that met it.
TEST(Writers, AFailedWriteIsReportedAtOnceAndKept) {
  struct Case {
    const char* what;
    // How many bytes a file accepts before it refuses a write.
    std::size_t refuseBeyond;
    bool refuseClose;
    int failingRow;  // -1: the header, 1000: End
  };
  // Each line is bigger than the buffer, so every line reaches the file at its own call.
  constexpr std::size_t kLine = json::Buffered::kSize + 904;
  // A limit of 0 refuses the header. Two buffers' worth lets the header through and stops at a
  // later row. Header and three rows are four lines of kLine + 1 bytes, so one byte less than that
  // leaves the refusal to the flush in End. With npos no write is refused, and the close fails
  // instead.
  const Case cases[] = {
      {"header too big for a file of nothing", 0, false, -1},
      {"a row that fills the buffer", json::Buffered::kSize * 2, false, 0},
      {"the last flush", (kLine + 1) * 4 - 1, false, 1000},
      {"the close", std::string::npos, true, 1000},
  };
  // Both writers are driven through dataset::Sink, so they are held to the same failures at the
  // same calls.
  for (const bool plainWriter : {false, true}) {
    for (const Case& c : cases) {
      testing::MemoryFiles files;
      files.refuseBeyond = c.refuseBeyond;
      files.refuseClose = c.refuseClose;
      recipe::Recipe rec;
      rec.Entities.push_back(entity("t", {std::string(kLine, 'h')}));
      std::unique_ptr<dataset::Sink> w;
      if (plainWriter) {
        w = std::move(NewPlainCSV(files, "t.csv", ",")).value();
      } else {
        w = std::move(NewCSV(files, rec)).value();
      }
      const dataset::Table t = table("t", {std::string(kLine, 'h')});
      const std::string value(kLine, 'v');
      fault::Status got = w->Begin(t);
      int at = -1;
      // The increments also run after a Write that failed, so at ends as the index of the last row
      // tried. It stays at -1 when Begin fails, and 1000 marks that End was reached.
      for (int i = 0; got.ok() && i < 3; ++i, ++at) got = w->Write(row({value}));
      if (got.ok()) {
        at = 1000;
        got = w->End(t);
      }
      ASSERT_FALSE(got.ok()) << c.what;
      if (c.failingRow == -1) {
        EXPECT_EQ(at, -1) << c.what;
      }
      if (c.failingRow == 1000) {
        EXPECT_EQ(at, 1000) << c.what;
      }
      // Here 0 stands for the rows as a group. Which of them meets the limit depends on the
      // buffer's size, so the check asks only that End was not reached.
      if (c.failingRow == 0) {
        EXPECT_LT(at, 3) << c.what;
      }
      EXPECT_EQ(fault::KindOf(got.error()), Kind::kIO) << c.what;
      EXPECT_EQ(got.error().Message(), "cannot write the dataset") << c.what;
      // The file's own error stays reachable beneath the general message, so a caller can still
      // learn whether the disk was full or the close was refused.
      ASSERT_NE(got.error().Unwrap(), nullptr);
      EXPECT_EQ(got.error().Unwrap()->Text(), c.refuseClose ? "close refused" : "disk full");
      // A failed flush skips the close.
      if (!c.refuseClose) {
        EXPECT_EQ(files.made.at("t.csv")->closes, 0) << c.what;
      }
      // Every later call gives the same failure back.
      EXPECT_EQ(w->Write(row({"x"})).error().Message(), "cannot write the dataset");
    }
  }
}

TEST(PlainCSV, TakesOneTableOnly) {
  testing::MemoryFiles files;
  auto w = NewPlainCSV(files, "people.corrupted.csv", "");
  ASSERT_TRUE(w.ok());
  // The parent has the same name as a column, which the recipe writer would refuse for such an
  // entity. The plain writer adds no parent column, so it accepts the table and ignores the row's
  // parent index of 4.
  const dataset::Table first = table("people", {"a", "people"}, "people");
  ASSERT_TRUE((*w)->Begin(first).ok());
  dataset::Record r = row({"1", "x,y"}, 4);
  r.Absent = {true};
  ASSERT_TRUE((*w)->Write(r).ok());
  ASSERT_TRUE((*w)->End(first).ok());
  // Ending the first table does not free the writer for another one. The list of files below shows
  // that the refused table created none.
  const fault::Status second = (*w)->Begin(table("other", {"b"}));
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(fault::KindOf(second.error()), Kind::kRuntime);
  EXPECT_EQ(second.error().Message(),
            "this writer takes one table and was given a second, called other");
  EXPECT_EQ(files.order, std::vector<std::string>{"people.corrupted.csv"});
  // No parent column, whatever the table says of a parent.
  EXPECT_EQ(files.text("people.corrupted.csv"), "a,people\n1,\"x,y\"\n");
}

}  // namespace
}  // namespace rvane::format
