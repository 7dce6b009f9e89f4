#include "adapter/format/typing.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "app/generate/prepare.h"
#include "fault/error.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::format {
namespace {

using generate::ShapeKind;

constexpr std::int64_t kPostgresVarchar = 10485760;

const std::string kNumbersHint =
    "shorten the numbers, or leave create_tables out and create the table yourself";
const std::string kMysqlHint =
    "lower max_length of its text fields, or leave create_tables out and create the table "
    "yourself";

std::string n(std::int64_t v) { return shared::Decimal(v); }

// A table the database would not take: why, and what to do instead.
fault::Error tableRefused(std::string reason, std::string instead) {
  return fault::Error::New(fault::Kind::kConfig, std::move(reason)).DoInstead(std::move(instead));
}

std::int64_t atLeastOne(std::int64_t v) { return std::max<std::int64_t>(v, 1); }
std::int64_t lengthOf(const SqlColumn& c) { return atLeastOne(c.length); }
std::int64_t precisionOf(const SqlColumn& c) { return atLeastOne(c.shape.Digits + c.shape.Places); }
std::string scaled(std::string_view type, const SqlColumn& c) {
  return std::string(type) + "(" + n(precisionOf(c)) + "," + n(c.shape.Places) + ")";
}
std::string sized(std::string_view type, std::int64_t width) {
  return std::string(type) + "(" + n(width) + ")";
}
std::string uuidText(const SqlColumn& c) {
  return sized("varchar", c.limited ? lengthOf(c) : kUuidWidth);
}

// The integer types of the three databases that have one of 4 and one of 8 bytes; wider
// numbers go to an exact decimal type of their own width.
std::string integerType(const SqlColumn& c, std::string_view four, std::string_view wide) {
  if (c.shape.Digits <= 9) return std::string(four);
  if (c.shape.Digits <= 18) return "bigint";
  return std::string(wide) + "(" + n(c.shape.Digits) + ",0)";
}

bool inKey(const std::vector<std::string>& primary, std::string_view name) {
  return std::find(primary.begin(), primary.end(), name) != primary.end();
}

// A text or uuid column's length in characters as MySQL keeps it, and whether it is kept in
// the row at all (long texts live off the row, with only a pointer left behind).
std::pair<std::int64_t, bool> mysqlLength(const SqlColumn& c) {
  if (c.shape.Kind == ShapeKind::kUuid) return {c.limited ? lengthOf(c) : kUuidWidth, true};
  if (c.limited) {
    if (lengthOf(c) <= kMysqlVarchar) return {lengthOf(c), true};
    return {0, false};
  }
  if (c.key) return {kKeyWidth, true};
  return {0, false};
}

// The packed decimal size: 4 bytes a whole group of 9 digits, less for the rest.
std::int64_t packed(std::int64_t digits) {
  constexpr std::array<std::int64_t, 9> kRest{0, 1, 1, 2, 2, 3, 3, 4, 4};
  return digits / 9 * 4 + kRest[static_cast<std::size_t>(digits % 9)];
}

bool fixedKind(const SqlColumn& c) {
  return c.shape.Kind == ShapeKind::kDate || c.shape.Kind == ShapeKind::kInteger ||
         c.shape.Kind == ShapeKind::kDecimal;
}

std::int64_t mysqlFixedBytes(const SqlColumn& c) {
  if (c.shape.Kind == ShapeKind::kDate) return 3;
  if (c.shape.Kind == ShapeKind::kInteger) {
    if (c.shape.Digits <= 9) return 4;
    if (c.shape.Digits <= 18) return 8;
    return packed(c.shape.Digits);
  }
  return packed(c.shape.Digits) + packed(c.shape.Places);
}

// An unlimited text column in a key is typed with kKeyWidth characters, and MySQL and SQL
// Server refuse a longer value in strict mode (or cut it, and two cut values can collide): the
// listed values are measured, as count gives a value's length in the database's units.
fault::Status listedFitKeyWidth(const SqlTableShape& shape, std::string_view type, std::string_view units,
                                std::size_t (*count)(std::string_view)) {
  for (const SqlColumn& c : shape.columns) {
    if (!c.key || c.limited || c.shape.Kind != ShapeKind::kText) continue;
    std::size_t longest = 0;
    for (const std::string& value : c.values) longest = std::max(longest, count(value));
    if (longest <= static_cast<std::size_t>(kKeyWidth)) continue;
    return tableRefused("the column " + c.name + " is in a key and has no max_length, so it is typed " +
                            std::string(type) + ", and one of its listed values is " +
                            n(static_cast<std::int64_t>(longest)) + " " + std::string(units) + " long",
                        "give the field a max_length that holds its longest value, or shorten the value");
  }
  return fault::Ok();
}

// The most bytes a value of the column takes as PostgreSQL stores it in an index entry, with
// its length header and alignment, placed after the entry's first at bytes.
std::int64_t postgresEntryEnd(const SqlColumn& c, std::int64_t at) {
  const auto aligned = [](std::int64_t offset, std::int64_t to) { return (offset + to - 1) / to * to; };
  switch (c.shape.Kind) {
    case ShapeKind::kDate: return aligned(at, 4) + 4;
    case ShapeKind::kUuid: return at + 16;
    case ShapeKind::kInteger:
      if (c.shape.Digits <= 9) return aligned(at, 4) + 4;
      if (c.shape.Digits <= 18) return aligned(at, 8) + 8;
      [[fallthrough]];
    case ShapeKind::kDecimal: {
      // A header, a word of sign and scale, and one word for each four digits on either side
      // of the point, with one to spare for where the groups fall.
      const std::int64_t groups = (c.shape.Digits + 3) / 4 + (c.shape.Places + 3) / 4 + 1;
      return aligned(at, 4) + 4 + 2 + 2 * groups;
    }
    case ShapeKind::kText: break;
  }
  std::int64_t bytes = 0;
  if (!c.values.empty()) {
    for (const std::string& value : c.values) {
      bytes = std::max<std::int64_t>(bytes, static_cast<std::int64_t>(value.size()));
    }
  } else if (c.limited) {
    // A length in characters (graphemes are held to code points too) may take 4 bytes each.
    bytes = c.unit.Text() == recipe::kBytes ? lengthOf(c) : 4 * lengthOf(c);
  } else {
    // No generator writes a text longer than kKeyWidth characters without a max_length.
    bytes = 4 * kKeyWidth;
  }
  // A text of up to 126 bytes has a one-byte header and no alignment.
  if (bytes + 1 <= 127) return at + 1 + bytes;
  return aligned(at, 4) + 4 + bytes;
}

// The most bytes an index entry over the columns may take: the entry's own 8-byte header, the
// values, and the whole rounded up to 8.
std::int64_t postgresEntryBytes(const std::vector<const SqlColumn*>& columns) {
  std::int64_t at = 8;
  for (const SqlColumn* c : columns) at = postgresEntryEnd(*c, at);
  return (at + 7) / 8 * 8;
}

}  // namespace

