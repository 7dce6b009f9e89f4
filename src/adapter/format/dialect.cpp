/*
 * Turns text into SQL literals and quoted names for four databases and checks names against their
 * limits. Each literal function first passes its value through Valid, then looks for bytes that
 * cannot stand raw: PostgreSQL and MySQL escape them inside the literal, while SQL Server and
 * SQLite split the text into terms joined by an operator. DialectOf gathers these functions with
 * session settings, transaction statements and type rules into one Dialect, through which a caller
 * can work without knowing the database. The functions share no changing state.
 */
#include "adapter/format/dialect.h"

#include <algorithm>
#include <string>

#include "adapter/format/typing.h"
#include "shared/stops.h"
#include "shared/utf8.h"

namespace rvane::format {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// NUL, line feed, carriage return and 0x1A (which some clients read as the end of the file):
// the bytes no statement may carry raw.
bool special(char b) { return b == '\0' || b == '\n' || b == '\r' || b == '\x1a'; }

// Searching byte by byte is enough, since the bytes of a multi-byte UTF-8 character are all 0x80
// or above and cannot match. For "ab\ncd" the result is 2.
std::size_t escapeAt(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (special(s[i])) return i;
  }
  return kNone;
}

// sqlcmd reads "$(" anywhere, inside literals too, as the start of one of its variables.
std::size_t sqlServerEscapeAt(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (special(s[i])) return i;
    // The index is that of the dollar sign, so it becomes a character code and the bracket opens
    // the next literal. The pair then no longer stands together: "a$(b" ends in NCHAR(36) + N'(b'.
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '(') return i;
  }
  return kNone;
}

void appendDoubled(std::string& out, std::string_view s, char quote) {
  for (char c : s) {
    out += c;
    if (c == quote) out += c;
  }
}

std::string quoted(std::string_view prefix, std::string_view s) {
  std::string out(prefix);
  out.reserve(prefix.size() + s.size() + 2);
  out += '\'';
  appendDoubled(out, s, '\'');
  out += '\'';
  return out;
}

std::string decimal(unsigned char b) { return std::to_string(static_cast<unsigned>(b)); }

// Joins terms with op, flat while there are at most group of them (group 0: always flat), and
// otherwise in parenthesised groups of group terms, level over level.
std::string joinTerms(std::vector<std::string> terms, std::string_view op, std::size_t group) {
  // A group of 1 would never shorten the list and the loop would not end, hence the test for more
  // than 1. Five terms in groups of 2 become (a || b), (c || d), e, and then ((a || b) || (c ||
  // d)) || e.
  while (group > 1 && terms.size() > group) {
    std::vector<std::string> next;
    for (std::size_t i = 0; i < terms.size(); i += group) {
      const std::size_t end = std::min(terms.size(), i + group);
      // A term left over on its own moves up a level without parentheses.
      if (end - i == 1) {
        next.push_back(std::move(terms[i]));
        continue;
      }
      std::string g = "(";
      for (std::size_t j = i; j < end; ++j) {
        if (j > i) g += op;
        g += terms[j];
      }
      g += ')';
      next.push_back(std::move(g));
    }
    terms = std::move(next);
  }
  std::string out;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    if (i > 0) out += op;
    out += terms[i];
  }
  return out;
}

// The start is a finished term that already holds the text before the first special byte. The
// operator is only a view, so its text must outlive the form; the callers pass string literals.
struct joinedForm {
  std::string start;
  std::string_view op;
  std::string (*plain)(std::string_view);
  std::string (*code)(unsigned char);
  std::size_t (*search)(std::string_view);
  std::size_t group;
};

// The start, then for each special byte its code and the plain part up to the next special
// place, every term after the start led by the operator.
std::string joined(std::string_view value, std::size_t at, const joinedForm& form) {
  std::vector<std::string> terms{form.start};
  // The position must be one that the form's own search found, because the loop takes the first
  // byte as special without testing it.
  std::string_view rest = value.substr(at);
  while (!rest.empty()) {
    terms.push_back(form.code(static_cast<unsigned char>(rest.front())));
    rest.remove_prefix(1);
    std::size_t next = form.search(rest);
    if (next == kNone) next = rest.size();
    // Two special bytes in a row leave nothing between them, and no empty literal is added. In
    // SQLite "a\r\nb" becomes 'a' || char(13) || char(10) || 'b'.
    if (next > 0) terms.push_back(form.plain(rest.substr(0, next)));
    rest.remove_prefix(next);
  }
  return joinTerms(std::move(terms), form.op, form.group);
}

std::string sqlServerPlain(std::string_view s) { return quoted("N", s); }
// The byte's number can serve as the character's code because the bytes searched for are all
// ASCII.
std::string sqlServerCode(unsigned char b) { return "NCHAR(" + decimal(b) + ")"; }
std::string sqlitePlain(std::string_view s) { return quoted("", s); }
std::string sqliteCode(unsigned char b) { return "char(" + decimal(b) + ")"; }

}  // namespace

