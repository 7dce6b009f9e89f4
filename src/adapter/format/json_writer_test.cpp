/*
 * Drives the JSON writer from the first Begin to Finish and compares the bytes reaching an
 * in-memory file set with text spelled out in full. The first group covers one array file per
 * table, the second the nested document with its memory bound and stop check, the last the
 * refusals and failed writes. The helper writeAll carries the call order: Begin, the rows and End
 * for a table after its parent, then Finish. Tests that need their own memory bound, or a refusal
 * at one exact call, make those calls by hand.
 */
#include "adapter/format/json_writer.h"

#include <gtest/gtest.h>

#include "adapter/format/memory_files_test.h"
#include "testkit/refusal.h"

namespace rvane::format {
namespace {

using fault::Kind;
using testing::MemoryFiles;
using testing::entity;
using testing::row;
using testing::table;

// A stop check that says stop from its n-th question on (counted from 1), and counts them.
class StopsAt final : public generate::Halt {
 public:
  explicit StopsAt(int n) : n_(n) {}
  fault::Status Stopped() const override {
    // The count goes up before the comparison, so n_ = 1 refuses the very first question. Once
    // reached, the limit stays reached, and any further question is refused and counted too, which
    // lets a test see whether the writer went on asking.
    if (++asked_ >= n_) return fault::Error::New(Kind::kInterrupted, "stopped by a test");
    return fault::Ok();
  }
  int asked() const { return asked_; }