bool PlainNumber(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && text[at] == '-') ++at;
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > from;
  };
  if (!digits()) return false;
  if (at == text.size()) return true;
  if (text[at] != '.') return false;
  ++at;
  return digits() && at == text.size();
}

SqlColumn ColumnOf(const recipe::Field& field, const generate::Values& values) {
  const generate::ValueSpec spec = generate::FieldSpec(field);
  SqlColumn c;
  c.name = field.Name;
  c.shape = values.ShapeOf(spec);
  c.length = field.MaxLength;
  c.limited = field.HasMaxLength;
  c.unit = field.Unit();
  c.values = field.Values.value_or(std::vector<std::string>{});
  if (c.shape.Kind == ShapeKind::kInteger || c.shape.Kind == ShapeKind::kDecimal) {
    if (PlainNumber(field.MinValue)) c.smallest = field.MinValue;
    if (PlainNumber(field.MaxValue)) c.largest = field.MaxValue;
  }
  return c;
}

SqlTableShape ShapeOfTable(const recipe::Recipe& rec, const recipe::Entity& entity,
                           const std::vector<std::string>& columns,
                           const generate::Values& values) {
  SqlTableShape shape;
  shape.entity = entity.Name;
  shape.primary = entity.PrimaryKey;
  const std::string onlyKey = shape.primary.size() == 1 ? shape.primary.front() : std::string();
  for (const std::string& name : columns) {
    const recipe::Field* field = entity.Field(name);
    if (field == nullptr) continue;
    SqlColumn c = ColumnOf(*field, values);
    const bool primary = inKey(shape.primary, field->Name);
    c.notNull = field->Required || primary;
    c.key = primary || field->Unique;
    c.unique = field->Unique && !(shape.primary.size() == 1 && field->Name == onlyKey);
    shape.columns.push_back(std::move(c));
  }
  if (entity.Parents.empty()) return shape;
  shape.parentEntity = entity.Parents.front().Entity;
  const recipe::Entity* parent = rec.Entity(shape.parentEntity);
  if (parent == nullptr || parent->PrimaryKey.size() != 1) return shape;
  const recipe::Field* key = parent->Field(parent->PrimaryKey.front());
  if (key == nullptr) return shape;
  shape.parentKey = key->Name;
  shape.parent = parent->Name;
  SqlColumn c = ColumnOf(*key, values);
  c.name = shape.parent;
  c.notNull = true;
  c.key = true;
  c.unique = false;
  // The parent's CHECK stays with the parent: the child only holds keys that exist there.
  c.values.clear();
  c.smallest.clear();
  c.largest.clear();
  shape.columns.push_back(std::move(c));
  return shape;
}

