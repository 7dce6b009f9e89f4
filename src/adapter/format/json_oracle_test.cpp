// An outside reader of the JSON files: Python's json module must read every file written through
// the staged file set as the records it was given, in both layouts, children inside their
// parents in order, and every value as the text written (bytes that are not UTF-8 as U+FFFD).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "adapter/format/json_writer.h"
#include "adapter/json/write.h"
#include "adapter/store/set.h"
#include "testkit/oracle.h"
#include "testkit/scratch.h"

namespace rvane::format {
namespace {

namespace fs = std::filesystem;

// Reads the expectation (every text in hexadecimal, so that what the writer is given reaches
// the reader unchanged) and the files, and compares them with member order kept.
const char* const kReader = R"(
import json, sys

def text(hexed):
    # Each byte that is not part of well-formed UTF-8 reads as one U+FFFD.
    return "".join("\ufffd" if "\udc80" <= ch <= "\udcff" else ch
                   for ch in bytes.fromhex(hexed).decode("utf-8", "surrogateescape"))

def want(node):
    if isinstance(node, list) and node and node[0] == "hex":
        return text(node[1])
    if isinstance(node, list) and node and node[0] == "object":
        return [(text(k), want(v)) for k, v in node[1]]
    if isinstance(node, list) and node and node[0] == "array":
        return [want(v) for v in node[1]]
    raise SystemExit("bad expectation %r" % (node,))

def pairs(items):
    return items

with open(sys.argv[1], encoding="utf-8") as f:
    expected = json.load(f)
failures = 0
for path, tree in expected:
    with open(path, "rb") as f:
        raw = f.read()
    got = json.loads(raw.decode("utf-8"), object_pairs_hook=pairs)
    if got != want(tree):
        failures += 1
        print("FAIL:", path, "reads as", repr(got)[:2000])
    if not raw.endswith(b"\n") or b"\r" in raw:
        failures += 1
        print("FAIL:", path, "does not end in one line feed or holds a carriage return")
if not failures:
    print("python json: %d files read back as written" % len(expected))
sys.exit(1 if failures else 0)
)";

// The hostile values of the dataset.
const std::vector<std::string>& awkward() {
  // The value with a zero byte needs its length of 10 given, or the string would end after nul.
  // The last value is 10001 bytes long. The broken values near the end are expected back with one
  // U+FFFD for each broken byte, not one for each run.
  static const std::vector<std::string> kValues = {
      "plain",
      "",
      "42",
      "-0.50",
      "O'Brien \"quoted\" \\ back\\slash",
      "tab\there, line\nbreak, cr\r, crlf\r\n",
      std::string("nul\0inside", 10),
      "\x01\x02\x1b\x1f\x7f controls",
      "\b\f",
      "<script>alert('&')</script>",
      "\u2028 and \u2029",
      "zażółć gęślą jaźń",
      "日本語テキスト",
      "\U0001F600 face, e\u0301 combined",
      "\xff broken",
      "\xe2\x82 cut short",
      "\xed\xa0\x80 surrogate",
      "\xc0\x80 overlong",
      std::string(5000, 'x') + "\n" + std::string(5000, 'y'),
  };
  return kValues;
}

// One node of the expectation: ["hex", text], ["object", [[name, node]...]], ["array", [...]].
struct member;

// A member is a struct of its own rather than a pair: a pair needs the node complete where
// the node's own member list is declared, which not every standard library allows.
struct node {
  // Says which of the three fields below holds the content: text, members or items. Text is the
  // default, so textNode has nothing to set but the text.
  enum class kind { kText, kObject, kArray } is = kind::kText;
  std::string text;
  std::vector<member> members;
  std::vector<node> items;
};

struct member {
  std::string name;
  node value;
};

// Keeps the raw bytes, broken UTF-8 included; the replacement by U+FFFD is worked out in the
// reader script.
node textNode(std::string t) {
  node n;
  n.text = std::move(t);
  return n;
}

// Writes a node as a tagged pair, so that the reader can tell text, object and array apart and
// keep the member order. The text A' becomes ["hex", "4127"]. Names and texts go out as
// hexadecimal digits alone, so a mistake in the JSON writer's escaping cannot hide in the
// expectation as well.
void put(json::Writer& out, const node& n) {
  (void)out.BeginArray();
  static const char* const kHex = "0123456789abcdef";
  const auto hex = [&](const std::string& s) {
    std::string h;
    // unsigned char keeps both indexes within 0 to 15: where char is signed, 0xff would be -1 and
    // shift to a negative index.
    for (unsigned char c : s) {
      h += kHex[c >> 4];
      h += kHex[c & 15];
    }
    return h;
  };
  switch (n.is) {
    case node::kind::kText:
      (void)out.String("hex");
      (void)out.String(hex(n.text));
      break;
    case node::kind::kObject:
      (void)out.String("object");
      (void)out.BeginArray();
      for (const auto& [name, value] : n.members) {
        (void)out.BeginArray();
        (void)out.String(hex(name));
        put(out, value);
        (void)out.EndArray();
      }
      (void)out.EndArray();
      break;
    case node::kind::kArray:
      (void)out.String("array");
      (void)out.BeginArray();
      for (const node& item : n.items) put(out, item);
      (void)out.EndArray();
      break;
  }
  (void)out.EndArray();
}

// write takes one layout from recipe to commit and builds the expected trees beside it; readBack
// hands both to Python. Each test calls the two once.
class JSONOracle : public testkit::Scratch {
 protected:

  // Writes customers (keyed, hostile names and values), their orders (keyed, one composite
  // name) and the lines of each order into a directory of its own, and gives what each file
  // should read as.
  std::vector<std::pair<std::string, node>> write(bool perTable) {
    const std::string customers = "customers ü & co";  // a file name too
    const std::vector<std::string> cc = {"id", "name \"<&>\"", "the \"note\"\n"};
    recipe::Recipe rec;
    rec.Output.Format = dataset::Form::kJSON;
    rec.Output.FilePerEntity = perTable;
    recipe::Entity c;
    c.Name = customers;
    c.PrimaryKey = {"id"};
    for (const std::string& f : cc) c.Fields.push_back(recipe::Field{.Name = f});
    recipe::Entity o;
    o.Name = "orders";
    // Two key columns: a line refers to its order by both values joined with a hyphen, such as
    // O2-1.
    o.PrimaryKey = {"no", "line"};
    for (const char* f : {"no", "line", "total"}) o.Fields.push_back(recipe::Field{.Name = f});
    o.Parents.push_back(recipe::Parent{customers, 0, 3});
    recipe::Entity l;
    l.Name = "lines";
    l.Fields.push_back(recipe::Field{.Name = "sku"});
    l.Parents.push_back(recipe::Parent{"orders", 0, 3});
    rec.Entities = {c, o, l};

    const std::string sub = perTable ? "per-table" : "nested";
    store::Set set((dir_ / sub).string(), false, store::TheSystem());
    StagedFiles files(set);
    auto made = NewJSON(files, rec, generate::NeverStops());
    EXPECT_TRUE(made.ok());
    JSON& w = **made;
    const auto& values = awkward();
    const std::size_t n = values.size();

    std::vector<node> customerRows, orderRows, lineRows;
    dataset::Table ct{.Entity = customers, .Columns = cc};
    EXPECT_TRUE(w.Begin(ct).ok());
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < n; ++i) {
      dataset::Record r;
      keys.push_back("C" + std::to_string(i) + values[i]);
      // The shift by 5 puts a different awkward value in the last column; with the wrap-around
      // each value appears once in each of the last two columns.
      r.Values = {keys.back(), values[i], values[(i + 5) % n]};
      EXPECT_TRUE(w.Write(r).ok());
      node row;
      row.is = node::kind::kObject;
      for (std::size_t k = 0; k < cc.size(); ++k) row.members.push_back({cc[k], textNode(r.Values[k])});
      customerRows.push_back(row);
    }
    EXPECT_TRUE(w.End(ct).ok());

    // Orders: customer i gets i % 3 orders, written customer after customer but interleaved
    // by their line numbers, so that each customer's orders have to be gathered.
    dataset::Table ot{.Entity = "orders", .Columns = {"no", "line", "total"}, .Parent = customers};
    EXPECT_TRUE(w.Begin(ot).ok());
    std::vector<std::vector<std::size_t>> ordersOf(n);
    std::vector<std::string> orderKeys;
    std::vector<std::int64_t> orderParent;
    for (std::size_t round = 0; round < 2; ++round) {
      for (std::size_t i = 0; i < n; ++i) {
        // With 19 customers the first round writes an order for 12 of them and the second another
        // for 6, 18 in all. Customer 2 has its orders at rows 1 and 12.
        if (round >= i % 3) continue;
        dataset::Record r;
        r.Values = {"O" + std::to_string(i), std::to_string(round), values[(i + round) % n]};
        // The parent is given by its row number in the customers table, counted from 0, not by its
        // key.
        r.Parent = static_cast<std::int64_t>(i);
        EXPECT_TRUE(w.Write(r).ok());
        ordersOf[i].push_back(orderRows.size());
        orderKeys.push_back(r.Values[0] + "-" + r.Values[1]);
        orderParent.push_back(r.Parent);
        node row;
        row.is = node::kind::kObject;
        // The last member is not among the record's values: it bears the parent table's name and
        // holds the parent's key, which the writer has to add.
        row.members = {{"no", textNode(r.Values[0])},
                       {"line", textNode(r.Values[1])},
                       {"total", textNode(r.Values[2])},
                       {customers, textNode(keys[i])}};
        orderRows.push_back(row);
      }
    }
    EXPECT_TRUE(w.End(ot).ok());