// A run of invalid bytes becomes one replacement character, however long it is: "a\xff\xfe"
// followed by b gives a, one U+FFFD and b.
std::string Valid(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  bool inRun = false;
  for (std::size_t at = 0; at < value.size();) {
    const shared::Decoded d = shared::DecodeAt(value, at);
    if (d.rune == shared::kInvalidRune) {
      if (!inRun) shared::AppendRune(out, shared::kReplacement);
      inRun = true;
    } else {
      out.append(value.substr(at, d.width));
      inRun = false;
    }
    at += d.width;
  }
  return out;
}

// True when the value can stand between quotes unchanged in each of the dialects. False does not
// mean that it has to change: a lone dollar sign or an accented letter also fails and simply takes
// the longer way through a literal function.
bool PlainLiteral(std::string_view value) {
  // Below a space, from 0x7f up (read as signed, every byte from 0x80 is below a space), a
  // quote, a backslash or a dollar sign.
  static constexpr shared::Stops kOdd = shared::Stops::Of('\'', '\\', '$', 0x7f, ' ');
  return shared::FirstStop(kOdd, value.data(), 0, value.size()) == value.size();
}

// Only the closing character is doubled, since only that could end the name early: with brackets,
// a]b becomes [a]]b]. Both characters are captured by value, so the rule can outlive this call.
TextRule QuotedWith(char open, char close) {
  return [open, close](std::string_view name) {
    std::string out(1, open);
    appendDoubled(out, name, close);
    out += close;
    return out;
  };
}

std::string PostgresLiteral(std::string_view value) {
  std::string v = Valid(value);
  // PostgreSQL text cannot hold a NUL, so each one becomes U+FFFD. This comes first, so the
  // escapes below have no case for it.
  if (v.find('\0') != std::string::npos) {
    std::string kept;
    kept.reserve(v.size() + 8);
    for (char c : v) {
      if (c == '\0') {
        shared::AppendRune(kept, shared::kReplacement);
      } else {
        kept += c;
      }
    }
    v = std::move(kept);
  }
  // A backslash also calls for the E form, where its meaning does not depend on the server's
  // standard_conforming_strings setting.
  if (v.find_first_of("\\\n\r\x1a") == std::string::npos) return quoted("", v);
  std::string out = "E'";
  out.reserve(v.size() + 8);
  for (char c : v) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\x1a': out += "\\x1a"; break;
      case '\'': out += "''"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  out += '\'';
  return out;
}

// These escapes need a session without NO_BACKSLASH_ESCAPES, which the opening statements in
// DialectOf see to.
std::string MysqlLiteral(std::string_view value) {
  const std::string v = Valid(value);
  std::string out = "'";
  out.reserve(v.size() + 8);
  for (char c : v) {
    switch (c) {
      case '\0': out += "\\0"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\x1a': out += "\\Z"; break;
      case '\'': out += "''"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  out += '\'';
  return out;
}

std::string SqlServerLiteral(std::string_view value) {
  const std::string v = Valid(value);
  const std::size_t at = sqlServerEscapeAt(v);
  if (at == kNone) return quoted("N", v);
  // Without a max type, SQL Server cuts a joined nvarchar at 4000 characters. The cast on the
  // leftmost term carries through every + that follows, which also is why the group is 0: a
  // parenthesised group would be joined without it.
  const joinedForm form{"CAST(" + quoted("N", std::string_view(v).substr(0, at)) +
                            " AS nvarchar(max))",
                        " + ", sqlServerPlain, sqlServerCode, sqlServerEscapeAt, 0};
  return joined(v, at, form);
}

std::string SqliteLiteral(std::string_view value) {
  const std::string v = Valid(value);
  const std::size_t at = escapeAt(v);
  if (at == kNone) return quoted("", v);
  // SQLite limits how deep an expression may nest, and a flat chain adds a level per operator, so
  // the terms are grouped. A value that starts with a special byte begins with ''.
  const joinedForm form{quoted("", std::string_view(v).substr(0, at)), " || ", sqlitePlain,
                        sqliteCode, escapeAt, kJoinedGroup};
  return joined(v, at, form);
}

fault::Status PostgresNameFits(std::string_view name) {
  // The limit is in bytes: 40 letters of two bytes each make 80 and are refused.
  if (name.size() > kPostgresName) {
    return fault::Error::Plain(
        "PostgreSQL keeps names of up to 63 bytes and cuts a longer one without a word, and "
        "this one has " +
        std::to_string(name.size()));
  }
  return fault::Ok();
}

fault::Status MysqlNameFits(std::string_view name) {
  // MySQL and MariaDB count a name in characters, whatever bytes each takes.
  const std::size_t characters = shared::CountRunes(name);
  if (characters > kMysqlName) {
    return fault::Error::Plain("MySQL takes names of up to 64 characters and this one has " +
                               std::to_string(characters));
  }
  // The test for an empty name comes first because back() is undefined on an empty view.
  if (!name.empty() && name.back() == ' ') {
    return fault::Error::Plain("MySQL and MariaDB refuse a name that ends in a space");
  }
  for (std::size_t at = 0; at < name.size();) {
    const shared::Decoded d = shared::DecodeAt(name, at);
    if (d.rune != shared::kInvalidRune && d.rune > 0xFFFF) {
      return fault::Error::Plain(
          "MariaDB refuses a name with a character such as an emoji, which takes four bytes");
    }
    at += d.width;
  }
  return fault::Ok();
}

std::size_t Utf16Units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const shared::Decoded d = shared::DecodeAt(text, at);
    // Characters above 0xFFFF take a surrogate pair, so the letter a and an emoji count as 3. An
    // invalid sequence counts as 1.
    units += d.rune != shared::kInvalidRune && d.rune > 0xFFFF ? 2 : 1;
    at += d.width;
  }
  return units;
}