std::string PostgresType(const SqlColumn& c) {
  switch (c.shape.Kind) {
    case ShapeKind::kDate: return "date";
    case ShapeKind::kUuid: return "uuid";
    case ShapeKind::kDecimal: return scaled("numeric", c);
    case ShapeKind::kInteger: return integerType(c, "integer", "numeric");
    case ShapeKind::kText: break;
  }
  if (c.limited && c.length <= kPostgresVarchar) return sized("varchar", lengthOf(c));
  return "text";
}

std::string MysqlType(const SqlColumn& c) {
  switch (c.shape.Kind) {
    case ShapeKind::kDate: return "date";
    case ShapeKind::kUuid: return uuidText(c);
    case ShapeKind::kDecimal: return scaled("decimal", c);
    case ShapeKind::kInteger: return integerType(c, "int", "decimal");
    case ShapeKind::kText: break;
  }
  if (c.limited) {
    if (c.length <= kMysqlVarchar) return sized("varchar", lengthOf(c));
    if (c.length <= kMysqlMediumText) return "mediumtext";
    return "longtext";
  }
  return c.key ? sized("varchar", kKeyWidth) : "longtext";
}

std::string SqlServerType(const SqlColumn& c) {
  switch (c.shape.Kind) {
    case ShapeKind::kDate: return "date";
    case ShapeKind::kUuid: return "uniqueidentifier";
    case ShapeKind::kDecimal: return scaled("decimal", c);
    case ShapeKind::kInteger: return integerType(c, "int", "decimal");
    case ShapeKind::kText: break;
  }
  if (c.limited) {
    return c.length <= kSqlServerNvarchar ? sized("nvarchar", lengthOf(c)) : "nvarchar(max)";
  }
  return c.key ? sized("nvarchar", kKeyWidth) : "nvarchar(max)";
}

std::string SqliteType(const SqlColumn& c) {
  switch (c.shape.Kind) {
    case ShapeKind::kDate: return "date";
    case ShapeKind::kUuid: return uuidText(c);
    case ShapeKind::kDecimal: return scaled("decimal", c);
    case ShapeKind::kInteger: return "integer";
    case ShapeKind::kText: break;
  }
  return c.limited ? sized("varchar", lengthOf(c)) : "text";
}