 private:
  int n_;
  // Mutable because Stopped is const in the interface and still has to count its calls.
  mutable int asked_ = 0;
};

// perTable chooses between the two layouts. The other output settings keep their defaults, among
// them the encoding, which NewJSON checks, so a test of the encoding has to set it afterwards.
recipe::Recipe jsonRecipe(std::vector<recipe::Entity> entities, bool perTable) {
  recipe::Recipe rec;
  rec.Output.Format = dataset::Form::kJSON;
  rec.Output.FilePerEntity = perTable;
  rec.Entities = std::move(entities);
  return rec;
}

// The rows here are the ones written; the planned count is table.Rows, which the table helper
// leaves at 0 unless told otherwise. The two need not agree, and with a count of 0 the estimate
// made at Begin adds nothing for the table.
struct planned {
  dataset::Table table;
  std::vector<dataset::Record> rows;
};

// Writes the tables through a new JSON writer; the status of the first call that failed, or
// of Finish.
fault::Status writeAll(MemoryFiles& files, const recipe::Recipe& rec,
                       const std::vector<planned>& tables,
                       const generate::Halt& stop = generate::NeverStops()) {
  // The writer belongs to made and ends with this function, while the files belong to the caller
  // and can be inspected afterwards. A failing call returns at once without Finish, so files still
  // open at that moment stay unclosed, which the stop test relies on.
  auto made = NewJSON(files, rec, stop);
  if (!made.ok()) return std::move(made).error();
  JSON& w = **made;
  for (const planned& p : tables) {
    if (fault::Status s = w.Begin(p.table); !s.ok()) return s;
    for (const dataset::Record& r : p.rows) {
      if (fault::Status s = w.Write(r); !s.ok()) return s;
    }
    if (fault::Status s = w.End(p.table); !s.ok()) return s;
  }
  return w.Finish();
}

TEST(JSONPerTable, WritesOneArrayFilePerTable) {
  const recipe::Recipe rec = jsonRecipe(
      {entity("customers", {"id", "name"}, {"id"}), entity("orders", {"total"}, {}, {"customers"}),
       entity("empty", {"x"})},
      true);
  MemoryFiles files;
  // Rows name their parent by position from 0. With C1 at 0 and C2 at 1, the orders naming 1, 0,
  // -1 and 2 get C2, C1, an empty reference and another empty one, in the order they were written.
  ASSERT_TRUE(writeAll(files, rec,
                       {{table("customers", {"id", "name"}), {row({"C1", "Ann"}), row({"C2", "Bob"})}},
                        {table("orders", {"total"}, "customers"),
                         {row({"10"}, 1), row({"20"}, 0), row({"30"}, -1), row({"40"}, 2)}},
                        {table("empty", {"x"}), {}}})
                  .ok());
  EXPECT_EQ(files.order, (std::vector<std::string>{"customers.json", "orders.json", "empty.json"}));
  EXPECT_EQ(files.text("customers.json"),
            "[\n"
            "  {\n"
            "    \"id\": \"C1\",\n"
            "    \"name\": \"Ann\"\n"
            "  },\n"
            "  {\n"
            "    \"id\": \"C2\",\n"
            "    \"name\": \"Bob\"\n"
            "  }\n"
            "]\n");
  // A row without a parent, or with one beyond the parent table, keeps its place with an
  // empty reference.
  EXPECT_EQ(files.text("orders.json"),
            "[\n"
            "  {\n    \"total\": \"10\",\n    \"customers\": \"C2\"\n  },\n"
            "  {\n    \"total\": \"20\",\n    \"customers\": \"C1\"\n  },\n"
            "  {\n    \"total\": \"30\",\n    \"customers\": \"\"\n  },\n"
            "  {\n    \"total\": \"40\",\n    \"customers\": \"\"\n  }\n"
            "]\n");
  EXPECT_EQ(files.text("empty.json"), "[\n]\n");
  // The table without rows counts here as well: its file is created, given its brackets and closed
  // exactly once like the others.
  for (const auto& [name, file] : files.made) EXPECT_EQ(file->closes, 1) << name;
}

TEST(JSONPerTable, ReferencesFollowTheParentsKey) {
  struct Case {
    std::vector<std::string> key;  // of the parent, whose columns are a and b
    std::vector<std::string> want;  // the references of rows naming parent rows 0, 1 and -1
  };
  // Key parts are joined by a dash in the order the key lists them, not in column order. The
  // second parent row has an empty b: the key a, b gives "A2-", but b, a gives "A2" with no dash
  // in front, as nothing precedes it. Without a key the row number stands in.
  const Case cases[] = {
      {{"a"}, {"A1", "A2", ""}},
      {{"a", "b"}, {"A1-7", "A2-", ""}},
      {{"b", "a"}, {"7-A1", "A2", ""}},
      {{}, {"0", "1", ""}},
  };
  for (const Case& c : cases) {
    const recipe::Recipe rec =
        jsonRecipe({entity("p", {"a", "b"}, c.key), entity("c", {"v"}, {}, {"p"})}, true);
    MemoryFiles files;
    ASSERT_TRUE(writeAll(files, rec,
                         {{table("p", {"a", "b"}), {row({"A1", "7"}), row({"A2", ""})}},
                          {table("c", {"v"}, "p"), {row({"x"}, 0), row({"y"}, 1), row({"z"}, -1)}}})
                    .ok());
    std::string want = "[\n";
    const char* v[] = {"x", "y", "z"};
    for (std::size_t i = 0; i < 3; ++i) {
      // The separator is put before every row but the first, so the last row carries no comma and
      // the closing bracket follows on its own line.
      if (i) want += ",\n";
      want += std::string("  {\n    \"v\": \"") + v[i] + "\",\n    \"p\": \"" + c.want[i] + "\"\n  }";
    }
    want += "\n]\n";
    EXPECT_EQ(files.text("c.json"), want) << c.key.size();
  }
}

// The escaping of the tool's JSON writer, the same for names and values.
TEST(JSONPerTable, EscapesNamesAndValues) {
  struct Case {
    std::string value;
    std::string written;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"", "\"\""},
      {"42", "\"42\""},  // every value is a string
      {"a\tb\nc\rd", "\"a\\tb\\nc\\rd\""},
      {"say \"hi\" \\ back", "\"say \\\"hi\\\" \\\\ back\""},
      {"\x01\x1b\x1f", "\"\\u0001\\u001b\\u001f\""},
      {"\b\f", "\"\\u0008\\u000c\""},
      {"\x7f", "\"\x7f\""},
      {"<a href=\"x\">&amp;</a>", "\"<a href=\\\"x\\\">&amp;</a>\""},
      {"\u2028\u2029", "\"\u2028\u2029\""},
      {"zażółć 日本 \U0001F600", "\"zażółć 日本 \U0001F600\""},
      {std::string("a\0b", 3), "\"a\\u0000b\""},
      {"\xff", "\"\xef\xbf\xbd\""},
      {"\xff\xfe", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xe2\x82", "\"\xef\xbf\xbd\xef\xbf\xbd\""},  // a character cut short, byte by byte
      {"x\xc0\x80y", "\"x\xef\xbf\xbd\xef\xbf\xbdy\""},
  };
  for (const Case& c : cases) {
    // The leading n keeps the field name from being empty in the case whose value is the empty
    // text.
    const std::string name = "n" + c.value;
    const recipe::Recipe rec = jsonRecipe({entity("t", {name})}, true);
    MemoryFiles files;
    ASSERT_TRUE(writeAll(files, rec, {{table("t", {name}), {row({c.value})}}}).ok());
    // The name is the value after an n, and escaped the same way.
    const std::string key = "\"n" + c.written.substr(1);
    EXPECT_EQ(files.text("t.json"), "[\n  {\n    " + key + ": " + c.written + "\n  }\n]\n")
        << c.written;
  }
}

TEST(JSONPerTable, ShortAndLongRecordsKeepToTheColumns) {
  const recipe::Recipe rec = jsonRecipe({entity("t", {"a", "b"})}, true);
  MemoryFiles files;
  dataset::Record absent = row({"x", "y"});
  absent.Absent = {true, true};  // absent values are written as the text they hold
  // The columns of the table decide the members: the one-value row is filled up with an empty b,
  // and the third value of the three-value row is dropped.
  ASSERT_TRUE(writeAll(files, rec,
                       {{table("t", {"a", "b"}), {row({"only"}), row({"1", "2", "3"}), absent}}})
                  .ok());
  EXPECT_EQ(files.text("t.json"),
            "[\n"
            "  {\n    \"a\": \"only\",\n    \"b\": \"\"\n  },\n"
            "  {\n    \"a\": \"1\",\n    \"b\": \"2\"\n  },\n"
            "  {\n    \"a\": \"x\",\n    \"b\": \"y\"\n  }\n"
            "]\n");
}

// The document expected from nestedTables. Both lines name orders row 1, so they sit under O2, and
// O1 still shows an empty array rather than no member. A child record holds its own fields, then
// the parent reference, then its children's arrays. Each nesting level indents its records by four
// more spaces: customers at 4, orders at 8, lines at 12.
const char* const kNestedWant =
    "{\n"
    "  \"customers\": [\n"
    "    {\n"
    "      \"id\": \"C1\",\n"
    "      \"name\": \"Ann\",\n"
    "      \"orders\": [\n"
    "        {\n"
    "          \"no\": \"O1\",\n"
    "          \"customers\": \"C1\",\n"
    "          \"lines\": [\n"
    "          ]\n"
    "        },\n"
    "        {\n"
    "          \"no\": \"O2\",\n"
    "          \"customers\": \"C1\",\n"
    "          \"lines\": [\n"
    "            {\n"
    "              \"sku\": \"L1\",\n"
    "              \"orders\": \"O2\"\n"
    "            },\n"
    "            {\n"
    "              \"sku\": \"L2\",\n"
    "              \"orders\": \"O2\"\n"
    "            }\n"
    "          ]\n"
    "        }\n"
    "      ],\n"
    "      \"notes\": [\n"
    "        {\n"
    "          \"text\": \"first\",\n"
    "          \"customers\": \"C1\"\n"
    "        }\n"
    "      ]\n"
    "    },\n"
    "    {\n"
    "      \"id\": \"C2\",\n"
    "      \"name\": \"Bob\",\n"
    "      \"orders\": [\n"
    "      ],\n"
    "      \"notes\": [\n"
    "        {\n"
    "          \"text\": \"second\",\n"
    "          \"customers\": \"C2\"\n"
    "        },\n"
    "        {\n"
    "          \"text\": \"third\",\n"
    "          \"customers\": \"C2\"\n"
    "        }\n"
    "      ]\n"
    "    }\n"
    "  ],\n"
    "  \"shops\": [\n"
    "  ]\n"
    "}\n";

// Three levels deep through customers, orders and lines, with notes as a second child of
// customers. The table shops has neither parent nor child, so the document has two top-level
// members.
recipe::Recipe nestedRecipe() {
  return jsonRecipe({entity("customers", {"id", "name"}, {"id"}),
                     entity("orders", {"no"}, {"no"}, {"customers"}),
                     entity("lines", {"sku"}, {}, {"orders"}),
                     entity("notes", {"text"}, {}, {"customers"}), entity("shops", {"code"})},
                    false);
}

// The notes arrive as second, first, third with parents 1, 0, 1. Grouping gives Ann "first" and
// gives Bob "second" before "third", so a grouping that upset the arrival order within one parent
// would show in the text.
std::vector<planned> nestedTables() {
  // Child rows arrive in any order of their parents; each parent's keep their own order.
  return {{table("customers", {"id", "name"}), {row({"C1", "Ann"}), row({"C2", "Bob"})}},
          {table("orders", {"no"}, "customers"), {row({"O1"}, 0), row({"O2"}, 0)}},
          {table("lines", {"sku"}, "orders"), {row({"L1"}, 1), row({"L2"}, 1)}},
          {table("notes", {"text"}, "customers"),
           {row({"second"}, 1), row({"first"}, 0), row({"third"}, 1)}},
          {table("shops", {"code"}), {}}};
}

TEST(JSONNested, NestsChildrenInsideTheirParents) {
  MemoryFiles files;
  ASSERT_TRUE(writeAll(files, nestedRecipe(), nestedTables()).ok());
  EXPECT_EQ(files.order, std::vector<std::string>{"dataset.json"});
  EXPECT_EQ(files.text("dataset.json"), kNestedWant);
  EXPECT_EQ(files.made.at("dataset.json")->closes, 1);
}

TEST(JSONNested, AnEmptyDatasetIsAnEmptyObject) {
  // The blank line comes from the two ends meeting: the opening writes the brace and a newline,
  // and the closing starts with a newline because it normally follows the bracket of the last
  // table.
  MemoryFiles files;
  ASSERT_TRUE(writeAll(files, jsonRecipe({}, false), {}).ok());
  EXPECT_EQ(files.text("dataset.json"), "{\n\n}\n");
}

TEST(JSONNested, ARowOutsideEveryParentIsRefusedRatherThanLeftOut) {
  struct Case {
    std::int64_t parent;
  };
  // The parent table has rows 0 and 1, so 2 is the first position beyond it, next to one far
  // beyond and one below zero. The other child row is valid, which is why the message counts 1 row
  // and not 2.
  for (const Case c : {Case{-1}, Case{2}, Case{99}}) {
    MemoryFiles files;
    const fault::Status s = writeAll(
        files, jsonRecipe({entity("p", {"id"}, {"id"}), entity("c", {"v"}, {}, {"p"})}, false),
        {{table("p", {"id"}), {row({"a"}), row({"b"})}},
         {table("c", {"v"}, "p"), {row({"x"}, 0), row({"y"}, c.parent)}}});
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind(), Kind::kData);
    EXPECT_EQ(s.error().Message(),
              "entities.c: 1 row belongs to no row of p, and the nested JSON document places "
              "every row inside its parent's, so it would be left out");
    EXPECT_NE(fault::InsteadOf(s.error()).find("file_per_entity"), std::string::npos);
    // The refusal comes before the document is created, so not even the parent's rows have been
    // written.
    EXPECT_FALSE(files.has("dataset.json"));
  }
}