    dataset::Table lt{.Entity = "lines", .Columns = {"sku"}, .Parent = "orders"};
    EXPECT_TRUE(w.Begin(lt).ok());
    std::vector<std::vector<std::size_t>> linesOf(orderRows.size());
    for (std::size_t j = 0; j < 2 * orderRows.size(); ++j) {
      const std::size_t order = (j * 7) % orderRows.size();
      dataset::Record r;
      r.Values = {values[j % n]};
      r.Parent = static_cast<std::int64_t>(order);
      EXPECT_TRUE(w.Write(r).ok());
      linesOf[order].push_back(lineRows.size());
      node row;
      row.is = node::kind::kObject;
      row.members = {{"sku", textNode(r.Values[0])}, {"orders", textNode(orderKeys[order])}};
      lineRows.push_back(row);
    }
    EXPECT_TRUE(w.End(lt).ok());
    // Finish follows the End of the last table, and the set is committed after that; Python reads
    // the files only once this function has returned.
    EXPECT_TRUE(w.Finish().ok());
    EXPECT_TRUE(set.Commit().ok());

    const auto array = [](std::vector<node> items) {
      node a;
      a.is = node::kind::kArray;
      a.items = std::move(items);
      return a;
    };
    // One file for each table, with the rows in the order written and no nesting; a child names
    // its parent only through the key in its last member.
    if (perTable) {
      return {{(dir_ / sub / (customers + ".json")).string(), array(customerRows)},
              {(dir_ / sub / "orders.json").string(), array(orderRows)},
              {(dir_ / sub / "lines.json").string(), array(lineRows)}};
    }
    // Nodes are copied by value, so the tree is built from the inside out: lines go into an order
    // before that order is copied into its customer. Children follow the parent's own members, in
    // the order they were written. A customer without orders, such as 0 or 3, is expected to have
    // an empty array and not a missing member.
    std::vector<node> nestedCustomers;
    for (std::size_t i = 0; i < n; ++i) {
      node customer = customerRows[i];
      std::vector<node> orders;
      for (const std::size_t k : ordersOf[i]) {
        node order = orderRows[k];
        std::vector<node> lines;
        for (const std::size_t m : linesOf[k]) lines.push_back(lineRows[m]);
        order.members.push_back({"lines", array(lines)});
        orders.push_back(order);
      }
      customer.members.push_back({"orders", array(orders)});
      nestedCustomers.push_back(customer);
    }
    node document;
    document.is = node::kind::kObject;
    document.members = {{customers, array(nestedCustomers)}};
    return {{(dir_ / sub / "dataset.json").string(), document}};
  }

  // Gives true only if the reader script exits with 0, so a mismatch, a missing file and a Python
  // that cannot be started all count as failure.
  bool readBack(const std::vector<std::pair<std::string, node>>& files) {
    json::StringSink text;
    {
      json::Writer out(text);
      (void)out.BeginArray();
      // The paths of the files to read travel inside the expectation and not on the command line,
      // so the ampersand and the spaces in a file name never reach the shell.
      for (const auto& [path, tree] : files) {
        (void)out.BeginArray();
        (void)out.String(path);
        put(out, tree);
        (void)out.EndArray();
      }
      (void)out.EndArray();
      EXPECT_TRUE(out.Flush().ok());
    }
    const fs::path expected = dir_ / "expected.json";
    const fs::path reader = dir_ / "read_back.py";
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before Python starts; binary mode keeps line feeds as they are.
    std::ofstream(expected, std::ios::binary) << text.Text();
    std::ofstream(reader, std::ios::binary) << kReader;
    const std::string command =
        std::string(testkit::kPython) + " '" + reader.string() + "' '" + expected.string() + "'";
    return std::system(command.c_str()) == 0;
  }

};

// Three files are read: 19 customers, 18 orders and 36 lines.
TEST_F(JSONOracle, PythonReadsEveryTableFileAsTheRecords) { EXPECT_TRUE(readBack(write(true))); }

TEST_F(JSONOracle, PythonReadsTheNestedDocumentAsTheRecordsInTheirParents) {
  EXPECT_TRUE(readBack(write(false)));
}

}  // namespace
}  // namespace rvane::format