std::vector<std::string> Checks(const SqlTableShape& shape, const Dialect& d) {
  std::vector<std::string> out;
  for (const SqlColumn& c : shape.columns) {
    if (!c.checked()) continue;
    const std::string name = d.quote(c.name);
    std::vector<std::string> conditions;
    if (!c.smallest.empty()) conditions.push_back(name + " >= " + c.smallest);
    if (!c.largest.empty()) conditions.push_back(name + " <= " + c.largest);
    if (!c.values.empty()) {
      std::string in = name + " IN (";
      for (std::size_t i = 0; i < c.values.size(); ++i) {
        if (i > 0) in += ", ";
        in += d.literal(c.values[i]);
      }
      conditions.push_back(in + ")");
    }
    std::string check = "CHECK (";
    for (std::size_t i = 0; i < conditions.size(); ++i) {
      if (i > 0) check += " AND ";
      check += conditions[i];
    }
    out.push_back(check + ")");
  }
  return out;
}

std::string Create(const SqlTableShape& shape, const Dialect& d) {
  const TableRules& rules = d.table;
  const std::string table = d.quote(shape.entity);
  std::vector<std::string> lines;
  std::string indexes;
  for (const SqlColumn& c : shape.columns) {
    std::string line = d.quote(c.name) + " " + rules.typeOf(c);
    const bool textual = c.shape.Kind == ShapeKind::kText ||
                         (c.shape.Kind == ShapeKind::kUuid && !rules.nativeUUID);
    if (c.key && !rules.keyCollation.empty() && textual) line += " COLLATE " + rules.keyCollation;
    if (c.notNull) line += " NOT NULL";
    lines.push_back(std::move(line));
  }
  if (!shape.primary.empty()) {
    std::string line = "PRIMARY KEY (";
    for (std::size_t i = 0; i < shape.primary.size(); ++i) {
      if (i > 0) line += ", ";
      line += d.quote(shape.primary[i]);
    }
    lines.push_back(line + ")");
  }
  for (std::size_t i = 0; i < shape.columns.size(); ++i) {
    const SqlColumn& c = shape.columns[i];
    if (!c.unique) continue;
    const std::string column = d.quote(c.name);
    if (c.notNull || !rules.filteredUnique) {
      lines.push_back("UNIQUE (" + column + ")");
      continue;
    }
    // A plain UNIQUE on SQL Server lets only one row be empty; the filtered index lets many.
    indexes += "CREATE UNIQUE INDEX " + d.quote("unique_" + n(static_cast<std::int64_t>(i) + 1)) +
               " ON " + table + " (" + column + ") WHERE " + column + " IS NOT NULL;\n" + d.after;
  }
  if (!shape.parent.empty()) {
    lines.push_back("FOREIGN KEY (" + d.quote(shape.parent) + ") REFERENCES " +
                    d.quote(shape.parentEntity) + " (" + d.quote(shape.parentKey) + ")");
  }
  for (std::string& check : Checks(shape, d)) lines.push_back(std::move(check));

  std::string out = "CREATE TABLE " + table + " (\n  ";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += ",\n  ";
    out += lines[i];
  }
  out += "\n)" + rules.options + ";\n" + d.after + indexes;
  return out;
}

fault::Status NumbersFit(const SqlTableShape& shape, std::int64_t widest, std::string_view database) {
  for (const SqlColumn& c : shape.columns) {
    std::int64_t digits = 0;
    if (c.shape.Kind == ShapeKind::kDecimal) digits = c.shape.Digits + c.shape.Places;
    if (c.shape.Kind == ShapeKind::kInteger) digits = c.shape.Digits;
    if (digits > widest) {
      return tableRefused("the column " + c.name + " holds numbers of " + n(digits) + " digits, and " +
                              std::string(database) + " holds at most " + n(widest),
                          kNumbersHint);
    }
  }
  return fault::Ok();
}