TEST(JSONNested, AFieldNamedLikeAChildIsRefusedOnlyWhenNesting) {
  const std::vector<recipe::Entity> entities = {entity("p", {"id", "c"}, {"id"}),
                                                entity("c", {"v"}, {}, {"p"})};
  MemoryFiles files;
  // The clash is found from the recipe alone, in NewJSON, before a table begins. The same entities
  // pass with one file per table, where the child's records never share an object with the
  // parent's field, and in CSV.
  auto nested = NewJSON(files, jsonRecipe(entities, false), generate::NeverStops());
  ASSERT_FALSE(nested.ok());
  EXPECT_EQ(nested.error().kind(), Kind::kConfig);
  EXPECT_EQ(nested.error().Message(),
            "entities.p.fields.c: the field has the name of the entity c, whose records are "
            "written inside each p under that name, so one object would hold two members "
            "called c");
  EXPECT_EQ(fault::InsteadOf(nested.error()),
            "rename the field, or set output.file_per_entity to write each table to its own file");
  EXPECT_TRUE(NewJSON(files, jsonRecipe(entities, true), generate::NeverStops()).ok());
  recipe::Recipe csv = jsonRecipe(entities, false);
  csv.Output.Format = dataset::Form::kCSV;
  EXPECT_TRUE(NestingCollision(csv).ok());
}