fault::Status SqlServerNameFits(std::string_view name) {
  // A name cannot be split into joined terms as a literal can, so it is refused.
  if (name.find("$(") != std::string_view::npos) {
    return fault::Error::Plain(
        "sqlcmd reads $( as the start of a variable of its own and would change the name "
        "before SQL Server saw it");
  }
  const std::size_t units = Utf16Units(name);
  if (units > 128) {
    return fault::Error::Plain("SQL Server takes names of up to 128 characters and this one has " +
                               std::to_string(units));
  }
  return fault::Ok();
}

Dialect DialectOf(dataset::Dialect which) {
  const auto never = [](std::string_view) { return fault::Ok(); };
  // Whatever a case below leaves unset keeps the default from Dialect.
  Dialect d;
  d.name = std::string(dataset::Text(which));
  switch (which) {
    case dataset::Dialect::kPostgreSQL:
      d.called = "PostgreSQL";
      d.opening = {"SET client_encoding = 'UTF8';"};
      d.quote = QuotedWith('"', '"');
      d.literal = PostgresLiteral;
      d.nameFits = PostgresNameFits;
      d.begin = "BEGIN;";
      d.commit = "COMMIT;";
      // Quoted names keep their case in PostgreSQL, so "A" and "a" are two names.
      d.namesApartByCase = true;
      d.textHoldsZero = false;
      d.table.typeOf = PostgresType;
      d.table.nativeUUID = true;
      d.table.refuses = PostgresRefuses;
      break;
    case dataset::Dialect::kMySQL:
      d.called = "MySQL";
      d.opening = {"SET NAMES utf8mb4;",
                   "SET SESSION sql_mode = REPLACE(@@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES', '');"};
      d.quote = QuotedWith('`', '`');
      d.literal = MysqlLiteral;
      d.nameFits = MysqlNameFits;
      d.begin = "START TRANSACTION;";
      d.commit = "COMMIT;";
      // MySQL commits implicitly on statements such as CREATE TABLE, so a rollback cannot undo
      // them.
      d.ddlCommits = true;
      d.padding = "MySQL and MariaDB";
      d.table.typeOf = MysqlType;
      d.table.refuses = MysqlRefuses;
      // A binary collation keeps keys such as a and A apart, which the usual case-insensitive ones
      // would treat as duplicates.
      d.table.keyCollation = "utf8mb4_bin";
      d.table.options = " DEFAULT CHARSET=utf8mb4";
      break;
    case dataset::Dialect::kSQLServer:
      d.called = "SQL Server";
      // With XACT_ABORT a failed statement rolls the whole transaction back rather than only
      // itself.
      d.opening = {"SET NOCOUNT ON;", "SET QUOTED_IDENTIFIER ON;", "SET XACT_ABORT ON;"};
      d.quote = QuotedWith('[', ']');
      d.literal = SqlServerLiteral;
      d.plainOpen = "N'";
      // GO is a batch separator for sqlcmd, not SQL, and needs a line of its own.
      d.after = "GO\n";
      d.nameFits = SqlServerNameFits;
      d.begin = "BEGIN TRANSACTION;";
      d.commit = "COMMIT TRANSACTION;";
      d.padding = "SQL Server";
      d.table.nativeUUID = true;
      d.table.keyCollation = "Latin1_General_100_BIN2";
      // A plain unique index in SQL Server admits a single NULL; a filtered one can leave NULLs
      // out.
      d.table.filteredUnique = true;
      d.table.typeOf = SqlServerType;
      d.table.refuses = SqlServerRefuses;
      break;
    case dataset::Dialect::kSQLite:
      d.called = "SQLite";
      d.quote = QuotedWith('"', '"');
      d.literal = SqliteLiteral;
      d.nameFits = never;
      // Without it the sqlite3 shell commits every statement on its own, syncing the file each
      // time.
      d.begin = "BEGIN;";
      d.commit = "COMMIT;";
      // SQLite stores text that does not convert to a column's type as it is, rather than refusing
      // it.
      d.keepsTextInTypedColumns = true;
      d.table.typeOf = SqliteType;
      d.table.refuses = SqliteRefuses;
      break;
  }
  return d;
}

}  // namespace rvane::format