fault::Status PostgresRefuses(const SqlTableShape& shape) {
  fault::Status r = NumbersFit(shape, 1000, "PostgreSQL");
  if (!r.ok()) return r;
  // A B-tree index takes no entry above kPostgresKey bytes and refuses the row that would make
  // one. A long text may be compressed first, but one that does not compress is refused, so
  // every value is counted at its full width.
  const auto refused = [](std::string_view what, std::int64_t bytes) {
    return tableRefused(std::string(what) + " may take " + n(bytes) +
                            " bytes of an index entry in PostgreSQL, whose indexes take at most " +
                            n(kPostgresKey) + ", 4 bytes for each character of a text column",
                        "lower max_length of its text fields or shorten their listed values, or "
                        "leave create_tables out and create the table yourself");
  };
  std::vector<const SqlColumn*> primary;
  for (const SqlColumn& c : shape.columns) {
    if (inKey(shape.primary, c.name)) primary.push_back(&c);
    if (!c.unique) continue;
    if (const std::int64_t bytes = postgresEntryBytes({&c}); bytes > kPostgresKey) {
      return refused("the column " + c.name, bytes);
    }
  }
  if (const std::int64_t bytes = postgresEntryBytes(primary); !primary.empty() && bytes > kPostgresKey) {
    return refused("the primary key", bytes);
  }
  return fault::Ok();
}

fault::Status SqliteRefuses(const SqlTableShape& shape) {
  // A column declared with a numeric type turns every number it is given into a 64-bit whole
  // number or a double, and a double keeps 15 significant digits: anything wider would be
  // stored rounded without a word.
  constexpr std::int64_t kExactDecimal = 15;
  constexpr std::int64_t kExactWhole = 18;
  for (const SqlColumn& c : shape.columns) {
    if (c.shape.Kind == ShapeKind::kDecimal && c.shape.Digits + c.shape.Places > kExactDecimal) {
      return tableRefused("the column " + c.name + " holds decimals of " +
                              n(c.shape.Digits + c.shape.Places) +
                              " digits, and SQLite keeps a decimal exactly only up to " + n(kExactDecimal) +
                              ", so it would store them rounded",
                          kNumbersHint);
    }
    if (c.shape.Kind == ShapeKind::kInteger && c.shape.Digits > kExactWhole) {
      return tableRefused("the column " + c.name + " holds whole numbers of " + n(c.shape.Digits) +
                              " digits, and SQLite keeps a whole number exactly only up to " + n(kExactWhole) +
                              ", so it would store them rounded",
                          kNumbersHint);
    }
  }
  return fault::Ok();
}

fault::Status SqlServerRefuses(const SqlTableShape& shape) {
  fault::Status r = NumbersFit(shape, 38, "SQL Server");
  if (!r.ok()) return r;
  r = listedFitKeyWidth(shape, "nvarchar(255)", "UTF-16 code units", Utf16Units);
  if (!r.ok()) return r;
  for (const SqlColumn& c : shape.columns) {
    if (c.key && c.shape.Kind == ShapeKind::kText && c.limited && c.length > kSqlServerNvarchar) {
      return tableRefused("the column " + c.name + " is in a key and may be " + n(c.length) +
                              " characters long, and SQL Server indexes no text longer than " +
                              n(kSqlServerNvarchar),
                          "lower its max_length, or leave create_tables out and create the table yourself");
    }
  }
  return fault::Ok();
}

std::int64_t MysqlBytes(const SqlColumn& c) {
  if (fixedKind(c)) return mysqlFixedBytes(c);
  const auto [chars, inRow] = mysqlLength(c);
  if (!inRow) return 12;
  const std::int64_t bytes = 4 * chars;
  return bytes + (bytes <= 255 ? 1 : 2);
}

std::int64_t MysqlKeyBytes(const SqlColumn& c) {
  if (fixedKind(c)) return mysqlFixedBytes(c);
  const auto [chars, inRow] = mysqlLength(c);
  return 4 * (inRow ? chars : lengthOf(c));
}

std::string MysqlGeneratedName(const SqlTableShape& shape) {
  std::string foreign;
  if (!shape.parent.empty()) foreign = shape.entity + "_ibfk_1";
  std::int64_t checked = 0;
  for (const SqlColumn& c : shape.columns) checked += c.checked() ? 1 : 0;
  std::string check;
  if (checked > 0) check = shape.entity + "_chk_" + n(checked);
  return check.size() > foreign.size() ? check : foreign;
}