TEST(JSONNested, AStopWhileWritingLeavesTheDocumentUnfinished) {
  // The check is asked before each root table and each row at every depth: 2 roots and 9
  // rows in the dataset above.
  StopsAt never(1000);
  // A limit of 1000 is never reached, so this run counts every question: customers and its family
  // take 1 + 2 + 2 + 2 + 3 = 10, and shops takes the eleventh.
  MemoryFiles all;
  ASSERT_TRUE(writeAll(all, nestedRecipe(), nestedTables(), never).ok());
  EXPECT_EQ(never.asked(), 11);
  // These limits stop the run at the first table, at the first row, in the middle of the family
  // and at the last question. Even with 1 the document already exists, since it is looked up below
  // by a call that throws when the name is missing.
  for (int n : {1, 2, 5, 11}) {
    StopsAt stop(n);
    MemoryFiles files;
    const fault::Status s = writeAll(files, nestedRecipe(), nestedTables(), stop);
    ASSERT_FALSE(s.ok()) << n;
    EXPECT_EQ(s.error().kind(), Kind::kInterrupted);
    EXPECT_EQ(stop.asked(), n) << "nothing is asked once it said stop";
    EXPECT_EQ(files.made.at("dataset.json")->closes, 0) << "left to the file set's discard";
  }
}

