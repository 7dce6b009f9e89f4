#pragma once
// The four databases a SQL script is written for: how each opens a script, quotes a name,
// writes a value as a literal, ends a statement, which names it refuses and how it types tables.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/dataset/vocabulary.h"
#include "fault/result.h"

namespace rvane::format {

// A column and a table as CREATE TABLE sees them; their rules live with the table writer.
struct SqlColumn;
struct SqlTableShape;

using TextRule = std::function<std::string(std::string_view)>;
// Whether the database takes the name; a refusal's text says why it would not.
using NameRule = std::function<fault::Status(std::string_view)>;

struct TableRules {
  std::function<std::string(const SqlColumn&)> typeOf;  // a column's type text
  bool nativeUUID = false;   // the database has a type of its own for UUIDs
  std::string keyCollation;  // given to a text column in a key; empty for none
  std::string options;       // written after the closing parenthesis of CREATE TABLE
  bool filteredUnique = false;  // a nullable unique column gets a filtered unique index
  // Whether the database takes the table; a refusal is a CONFIG failure saying why it would
  // not, with what to do instead.
  std::function<fault::Status(const SqlTableShape&)> refuses;
};

struct Dialect {
  std::string name;    // the dialect's word, as a recipe names it
  std::string called;  // the database as a message names it
  std::vector<std::string> opening;  // each followed by a line feed and after
  TextRule quote;                    // a table or column name as a quoted identifier
  TextRule literal;                  // a value as a string literal expression
  // What literal writes before a PlainLiteral value, which it then writes as it stands and
  // closes with a single quotation mark: the one form every value of most rows takes.
  std::string_view plainOpen = "'";
  std::string after;                 // written after the line feed ending every statement
  // Each script is one transaction, so that a load is all or nothing: begin follows the
  // opening statements and commit ends the script.
  std::string begin;
  std::string commit;
  // The database commits at every CREATE TABLE (MySQL and MariaDB), so the tables of a script
  // are created before its transaction begins.
  bool ddlCommits = false;
  // Who compares texts with their trailing spaces ignored, so that "x" and "x " are one key
  // (MariaDB's PAD SPACE collations, utf8mb4_bin among them, and SQL Server under every
  // collation); empty when the database keeps them apart.
  std::string padding;
  // The database tells table and column names apart by letter case (PostgreSQL); every other
  // one compares them without regard to it (MySQL on most systems, sqlite for ASCII letters, SQL
  // Server under its usual collations).
  bool namesApartByCase = false;
  // The database's text holds a zero byte (every one but PostgreSQL, whose text cannot: its
  // literal writes another character in its place, so such a value is refused before a script).
  bool textHoldsZero = true;
  // The database keeps a text in a column typed as a number or a date, and does not hold a text
  // to its varchar length (sqlite).
  bool keepsTextInTypedColumns = false;
  NameRule nameFits;
  TableRules table;
};

// The record of a dialect, named by its word. The table rules are those of typing.h.
Dialect DialectOf(dataset::Dialect which);

// The opening character, the name with every closing character doubled, the closing character.
TextRule QuotedWith(char open, char close);

// The value with each run of bytes that are not valid UTF-8 replaced by one U+FFFD.
std::string Valid(std::string_view value);

// Printable ASCII without the quotation mark, the backslash and the dollar sign: a value no
// dialect escapes, which each writes as its plainOpen, the value and a closing quotation mark.
bool PlainLiteral(std::string_view value);

// The value as the dialect's literal, appended to out: a plain value straight, any other
// through the dialect's literal rule.
inline void AppendLiteral(std::string& out, const Dialect& d, std::string_view value) {
  if (!PlainLiteral(value)) {
    out += d.literal(value);
    return;
  }
  out += d.plainOpen;
  out += value;
  out += '\'';
}

// The literal rules. Each first makes the value valid UTF-8, and none lets a raw line break,
// NUL or 0x1A into the statement.
//
// PostgreSQL cannot hold NUL in a text at all (the escape \x00 is refused and fails the whole
// script), so a NUL is written as U+FFFD, the character that already stands for bytes that
// could not be kept.
std::string PostgresLiteral(std::string_view value);
std::string MysqlLiteral(std::string_view value);
std::string SqlServerLiteral(std::string_view value);
// SQLite refuses an expression deeper than 1000 operators, so a value with many special bytes
// has its joined terms grouped in parentheses, at most kJoinedGroup to a group, which keeps the
// depth near kJoinedGroup times the number of levels.
std::string SqliteLiteral(std::string_view value);
inline constexpr std::size_t kJoinedGroup = 100;

// The name rules: whether PostgreSQL, MySQL (MariaDB) or SQL Server takes a name; a refusal is
// a plain error saying why it would not. PostgreSQL takes a longer name than it keeps and cuts
// it to 63 bytes, so that the table or column would end up with another name than the
// recipe's: such a name is refused.
inline constexpr std::size_t kPostgresName = 63;  // bytes
inline constexpr std::size_t kMysqlName = 64;     // characters
fault::Status PostgresNameFits(std::string_view name);
fault::Status MysqlNameFits(std::string_view name);
fault::Status SqlServerNameFits(std::string_view name);

// The length of a text as SQL Server counts it in an nvarchar: UTF-16 code units, a character
// above U+FFFF counting two.
std::size_t Utf16Units(std::string_view text);

}  // namespace rvane::format
