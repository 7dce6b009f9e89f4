// Outside readers of the CSV files: Python's csv module and the sqlite3 shell's CSV import
// must read back every value as it was written, through the staged file set and its commit.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "adapter/format/csv.h"
#include "adapter/json/write.h"
#include "adapter/store/set.h"
#include "testkit/oracle.h"
#include "testkit/scratch.h"

namespace rvane::format {
namespace {

namespace fs = std::filesystem;

struct written {
  std::string file;
  std::string delimiter;
  std::vector<std::vector<std::string>> rows;  // the header first, as a reader should see it
};

// Values that tempt a CSV writer or reader into a mistake, each with what a reader gives.
const std::vector<std::pair<std::string, std::string>>& awkward() {
  static const std::vector<std::pair<std::string, std::string>> kValues = {
      {"plain", "plain"},
      {"a,b", "a,b"},
      {"a;b", "a;b"},
      {"tab\there", "tab\there"},
      {"sec§tion", "sec§tion"},
      {"say \"hi\"", "say \"hi\""},
      {"\"", "\""},
      {"\"\"", "\"\""},
      {"line\r\nbreak", "line\r\nbreak"},
      {"cr\ronly", "cr\ronly"},
      {"lf\nonly", "lf\nonly"},
      {"\n", "\n"},
      {"   leading", "   leading"},
      {"trailing   ", "trailing   "},
      {"   ", "   "},
      {"zażółć gęślą jaźń, 日本語", "zażółć gęślą jaźń, 日本語"},
      {"", ""},
  };
  return kValues;
}

class CSVOracle : public testkit::Scratch {
 protected:

  // Writes customers and their orders with the delimiter into a directory of their own and
  // gives what each file should read as.
  std::vector<written> write(const std::string& delimiter, const std::string& sub) {
    recipe::Recipe rec;
    rec.Output.Delimiter = delimiter;
    recipe::Entity customers;
    customers.Name = "customers";
    customers.PrimaryKey = {"id"};
    for (const char* f : {"id", "name", "the \"note\", kept"}) {
      customers.Fields.push_back(recipe::Field{.Name = f});
    }
    recipe::Entity orders;
    orders.Name = "orders";
    orders.Fields.push_back(recipe::Field{.Name = "total"});
    orders.Parents.push_back(recipe::Parent{"customers", 0, 2});
    rec.Entities = {customers, orders};

    store::Set set((dir_ / sub).string(), false, store::TheSystem());
    StagedFiles files(set);
    auto made = NewCSV(files, rec);
    EXPECT_TRUE(made.ok());
    CSV& w = **made;

    written c{(dir_ / sub / "customers.csv").string(), delimiter.empty() ? "," : delimiter,
              {{"id", "name", "the \"note\", kept"}}};
    written o{(dir_ / sub / "orders.csv").string(), c.delimiter, {{"total", "customers"}}};
    dataset::Table ct;
    ct.Entity = "customers";
    ct.Columns = c.rows[0];
    EXPECT_TRUE(w.Begin(ct).ok());
    const auto& values = awkward();
    for (std::size_t i = 0; i < values.size(); ++i) {
      dataset::Record r;
      // The key itself is awkward, so that the parent column of the orders is too.
      const std::string id = "C" + std::to_string(i) + values[i].first;
      r.Values = {id, values[i].first, values[(i + 3) % values.size()].first};
      r.Absent = {false, false, i % 2 == 0};  // absent or empty, a reader sees an empty text
      if (i % 2 == 0) r.Values[2].clear();
      EXPECT_TRUE(w.Write(r).ok());
      c.rows.push_back(r.Values);
    }
    EXPECT_TRUE(w.End(ct).ok());

    dataset::Table ot;
    ot.Entity = "orders";
    ot.Columns = {"total"};
    ot.Parent = "customers";
    EXPECT_TRUE(w.Begin(ot).ok());
    for (std::int64_t parent = -1; parent <= static_cast<std::int64_t>(values.size()); ++parent) {
      dataset::Record r;
      r.Values = {values[static_cast<std::size_t>(parent + 1) % values.size()].first};
      r.Parent = parent;
      EXPECT_TRUE(w.Write(r).ok());
      const bool owned = parent >= 0 && parent < static_cast<std::int64_t>(values.size());
      o.rows.push_back({r.Values[0], owned ? c.rows[static_cast<std::size_t>(parent) + 1][0] : ""});
    }
    EXPECT_TRUE(w.End(ot).ok());
    EXPECT_TRUE(w.Finish().ok());
    EXPECT_TRUE(set.Commit().ok());
    EXPECT_EQ(files.Created(), (std::vector<std::string>{"customers.csv", "orders.csv"}));
    return {c, o};
  }

  // Runs the outside reader over what was written; true when it read every file as meant.
  bool readBack(const std::string& reader, const std::vector<written>& files) {
    json::StringSink text;
    {
      json::Writer out(text);
      (void)out.BeginArray();
      for (const written& f : files) {
        (void)out.BeginObject();
        (void)out.Key("file");
        (void)out.String(f.file);
        (void)out.Key("delimiter");
        (void)out.String(f.delimiter);
        (void)out.Key("rows");
        (void)out.BeginArray();
        for (const auto& row : f.rows) {
          (void)out.BeginArray();
          for (const std::string& v : row) (void)out.String(v);
          (void)out.EndArray();
        }
        (void)out.EndArray();
        (void)out.EndObject();
      }
      (void)out.EndArray();
      EXPECT_TRUE(out.Flush().ok());
    }
    const fs::path expected = dir_ / ("expected-" + reader + ".json");
    std::ofstream(expected, std::ios::binary) << text.Text();
    const std::string command = std::string(testkit::kPython) + " " RVANE_SOURCE_DIR "/tests/csv/read_back.py " +
                                reader + " '" + expected.string() + "'";
    return std::system(command.c_str()) == 0;
  }

};

TEST_F(CSVOracle, PythonReadsEveryValueBack) {
  std::vector<written> all;
  int n = 0;
  for (const char* delimiter : {"", ";", "\t", "|", "§"}) {
    for (written& f : write(delimiter, "d" + std::to_string(n++))) all.push_back(std::move(f));
  }
  EXPECT_TRUE(readBack("python", all));
}

TEST_F(CSVOracle, SqliteImportsEveryRow) {
  std::vector<written> all;
  int n = 0;
  for (const char* delimiter : {",", ";", "|"}) {
    for (written& f : write(delimiter, "d" + std::to_string(n++))) all.push_back(std::move(f));
  }
  EXPECT_TRUE(readBack("sqlite", all));
}

}  // namespace
}  // namespace rvane::format