TEST(JSONNested, APlanBeyondTheMemoryBoundIsRefusedBeforeARowIsKept) {
  const recipe::Recipe rec = nestedRecipe();
  // Ten columns a row: the bound is passed a little after four million rows.
  const std::vector<std::string> ten(10, "c");
  // That is 10 * 24 + 24 = 264 bytes a row, so the bound of 1073741824 bytes leaves room for
  // 4067203 rows.
  const std::int64_t perRow = 10 * kNestedValueBytes + kNestedRowBytes;
  const std::int64_t fits = kNestedMemory / perRow;
  EXPECT_EQ(NestedEstimate({table("customers", ten, "", fits)}), fits * perRow);
  EXPECT_TRUE(NestedFits(rec, {table("customers", ten, "", fits)}).ok());

  // The halves are 2033601 and 2033603 rows, together 4067204, one more than fits. They take
  // 1073741856 bytes, 32 past the bound, and the message says 1025 MiB because the size is rounded
  // up. Either table alone would pass, so the refusal shows that the estimates are added up.
  const std::vector<dataset::Table> over = {table("customers", ten, "", fits / 2),
                                            table("orders", ten, "customers", fits / 2 + 2)};
  const fault::Status refused = NestedFits(rec, over);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), Kind::kData);
  EXPECT_EQ(refused.error().Message(),
            "the nested JSON document holds the whole dataset in memory until it is written, "
            "and this one would take about 1025 MiB, more than the 1024 MiB it may take");
  EXPECT_EQ(fault::InsteadOf(refused.error()),
            "set output.file_per_entity to true, which writes each table to its own file as its "
            "rows arrive and holds none of them");
  // Counts that would overflow saturate instead.
  EXPECT_EQ(NestedEstimate({table("a", ten, "", INT64_MAX), table("b", ten, "", INT64_MAX)}),
            INT64_MAX);

  // The writer refuses at the Begin that passes the bound, before that table's rows.
  MemoryFiles files;
  auto made = NewJSON(files, rec, generate::NeverStops());
  ASSERT_TRUE(made.ok());
  // The first half is within the bound and begins normally. The estimate carries over to the next
  // Begin, which is the one that fails, with the same message as the check made on the whole plan.
  ASSERT_TRUE((*made)->Begin(over[0]).ok());
  ASSERT_TRUE((*made)->End(over[0]).ok());
  const fault::Status begun = (*made)->Begin(over[1]);
  ASSERT_FALSE(begun.ok());
  EXPECT_EQ(begun.error().Message(), refused.error().Message());
  // Nothing has been created, because customers is kept until its family is complete and the
  // document is opened when first needed.
  EXPECT_TRUE(files.made.empty());

  // One file per table holds nothing, so it is never refused.
  recipe::Recipe perTable = rec;
  perTable.Output.FilePerEntity = true;
  EXPECT_TRUE(NestedFits(perTable, over).ok());
  MemoryFiles other;
  auto streaming = NewJSON(other, perTable, generate::NeverStops());
  ASSERT_TRUE(streaming.ok());
  EXPECT_TRUE((*streaming)->Begin(over[0]).ok());
}

