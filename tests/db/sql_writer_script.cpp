// Writes a hand-built dataset through the SQL writer, so that tests/db/sql_writer_load.py can
// load it into a real database and read every value back.
//
// sql_writer_script <dialect> <create|plain> <shared|per-table> <directory>
// The dataset: customers keyed on a text holding quotes, backslashes, line breaks and non-ASCII
// text; accounts belonging to customers and payments belonging to accounts; orders with a key
// of two fields belonging to customers; a table whose names are as long as the database takes. Fields of every shape, nullable and unique ones, values that are empty or absent,
// and hostile texts (NUL, 0x1A, "$(", bytes that are not UTF-8, very long texts).
//
// The files go through the staged file set into the directory; expect.json beside them lists
// the files in the order written and every table with its columns, declared types, keys and
// rows, each value in hexadecimal (null when absent), the parent reference last.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "adapter/format/sql.h"
#include "adapter/format/typed_values_test.h"
#include "adapter/json/write.h"
#include "adapter/store/set.h"

namespace {

using rvane::dataset::Record;
using rvane::dataset::Table;
using rvane::recipe::Entity;
using rvane::recipe::Field;

// One table in the two forms the writer needs, entity for the recipe and planned for Begin and
// End, together with its rows. A row's Parent is a zero-based index into the rows of the parent
// table, so reordering a parent's rows moves its children.
struct table {
  Entity entity;
  Table planned;
  std::vector<Record> rows;
  std::vector<std::string> parentKeys;  // the key of each row's parent, as the writer sees it
};

// Both ends are included: bytes(1, 255) gives 255 bytes. The counter is an int because an unsigned
// char could never pass 255 and the loop would not end.
std::string bytes(int from, int to) {
  std::string out;
  for (int b = from; b <= to; ++b) out += static_cast<char>(b);
  return out;
}

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Positions matter here. dataset() picks texts by index, gives customer i the text i, and builds
// order keys from the first twenty, which are all short. Inserting a value early shifts which rows
// are null and which texts reach a key, so new values belong at the end.
const std::vector<std::string>& hostile() {
  static const std::vector<std::string> kValues = {
      "plain",
      "",
      "O'Brien",
      "''",
      "'); DROP TABLE x; --",
      "\\",
      "C:\\temp\\new",
      "ends in a backslash \\",
      "\\0\\n\\r\\Z\\x00\\\\",
      std::string("a\0b", 3),
      std::string(1, '\0'),
      "a\nb",
      "\r\n",
      "x\rGO\r\n",
      "\nGO\n",
      "\x1a",
      "e\x1aof",
      "$(x)",
      "$(",
      "$$((",
      "$$dollar$$ $tag$ x $tag$",
      ":foo :'foo' \\i /etc/passwd",
      "E'x' N'y' X'00'",
      "zażółć gęślą jaźń",
      "日本語テキスト",
      "\U0001F600 face, e\u0301 combined",
      "\u2028\u2029\u0085 separators",
      "\x7f\x01\x02\x1b\x08 controls",
      "\xff",
      "a\xff\xfe" "b",
      "\xe2\x82",
      "\xc0\x80",
      "\xed\xa0\x80",
      bytes(1, 255),
      std::string(100000, 'x'),
      repeat("ab\n", 3000),
      std::string(2000, '\0'),
      repeat("\xe2\x82\xac'\\\n", 1500),
  };
  return kValues;
}

// The flags come as unique, then required: field("name", "", false, true) is required but may
// repeat.
Field field(std::string name, std::string type = "", bool unique = false, bool required = false) {
  Field f;
  f.Name = std::move(name);
  f.Type = rvane::recipe::ReadType(type);
  f.Unique = unique;
  f.Required = required;
  return f;
}

Record record(std::vector<std::string> values, std::vector<bool> absent = {},
              std::int64_t parent = rvane::dataset::kNoParent) {
  Record r;
  r.Values = std::move(values);
  r.Absent = std::move(absent);
  // Callers may leave out trailing flags or the whole list; the missing ones become false. An
  // absent field still keeps its text in Values, so the flag must be looked at before the value.
  r.Absent.resize(r.Values.size(), false);
  r.Parent = parent;
  return r;
}

// Call this once the fields and rows are complete and before the table is copied into the result:
// the row count and column names are taken as they stand now. The parent goes into both forms so
// that the recipe and the planned table agree.
void plan(table& t, std::string parent = "") {
  t.planned.Entity = t.entity.Name;
  t.planned.Columns = t.entity.FieldNames();
  t.planned.Rows = static_cast<std::int64_t>(t.rows.size());
  t.planned.Parent = std::move(parent);
  if (!t.planned.Parent.empty()) {
    t.entity.Parents.push_back(rvane::recipe::Parent{t.planned.Parent, 0, 3});
  }
}

// The longest names the database takes: MySQL counts 64 characters, whatever bytes they take;
// PostgreSQL keeps 63 bytes and a longer name is refused before writing.
std::pair<std::string, std::vector<std::string>> longNames(std::string_view dialect) {
  // 11 + 53 and 7 + 57 both make 64 characters, though the bytes are more, since each accented
  // letter takes two.
  if (dialect == "mysql") {
    return {"long_table_" + repeat("ą", 53), {"k", "column_" + repeat("é", 57)}};
  }
  // Here the bytes count: 11 + 26 * 2 and 7 + 28 * 2 both make 63.
  if (dialect == "postgresql") {
    return {"long_table_" + repeat("ą", 26), {"k", "column_" + repeat("é", 28)}};
  }
  return {"long_table_" + repeat("ą", 100), {"k", "column_" + repeat("é", 100)}};
}

// Tables are listed with parents ahead of their children, and main writes them in this order. The
// dialect changes nothing but the names in the last table.
std::vector<table> dataset(std::string_view dialect) {
  const std::vector<std::string>& texts = hostile();
  const std::size_t n = texts.size();
  std::vector<table> out;

  table customers;
  customers.entity.Name = "customers";
  customers.entity.PrimaryKey = {"id"};
  customers.entity.Fields = {field("id"),           field("name", "", false, true),
                             field("email", "", true), field("born", "date"),
                             field("credit", "decimal"), field("visits", "integer"),
                             field("token", "uuid"),    field("the \"note\" `x` [y]")};
  const std::vector<std::string> dates = {"1990-01-31", "2000-02-29", "1800-12-01", "2299-06-15"};
  const std::vector<std::string> credits = {"12.50", "-0.05", "0.00", "99999.99", "-99999.99"};
  const std::vector<std::string> visits = {"0", "42", "-7", "999999999", "-999999999"};
  for (std::size_t i = 0; i < n; ++i) {
    // Keys hold the short hostile texts; a database keeps at most 255 characters of a key.
    const std::string& t = texts[i];
    // The index keeps keys apart, as no text begins with a digit. Sizes are in bytes, so cutting
    // at 7 can split a character: the last text repeats a 6-byte piece, and its cut ends in the
    // lone first byte of a euro sign.
    const std::string key = "C" + std::to_string(i) + (t.size() <= 40 ? t : t.substr(0, 7));
    char token[64];
    // The text is 36 characters and a closing NUL, well within the buffer. The last group is the
    // row index, which alone makes every token distinct.
    std::snprintf(token, sizeof token, "%08x-0000-4000-8000-%012x",
                  static_cast<unsigned>(i * 2654435761u % 0xffffffffu), static_cast<unsigned>(i));
    // Nulls fall at a different step in each nullable column. Email is null exactly where its text
    // would be empty, so the unique column never gets a repeated value. Some values are always
    // null here: i % 4 == 3 picks both the last date and the null flag. Accounts and payments
    // carry the values hidden this way, so check them before changing a step.
    customers.rows.push_back(record(
        {key, i % 2 == 0 ? "zażółć " + std::to_string(i) : "日本 " + std::to_string(i),
         i % 3 == 0 ? "" : "user" + std::to_string(i) + "@example.com", dates[i % dates.size()],
         credits[i % credits.size()], visits[i % visits.size()], token, t},
        {false, false, i % 3 == 0, i % 4 == 3, i % 5 == 4, false, i % 6 == 5, i % 7 == 6}));
  }
  plan(customers);
  out.push_back(customers);

  table accounts;
  accounts.entity.Name = "accounts";
  accounts.entity.PrimaryKey = {"number"};
  accounts.entity.Fields = {field("number"), field("opened", "date"), field("label")};
  // Customers get 0, 1 or 2 accounts in turn, so some parents have no child. The labels are never
  // null and between them hold every text but the first, including those whose customer note is
  // null.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < i % 3; ++k) {
      // The quote, backslash and line break end up in the payments' parent references too, so
      // escaping is tried on both sides of the link.
      const std::string number = "A" + std::to_string(i) + "-" + std::to_string(k) + "'\\\n";
      accounts.rows.push_back(record({number, dates[(i + k) % dates.size()], texts[(i + k) % n]},
                                     {false, k == 1, false}, static_cast<std::int64_t>(i)));
    }
  }
  plan(accounts, "customers");
  out.push_back(accounts);

  table payments;
  payments.entity.Name = "payments";
  payments.entity.Fields = {field("amount", "decimal", false, true), field("memo")};
  // Accounts get 0 to 3 payments in turn, and the third has a null memo. This table has no primary
  // key, so describe lists an empty key for it.
  for (std::size_t a = 0; a < accounts.rows.size(); ++a) {
    for (std::size_t k = 0; k < a % 4; ++k) {
      payments.rows.push_back(record({credits[(a + k) % credits.size()], texts[(a * 3 + k) % n]},
                                     {false, k == 2}, static_cast<std::int64_t>(a)));
    }
  }
  plan(payments, "accounts");
  out.push_back(payments);

  table orders;
  orders.entity.Name = "orders";
  orders.entity.PrimaryKey = {"no", "line"};
  Field line = field("line", "integer");
  line.MinValue = "1";
  line.MaxValue = "99";
  Field amount = field("amount", "decimal");
  amount.MinValue = "-0.5";
  Field state = field("state");
  state.Values = std::vector<std::string>{"new", "it's", "done \"x\""};
  state.MaxLength = 12;
  state.HasMaxLength = true;
  orders.entity.Fields = {field("no"), line, amount, state, field("remark")};
  // Every second customer gets two orders that share "no" and differ in "line", so a key on the
  // first field alone would clash. Both states are null when i is a multiple of 4.
  for (std::size_t i = 0; i < n; i += 2) {
    for (std::size_t k = 1; k <= 2; ++k) {
      orders.rows.push_back(record({"O" + std::to_string(i) + texts[i % 20], std::to_string(k),
                                    k == 1 ? "-0.50" : "12.00", (*state.Values)[(i + k) % 3],
                                    texts[(i + k) % n]},
                                   {false, false, false, i % 4 == 0, k == 2},
                                   static_cast<std::int64_t>(i)));
    }
  }
  plan(orders, "customers");
  out.push_back(orders);

  table longest;
  const auto [name, columns] = longNames(dialect);
  longest.entity.Name = name;
  longest.entity.PrimaryKey = {"k"};
  longest.entity.Fields = {field(columns[0], "integer"), field(columns[1])};
  // The second row's long-named column is null although its text is empty, which keeps null and
  // the empty string apart.
  longest.rows = {record({"1", "ünïcödé"}), record({"2", ""}, {false, true})};
  plan(longest);
  out.push_back(longest);
  return out;
}