fault::Status MysqlRefuses(const SqlTableShape& shape) {
  fault::Status r = NumbersFit(shape, 65, "MySQL");
  if (!r.ok()) return r;
  r = listedFitKeyWidth(shape, "varchar(255)", "characters", shared::CountRunes);
  if (!r.ok()) return r;
  std::int64_t primary = 0;
  std::int64_t row = 0;
  std::int64_t nullable = 0;
  for (const SqlColumn& c : shape.columns) {
    const std::int64_t keyBytes = MysqlKeyBytes(c);
    if (inKey(shape.primary, c.name)) primary += keyBytes;
    const bool parentColumn = !shape.parent.empty() && c.name == shape.parent;
    if ((c.unique || parentColumn) && keyBytes > kMysqlKey) {
      return tableRefused("the column " + c.name + " may take " + n(keyBytes) +
                              " bytes of an index in MySQL, which holds at most " + n(kMysqlKey) +
                              ", 4 bytes for each character",
                          kMysqlHint);
    }
    row += MysqlBytes(c);
    if (!c.notNull) ++nullable;
  }
  if (primary > kMysqlKey) {
    return tableRefused("the primary key may take " + n(primary) + " bytes in MySQL, which indexes at most " +
                            n(kMysqlKey) + ", 4 bytes for each character of a text column",
                        kMysqlHint);
  }
  row += (nullable + 7) / 8;
  if (row > kMysqlRow) {
    return tableRefused("a row may take " + n(row) + " bytes in MySQL, which keeps at most " + n(kMysqlRow) +
                            " in a row, 4 bytes for each character of a text column up to " +
                            n(kMysqlVarchar) + " characters long",
                        kMysqlHint);
  }
  const std::string name = MysqlGeneratedName(shape);
  if (shared::CountRunes(name) > kMysqlName) {
    return tableRefused("MySQL names a constraint of this table " + name + ", which is longer than " +
                            n(static_cast<std::int64_t>(kMysqlName)) + " characters, and refuses the table",
                        "shorten the name of the entity, or leave create_tables out and create the table "
                        "yourself");
  }
  // MariaDB refuses a foreign-key name of exactly 64 bytes too (MySQL takes it), however many
  // characters they make, so a script that should load into both stops one byte short.
  if (!shape.parent.empty()) {
    const std::string foreign = shape.entity + "_ibfk_1";
    if (foreign.size() == kMysqlName) {
      return tableRefused("MariaDB names the foreign key of this table " + foreign + ", which is " +
                              n(static_cast<std::int64_t>(kMysqlName)) +
                              " bytes long, and refuses a name that long",
                          "shorten the name of the entity, or leave create_tables out and create the table "
                          "yourself");
    }
  }
  return fault::Ok();
}

fault::Status TablesFit(const recipe::Recipe& rec, const generate::Values* values,
                        const Dialect& d) {
  if (!rec.Output.CreateTables || values == nullptr || !d.table.refuses) return fault::Ok();
  for (const recipe::Entity& entity : rec.Entities) {
    // A required column is NOT NULL; a field this build never fills would put NULL into it in
    // every row (in a key the planner refuses the same field for every form).
    for (const recipe::Field& field : entity.Fields) {
      if (!field.Required || !generate::LeftBlank(field, *values)) continue;
      return fault::Error::New(fault::Kind::kConfig,
                               "entities." + entity.Name + ".fields." + field.Name +
                                   ": the field is required, and this build leaves it empty in "
                                   "every row, so " +
                                   d.called + " would refuse the NULL written into its NOT NULL column")
          .DoInstead("drop required, or give the field a generator, values or a type this build fills");
    }
    const SqlTableShape shape = ShapeOfTable(rec, entity, entity.FieldNames(), *values);
    fault::Status fits = d.table.refuses(shape);
    if (fits.ok()) continue;
    return fault::Error::New(fault::Kind::kConfig, "entities." + entity.Name + ": " + fits.error().Text())
        .DoInstead(fault::InsteadOf(fits.error()));
  }
  return fault::Ok();
}

}  // namespace rvane::format
