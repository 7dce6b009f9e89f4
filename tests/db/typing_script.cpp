// Writes CREATE TABLE statements for a few awkward tables through one dialect, so that
// tests/db/typing_tables.py can have the real database take each of them.
//
// typing_script <dialect> <output>
// The tables: names that clip or sit at a database's limit, a composite key, unique columns,
// a parent and child, and every shape. Each must pass the dialect's own refusal test first;
// the program prints the number of tables written.

#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "adapter/format/dialect.h"
#include "adapter/format/typing.h"

namespace {

using rvane::format::SqlColumn;
using rvane::format::SqlTableShape;
using rvane::generate::Shape;
using rvane::generate::ShapeKind;

SqlColumn col(std::string name, Shape shape, std::int64_t length = 0, bool limited = false) {
  SqlColumn c;
  c.name = std::move(name);
  c.shape = shape;
  c.length = length;
  c.limited = limited;
  return c;
}

SqlColumn keyOf(SqlColumn c, bool unique, bool notNull) {
  c.key = true;
  c.unique = unique;
  c.notNull = notNull;
  return c;
}

std::vector<SqlTableShape> tables() {
  const Shape text{ShapeKind::kText, 0, 0};
  const Shape uuid{ShapeKind::kUuid, 0, 0};
  std::vector<SqlTableShape> out;

  SqlTableShape parent;
  parent.entity = "customer's \"list\"";
  parent.primary = {"id"};
  parent.columns = {keyOf(col("id", text), false, true),
                    keyOf(col("e-mail", text), true, false),       // nullable unique
                    keyOf(col("code", text, 768, true), true, true),  // 3072 index bytes
                    col("token", uuid)};
  out.push_back(parent);

  SqlTableShape child;
  child.entity = "order [line]";
  child.primary = {"order", "line"};
  SqlColumn line = keyOf(col("line", {ShapeKind::kInteger, 4, 0}), false, true);
  line.smallest = "1";
  line.largest = "9999";
  SqlColumn state = col("state", text, 12, true);
  state.values = {"new", "it's", "\"done\""};
  SqlColumn price = col("price", {ShapeKind::kDecimal, 6, 2});
  price.smallest = "-0.5";
  child.columns = {keyOf(col("order", text), false, true),
                   line,
                   keyOf(col("serial", uuid, 40, true), true, true),
                   state,
                   price,
                   col("nothing", {ShapeKind::kDecimal, 0, 0}),
                   col("count", {ShapeKind::kInteger, 9, 0}),
                   col("big", {ShapeKind::kInteger, 18, 0}),
                   col("huge", {ShapeKind::kInteger, 30, 0}),
                   col("wide", {ShapeKind::kDecimal, 20, 18}),  // 38 digits, as wide as SQL Server goes
                   col("day", {ShapeKind::kDate, 0, 0}),
                   col("note", text),
                   col("long note", text, 20000, true),
                   col("short", text, 0, true),
                   col("id", uuid)};
  SqlColumn up = keyOf(col(parent.entity, text), false, true);
  child.columns.push_back(up);
  child.parent = parent.entity;
  child.parentEntity = parent.entity;
  child.parentKey = "id";
  out.push_back(child);

  // 64 bytes of a name: MySQL takes it whole, and PostgreSQL would keep 63 (62 where the cut
  // would fall inside a character), which is why the writer refuses such a name for it; the
  // foreign-key name made for the 56-byte table is 63 bytes, as long as MariaDB takes.
  SqlTableShape longNames;
  longNames.entity = std::string(56, 't');
  longNames.primary = {std::string(64, 'k')};
  longNames.columns = {keyOf(col(std::string(64, 'k'), {ShapeKind::kInteger, 12, 0}), false, true),
                       keyOf(col(std::string(63, 'u') + "1", text, 100, true), true, false),
                       keyOf(col("łódź-" + std::string(54, 'x') + "ź", text, 10, true), true, true)};
  SqlColumn fk = keyOf(col(parent.entity, text), false, true);
  longNames.columns.push_back(fk);
  longNames.parent = parent.entity;
  longNames.parentEntity = parent.entity;
  longNames.parentKey = "id";
  out.push_back(longNames);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: typing_script <dialect> <output>\n";
    return 2;
  }
  const std::optional<rvane::dataset::Dialect> which = rvane::dataset::ParseDialect(argv[1]);
  if (!which) {
    std::cerr << "no dialect called " << argv[1] << "\n";
    return 2;
  }
  const rvane::format::Dialect d = rvane::format::DialectOf(*which);
  std::ofstream out(argv[2], std::ios::binary);
  for (const std::string& line : d.opening) out << line << "\n" << d.after;
  std::vector<SqlTableShape> all = tables();
  if (d.name == "postgresql") {
    // 673 characters of 4 bytes make the widest entry a PostgreSQL index takes (2704 bytes);
    // typing_tables.py loads such a value.
    all[0].columns[2].length = 673;
  }
  if (d.name == "sqlite") {
    // SQLite would keep these only rounded, so their table is refused before writing (the unit
    // tests show it); the database is given the rest.
    for (SqlTableShape& shape : all) {
      std::erase_if(shape.columns, [](const SqlColumn& c) { return c.name == "huge" || c.name == "wide"; });
    }
  }
  for (const SqlTableShape& shape : all) {
    const rvane::fault::Status r = d.table.refuses(shape);
    if (!r.ok()) {
      std::cerr << d.name << " refuses " << shape.entity << ": " << r.error().Text() << "\n";
      return 1;
    }
    out << rvane::format::Create(shape, d);
  }
  out.close();
  if (!out) {
    std::cerr << "could not write " << argv[2] << "\n";
    return 1;
  }
  std::cout << all.size() << "\n";
  return 0;
}
