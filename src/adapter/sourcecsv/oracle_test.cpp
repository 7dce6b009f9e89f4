// The source reader against Python's csv module: the same awkward rows written by Python in
// its dialects (and exported by the sqlite3 shell) must give exactly the rows and fields that
// Python itself reads back from each file.

#include <gtest/gtest.h>

#include "adapter/sourcecsv/testing.h"
#include "shared/utf8.h"
#include "testkit/oracle.h"

namespace rvane::sourcecsv {
namespace {

using testing::Rows;

// Each pair of hex digits becomes one byte, so "2c61" gives ",a"; a lone "-" stands for the empty
// string, and an odd last digit is dropped.
std::string unhex(std::string_view hex) {
  if (hex == "-") return "";
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return out;
}

// Empty parts are kept: "a,,b" gives three parts and an empty line gives one, so no field is lost
// from a record's count.
std::vector<std::string> split(const std::string& line, char at) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t to; (to = line.find(at, from)) != std::string::npos; from = to + 1) {
    parts.push_back(line.substr(from, to - from));
  }
  parts.push_back(line.substr(from));
  return parts;
}

struct Written {
  std::string path;
  std::string delimiter;
  Rows rows;  // as Python reads them, the header first
};

class OracleTest : public testing::Scratch {};

TEST_F(OracleTest, ReadsWhatPythonReads) {
  if (!rvane::testkit::PythonImports("csv, sqlite3")) GTEST_SKIP() << "no Python csv module";
  const std::vector<std::string> lines = rvane::testkit::ScriptLines(
      RVANE_SOURCE_DIR "/tests/sourcecsv/write_dialects.py", {dir_.string()}, "sourcecsv_dialects");
  std::vector<Written> files;
  for (const std::string& line : lines) {
    // A FILE line holds a path and a delimiter in hex; the lines after it, up to the next FILE
    // line, are that file's records.
    if (line.rfind("FILE ", 0) == 0) {
      const std::vector<std::string> parts = split(line, ' ');
      ASSERT_EQ(parts.size(), 3u) << line;
      files.push_back({parts[1], unhex(parts[2]), {}});
      continue;
    }
    // A record line before any FILE line would make files.back() undefined.
    ASSERT_FALSE(files.empty()) << line;
    std::vector<std::string> fields;
    // The values are in hex, so a comma or line feed inside one cannot split the record here.
    for (const std::string& hex : split(line, ',')) fields.push_back(unhex(hex));
    files.back().rows.push_back(std::move(fields));
  }
  // The exact count keeps a script that lists fewer files from passing with less compared.
  ASSERT_EQ(files.size(), 7u);

  for (const Written& w : files) {
    ASSERT_GE(w.rows.size(), 2u) << w.path;
    const char32_t delimiter = shared::DecodeAt(w.delimiter, 0).rune;
    fault::Result<std::unique_ptr<File>> opened = File::Open(w.path, delimiter, generate::NeverStops(), store::TheSystem());
    ASSERT_TRUE(opened.ok()) << w.path << ": " << opened.error().Text();
    // Rows leaves the header out: five rows from Python mean a count of four.
    EXPECT_EQ((*opened)->Table().Rows, static_cast<std::int64_t>(w.rows.size() - 1)) << w.path;
    const testing::Read read = testing::ReadAll(**opened);
    // ReadAll returns the rows read before a failure, so the failure's text is checked on its own.
    EXPECT_EQ(read.failed, "") << w.path;
    EXPECT_EQ(read.rows, w.rows) << w.path;
    EXPECT_EQ((*opened)->HadByteOrderMark(), w.path.ends_with("marked.csv")) << w.path;
  }
}

}  // namespace
}  // namespace rvane::sourcecsv