TEST(JSONNested, WhatIsKeptIsCountedAgainstTheBoundToo) {
  // The plan knows no rows here, and the values are longer than any estimate. The table is
  // kept because another nests in it.
  const recipe::Recipe rec = jsonRecipe({entity("t", {"v"}), entity("c", {"w"}, {}, {"t"})}, false);
  MemoryFiles files;
  // Constructed directly because NewJSON has no parameter for the bound, here 2 MiB.
  JSON w(files, rec, generate::NeverStops(), 2 << 20);
  const dataset::Table t = table("t", {"v"});
  ASSERT_TRUE(w.Begin(t).ok());
  const std::string mib(1 << 20, 'x');
  ASSERT_TRUE(w.Write(row({mib})).ok());
  // Leaving out 1000 characters brings the two values to 2096152 bytes, 1000 short of the bound,
  // which leaves room for what is counted beyond the text. The third value then passes the bound
  // by far.
  ASSERT_TRUE(w.Write(row({mib.substr(1000)})).ok());
  const fault::Status s = w.Write(row({mib}));
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind(), Kind::kData);
  EXPECT_EQ(s.error().Message(),
            "the nested JSON document holds the whole dataset in memory until it is written, "
            "and this one would take about 3 MiB, more than the 2 MiB it may take");
  // The failure is kept, so Finish repeats it instead of writing a document from the rows already
  // held.
  EXPECT_EQ(w.Finish().error().Message(), s.error().Message());
  EXPECT_TRUE(files.made.empty());
}