// Hexadecimal lets bytes that are not UTF-8 pass through JSON unchanged. The loop variable is
// unsigned so that 0xff gives the digits 15 and 15; a negative char would index outside kDigits.
std::string hex(std::string_view s) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(2 * s.size());
  for (const unsigned char c : s) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// The key text a child row carries: the parent's one key field of the parent row.
std::string keyOf(const table& parent, std::int64_t row) {
  const std::string& key = parent.entity.PrimaryKey.front();
  for (std::size_t c = 0; c < parent.planned.Columns.size(); ++c) {
    if (parent.planned.Columns[c] == key) return parent.rows[static_cast<std::size_t>(row)].Values[c];
  }
  return "";
}

// Columns, types and the cells of each row share one order, so a reader can match them by
// position. Results of the single calls are dropped; main tests Flush once the whole document is
// written.
void describe(rvane::json::Writer& out, const std::vector<table>& tables,
              const std::vector<std::string>& files) {
  (void)out.BeginObject();
  (void)out.Key("files");
  (void)out.BeginArray();
  for (const std::string& f : files) (void)out.String(f);
  (void)out.EndArray();
  (void)out.Key("tables");
  (void)out.BeginArray();
  for (const table& t : tables) {
    (void)out.BeginObject();
    (void)out.Key("name");
    (void)out.String(t.entity.Name);
    (void)out.Key("columns");
    (void)out.BeginArray();
    for (const Field& f : t.entity.Fields) (void)out.String(f.Name);
    (void)out.EndArray();
    (void)out.Key("types");
    (void)out.BeginArray();
    for (const Field& f : t.entity.Fields) (void)out.String(rvane::recipe::Text(f.Type));
    (void)out.EndArray();
    (void)out.Key("key");
    (void)out.BeginArray();
    for (const std::string& k : t.entity.PrimaryKey) (void)out.String(k);
    (void)out.EndArray();
    (void)out.Key("unique");
    (void)out.BeginArray();
    for (const Field& f : t.entity.Fields) {
      if (f.Unique) (void)out.String(f.Name);
    }
    (void)out.EndArray();
    (void)out.Key("parent");
    (void)out.String(t.planned.Parent);
    // A table without a parent has an empty parent name, which matches no table, so the pointer
    // stays null.
    const table* parent = nullptr;
    for (const table& p : tables) {
      if (p.entity.Name == t.planned.Parent) parent = &p;
    }
    (void)out.Key("parent_key");
    (void)out.String(parent == nullptr ? "" : parent->entity.PrimaryKey.front());
    (void)out.Key("rows");
    (void)out.BeginArray();
    for (const Record& r : t.rows) {
      (void)out.BeginArray();
      for (std::size_t c = 0; c < r.Values.size(); ++c) {
        if (r.AbsentAt(c)) {
          (void)out.Null();
        } else {
          (void)out.String(hex(r.Values[c]));
        }
      }
      // Child rows are one cell longer than the column list: an account has three fields and then
      // its customer's key.
      if (parent != nullptr) (void)out.String(hex(keyOf(*parent, r.Parent)));
      (void)out.EndArray();
    }
    (void)out.EndArray();
    (void)out.EndObject();
  }
  (void)out.EndArray();
  (void)out.EndObject();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: sql_writer_script <dialect> <create|plain> <shared|per-table> <dir>\n";
    return 2;
  }
  const std::string dialect = argv[1], mode = argv[2], layout = argv[3], dir = argv[4];
  std::vector<table> tables = dataset(dialect);

  rvane::recipe::Recipe rec;
  rec.Output.Format = rvane::dataset::Form::kSQL;
  rec.Output.Dialect = rvane::dataset::ParseDialect(dialect);
  // Any word other than "create" means plain, and any layout other than "per-table" means shared;
  // neither is reported as an error.
  rec.Output.CreateTables = mode == "create";
  rec.Output.FilePerEntity = layout == "per-table";
  // The entities are copied after dataset() has run plan on them, so they already name their
  // parents.
  for (const table& t : tables) rec.Entities.push_back(t.entity);

  const rvane::format::testing::TypedValues values;
  rvane::store::Set set(dir, false, rvane::store::TheSystem());
  rvane::format::StagedFiles files(set);
  auto made = rvane::format::NewSQL(files, rec, &values);
  if (!made.ok()) {
    std::cerr << "refused: " << made.error().Text() << "\n";
    return 1;
  }
  rvane::format::SQL& w = **made;
  for (const table& t : tables) {
    rvane::fault::Status s = w.Begin(t.planned);
    // The status is tested before each row, so the first failure ends the loop and is still in s
    // to be reported; End is then skipped.
    for (std::size_t i = 0; s.ok() && i < t.rows.size(); ++i) s = w.Write(t.rows[i]);
    if (s.ok()) s = w.End(t.planned);
    if (!s.ok()) {
      std::cerr << "writing " << t.entity.Name << ": " << s.error().Text() << "\n";
      return 1;
    }
  }
  rvane::fault::Status s = w.Finish();
  // Commit follows a successful Finish alone. Every earlier failure returns without reaching it.
  if (s.ok()) s = set.Commit();
  if (!s.ok()) {
    std::cerr << "finishing: " << s.error().Text() << "\n";
    return 1;
  }
  rvane::json::StringSink text;
  rvane::json::Writer out(text);
  describe(out, tables, files.Created());
  if (!out.Flush().ok()) return 1;
  // Written straight into the directory, outside the staged set and after Commit, so a run that
  // fails earlier writes no expectations.
  std::ofstream expect(dir + "/expect.json", std::ios::binary);
  expect << text.Text();
  // Closing first pushes out buffered bytes, so the test below also sees a write that fails late,
  // as well as a file that could not be opened.
  expect.close();
  return expect ? 0 : 1;
}
