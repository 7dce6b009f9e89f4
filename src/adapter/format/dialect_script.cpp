// Writes a small load script through one dialect's opening, quoting, literal and statement
// rules, so that the database tests under tests/db can run it in the real database.
//
// dialect_script <dialect> <input> <output> <value type>
// The input holds hexadecimal lines: the table name, the key column's name, the value column's
// name, then one value a line. The script creates the table and inserts each value with its
// line number (from 1) as the key, the key written as a literal too.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "adapter/format/dialect.h"

namespace {

bool unhex(const std::string& line, std::string& out) {
  if (line.size() % 2 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < line.size(); i += 2) {
    unsigned value = 0;
    if (std::sscanf(line.c_str() + i, "%2x", &value) != 1) return false;
    out += static_cast<char>(value);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: dialect_script <dialect> <input> <output> <value type>\n";
    return 2;
  }
  const std::optional<rvane::dataset::Dialect> which = rvane::dataset::ParseDialect(argv[1]);
  if (!which) {
    std::cerr << "no dialect called " << argv[1] << "\n";
    return 2;
  }
  const rvane::format::Dialect d = rvane::format::DialectOf(*which);
  std::ifstream in(argv[2]);
  std::vector<std::string> lines;
  for (std::string line, bytes; std::getline(in, line);) {
    if (!unhex(line, bytes)) {
      std::cerr << "not hexadecimal: " << line << "\n";
      return 2;
    }
    lines.push_back(bytes);
  }
  if (lines.size() < 3) {
    std::cerr << "the input needs a table name and two column names\n";
    return 2;
  }
  for (const std::string& names : {lines[0], lines[1], lines[2]}) {
    if (const rvane::fault::Status taken = d.nameFits(names); !taken.ok()) {
      std::cerr << "name refused: " << taken.error().Text() << "\n";
      return 2;
    }
  }
  std::string script;
  for (const std::string& statement : d.opening) script += statement + "\n" + d.after;
  const std::string table = d.quote(lines[0]), key = d.quote(lines[1]), value = d.quote(lines[2]);
  script += "CREATE TABLE " + table + " (" + key + " integer PRIMARY KEY, " + value + " " +
            argv[4] + ");\n" + d.after;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    script += "INSERT INTO " + table + " (" + key + ", " + value + ") VALUES (" +
              d.literal(std::to_string(i - 2)) + ", " + d.literal(lines[i]) + ");\n" + d.after;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out << script;
  out.close();
  if (!out) {
    std::cerr << "cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