TEST(JSONNested, ATableThatNestsNothingIsWrittenAsItComesUnlessAFamilyIsBeforeIt) {
  // p nests c; s stands alone. Whatever the order the tables begin in, the document holds
  // them in that order, and s is kept only while it waits behind p's family: held against a
  // bound far below its 40 kB of values, it passes exactly when it is not kept.
  const recipe::Recipe rec = jsonRecipe(
      {entity("p", {"id"}, {"id"}), entity("c", {"v"}, {}, {"p"}), entity("s", {"x"})}, false);
  // One value of 40000 bytes against the bound of 1000 used below: the small family fits in it,
  // but s does not once it has to be kept.
  const std::string wide(40000, 'w');
  const planned p{table("p", {"id"}), {row({"P1"}), row({"P2"})}};
  const planned c{table("c", {"v"}, "p"), {row({"b"}, 1), row({"a"}, 0)}};
  const planned s{table("s", {"x"}), {row({"S1"}), row({wide})}};
  const std::string family =
      "  \"p\": [\n"
      "    {\n      \"id\": \"P1\",\n      \"c\": [\n"
      "        {\n          \"v\": \"a\",\n          \"p\": \"P1\"\n        }\n      ]\n    },\n"
      "    {\n      \"id\": \"P2\",\n      \"c\": [\n"
      "        {\n          \"v\": \"b\",\n          \"p\": \"P2\"\n        }\n      ]\n    }\n"
      "  ]";
  const std::string alone = "  \"s\": [\n    {\n      \"x\": \"S1\"\n    },\n    {\n      \"x\": \"" +
                            wide + "\"\n    }\n  ]";
  struct Case {
    const char* order;
    std::vector<planned> tables;
    std::string want;
    bool kept;  // whether s is held until p's family is written
  };
  const Case cases[] = {
      {"s first", {s, p, c}, "{\n" + alone + ",\n" + family + "\n}\n", false},
      {"s between the parent and its child", {p, s, c}, "{\n" + family + ",\n" + alone + "\n}\n", true},
      {"s last", {p, c, s}, "{\n" + family + ",\n" + alone + "\n}\n", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.order);
    MemoryFiles files;
    ASSERT_TRUE(writeAll(files, rec, k.tables).ok());
    EXPECT_EQ(files.text("dataset.json"), k.want);

    // The second run repeats the case under the tight bound. The planned rows are 0, so Begin has
    // nothing to refuse and the count of records actually held decides.
    MemoryFiles bounded;
    JSON w(bounded, rec, generate::NeverStops(), 1000);
    fault::Status status = fault::Ok();
    for (const planned& t : k.tables) {
      // Calls are skipped after the first failure, so status still holds that failure at the end
      // and not the answer of a later call.
      if (status.ok()) status = w.Begin(t.table);
      for (const dataset::Record& r : t.rows) {
        if (status.ok()) status = w.Write(r);
      }
      if (status.ok()) status = w.End(t.table);
    }
    if (status.ok()) status = w.Finish();
    if (k.kept) {
      EXPECT_EQ(status.error().kind(), Kind::kData);
    } else {
      EXPECT_EQ(testkit::RefusalText(status), "");
      EXPECT_EQ(bounded.text("dataset.json"), k.want);
    }
  }
}

TEST(JSONNested, TheMemoryBoundCountsOnlyTheTablesKept) {
  // Ten columns a row and twice as many rows as the bound allows to be kept: refused when the
  // table nests another, passed when it nests nothing and streams.
  const std::vector<std::string> ten(10, "c");
  // Twice the bound over 264 bytes a row gives 8134407 rows, close to 2 GiB if they were kept.
  const std::int64_t rows = 2 * kNestedMemory / (10 * kNestedValueBytes + kNestedRowBytes);
  const recipe::Recipe rec = nestedRecipe();
  EXPECT_FALSE(NestedFits(rec, {table("customers", ten, "", rows)}).ok());
  EXPECT_TRUE(NestedFits(rec, {table("shops", ten, "", rows)}).ok());
  // Behind a family begun before it, the same table is kept, and counted.
  const dataset::Table customers = table("customers", ten);
  const dataset::Table orders = table("orders", ten, "customers");
  const dataset::Table lines = table("lines", ten, "orders");
  const dataset::Table notes = table("notes", ten, "customers");
  const dataset::Table shops = table("shops", ten, "", rows);
  EXPECT_TRUE(NestedFits(rec, {customers, orders, lines, notes, shops}).ok())
      << "the family is whole before shops begins";
  EXPECT_FALSE(NestedFits(rec, {customers, orders, shops, lines, notes}).ok());
  // A family the plan never makes whole is written at the end, so what follows it waits.
  EXPECT_FALSE(NestedFits(rec, {customers, orders, notes, shops}).ok());
}

