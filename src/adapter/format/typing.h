#pragma once
// How a planned table becomes a CREATE TABLE statement for one database: its columns typed from
// what the value source knows of each field, its constraints, and what each database refuses.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/format/dialect.h"
#include "app/generate/values.h"
#include "domain/recipe/length_unit.h"
#include "domain/recipe/recipe.h"
#include "fault/result.h"

namespace rvane::format {

// Named limits of the databases, in characters or bytes as each says.
inline constexpr std::int64_t kKeyWidth = 255;  // characters of an unlimited text column in a key
inline constexpr std::int64_t kUuidWidth = 36;  // characters of a uuid column without max_length
inline constexpr std::int64_t kMysqlVarchar = 16383;
inline constexpr std::int64_t kMysqlMediumText = 4194303;
inline constexpr std::int64_t kMysqlKey = 3072;  // bytes of a MySQL index
inline constexpr std::int64_t kMysqlRow = 65535;  // bytes of a MySQL row
inline constexpr std::int64_t kSqlServerNvarchar = 4000;
inline constexpr std::int64_t kPostgresKey = 2704;  // bytes of an entry of a PostgreSQL B-tree index
// kMysqlName (64 characters of a MySQL name) lives with the dialects.

struct SqlColumn {
  std::string name;
  generate::Shape shape;
  std::int64_t length = 0;  // the field's max_length
  bool limited = false;     // the field gives a max_length
  recipe::LengthUnit unit;  // what length counts in
  bool notNull = false;
  bool key = false;     // part of the primary key, a unique field, or the parent column
  bool unique = false;  // gets a UNIQUE constraint or index of its own
  std::vector<std::string> values;  // the field's listed values
  std::string smallest;  // min_value when a plain number of a numeric column, else empty
  std::string largest;   // max_value likewise

  bool checked() const { return !smallest.empty() || !largest.empty() || !values.empty(); }
};

struct SqlTableShape {
  std::string entity;
  std::vector<SqlColumn> columns;  // the parent column last
  std::vector<std::string> primary;
  std::string parent;        // the parent column's name; empty without a usable parent
  std::string parentEntity;  // the entity's first parent, even when parent is empty
  std::string parentKey;     // the parent's one primary-key field
};

// An optional "-", digits, and optionally "." followed by digits; nothing else.
bool PlainNumber(std::string_view text);

SqlColumn ColumnOf(const recipe::Field& field, const generate::Values& values);
SqlTableShape ShapeOfTable(const recipe::Recipe& rec, const recipe::Entity& entity,
                           const std::vector<std::string>& columns,
                           const generate::Values& values);

// The CREATE TABLE text, ending with a line feed and the dialect's after, followed by any
// filtered unique index statements.
std::string Create(const SqlTableShape& shape, const Dialect& d);
// The CHECK constraints, in column order.
std::vector<std::string> Checks(const SqlTableShape& shape, const Dialect& d);

// The column types of each database.
std::string PostgresType(const SqlColumn& column);
std::string MysqlType(const SqlColumn& column);
std::string SqlServerType(const SqlColumn& column);
std::string SqliteType(const SqlColumn& column);

// Whether each database takes the table; a refusal is a CONFIG failure saying why it would not,
// with what to do instead.
fault::Status NumbersFit(const SqlTableShape& shape, std::int64_t widest, std::string_view database);
fault::Status PostgresRefuses(const SqlTableShape& shape);
fault::Status MysqlRefuses(const SqlTableShape& shape);
fault::Status SqlServerRefuses(const SqlTableShape& shape);
// SQLite stores a decimal as a double and a whole number in 64 bits: wider numbers would come
// back rounded, so their table is refused.
fault::Status SqliteRefuses(const SqlTableShape& shape);

// The bytes MySQL gives a column in a row and in an index.
std::int64_t MysqlBytes(const SqlColumn& column);
std::int64_t MysqlKeyBytes(const SqlColumn& column);
// The longest constraint name MySQL generates for the table; empty when it generates none.
std::string MysqlGeneratedName(const SqlTableShape& shape);

// Refuses, before anything is written, the first table of the recipe the database would not
// accept. Only asks when the recipe creates tables and a value source is given.
fault::Status TablesFit(const recipe::Recipe& rec, const generate::Values* values,
                        const Dialect& d);

}  // namespace rvane::format