TEST(JSONWriter, RefusalsOfBeginAndOfTheFiles) {
  struct Case {
    const char* what;
    bool perTable;
    recipe::Recipe rec;
    dataset::Table table;
    bool refuseCreate;
    Kind kind;
    std::string message;
  };
  // Here the child's own field has the parent's name, so the reference column would clash with it.
  // This differs from the nesting collision, is refused in the per-table layout, and is found at
  // Begin, not in NewJSON. The table p has not begun in this case, yet the clash is what gets
  // reported.
  recipe::Recipe selfNamed = jsonRecipe({entity("p", {"id"}, {"id"}), entity("c", {"p"}, {}, {"p"})}, true);
  const Case cases[] = {
      {"unknown entity", true, jsonRecipe({entity("t", {"a"})}, true), table("u", {"a"}), false,
       Kind::kRuntime, "no entity called u"},
      {"parent column", true, selfNamed, table("c", {"p"}, "p"), false, Kind::kConfig,
       "entities.c has a field called p and also belongs to an entity of that name, so the "
       "relation and the field would share a column"},
      {"file refused", true, jsonRecipe({entity("t", {"a"})}, true), table("t", {"a"}), true,
       Kind::kIO, "no files today"},
  };
  for (const Case& c : cases) {
    MemoryFiles files;
    // Set before NewJSON and Begin, since Create reads it at the moment it is called.
    files.refuseCreate = c.refuseCreate;
    auto made = NewJSON(files, c.rec, generate::NeverStops());
    ASSERT_TRUE(made.ok()) << c.what;
    const fault::Status s = (*made)->Begin(c.table);
    ASSERT_FALSE(s.ok()) << c.what;
    EXPECT_EQ(s.error().kind(), c.kind) << c.what;
    EXPECT_EQ(s.error().Message(), c.message) << c.what;
    // The failure is kept.
    EXPECT_EQ((*made)->Finish().error().Message(), c.message) << c.what;
  }
  recipe::Recipe latin = jsonRecipe({entity("t", {"a"})}, true);
  // The encoding is refused when the writer is made, so no Begin is needed to see it.
  latin.Output.Encoding = "latin1";
  MemoryFiles files;
  auto refused = NewJSON(files, latin, generate::NeverStops());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), Kind::kConfig);
}

TEST(JSONWriter, AFailedWriteIsReportedWhenTheFileCloses) {
  // Both layouts are tried with a file that refuses bytes and with one that refuses its close. The
  // caller sees the same kind and message in all four cases, not the file's own text such as "disk
  // full".
  for (const bool perTable : {true, false}) {
    for (const bool atClose : {false, true}) {
      MemoryFiles files;
      files.refuseBeyond = atClose ? std::string::npos : 10;
      files.refuseClose = atClose;
      std::vector<dataset::Record> rows;
      // About 60 kB of output, far more than the 10 bytes the file accepts when it is set to
      // refuse writes.
      for (int i = 0; i < 2000; ++i) rows.push_back(row({"value " + std::to_string(i)}));
      const fault::Status s = writeAll(files, jsonRecipe({entity("t", {"v"})}, perTable),
                                       {{table("t", {"v"}), rows}});
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(s.error().kind(), Kind::kIO);
      EXPECT_EQ(s.error().Message(), "cannot write the dataset");
    }
  }
}

}  // namespace
}  // namespace rvane::format
