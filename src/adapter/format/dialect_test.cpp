/*
 * Holds the dialect records and the free text rules behind them to exact expected text. The
 * literal cases form one shared table: one test compares the four rules with it directly, another
 * feeds its values to AppendLiteral and compares with the rule reached through the record. The
 * remaining tests check properties of whole literals, such as no raw special byte and a shallow
 * SQLite expression, or names, lengths and one small SQL Server script. No database is run;
 * everything is compared as text or numbers.
 */
#include "adapter/format/dialect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/dataset/vocabulary.h"
#include "testkit/refusal.h"

namespace rvane::format {
namespace {

using namespace std::string_literals;

const std::string kFFFD = "\xEF\xBF\xBD";

// The record of a dialect named by its word.
Dialect named(std::string_view name) { return DialectOf(dataset::ParseDialect(name).value()); }

// Walks the vocabulary's list, so a dialect added there meets these checks unasked. Each of the
// two flags below may be set by one dialect alone.
TEST(DialectOf, KnowsEveryListedDialect) {
  for (std::string_view name : dataset::Dialects()) {
    const Dialect d = named(name);
    EXPECT_EQ(d.name, name);
    // An empty std::function throws std::bad_function_call when called, so a record with one of
    // these rules left out is caught here instead of in a writer.
    EXPECT_TRUE(d.quote && d.literal && d.nameFits) << name;
    EXPECT_EQ(d.namesApartByCase, name == "postgresql") << name;
    EXPECT_EQ(d.keepsTextInTypedColumns, name == "sqlite") << name;
  }
}

// The sample name holds the closing character of every quoting style in use, so each expected text
// shows one of them doubled and the others left alone: MySQL doubles only the backtick.
TEST(DialectOf, GivesEachDatabaseItsRecord) {
  struct Case {
    std::string name;
    std::string called;
    std::vector<std::string> opening;
    std::string quotedName;  // of the name a"b`c]d
    std::string literal;     // of O'Brien
    std::string after;
    std::string begin, commit;
    bool ddlCommits;
    std::string padding;
    bool nativeUUID;
    std::string keyCollation;
    std::string options;
    bool filteredUnique;
  } cases[] = {
      {"postgresql", "PostgreSQL", {"SET client_encoding = 'UTF8';"}, R"("a""b`c]d")",
       "'O''Brien'", "", "BEGIN;", "COMMIT;", false, "", true, "", "", false},
      {"mysql", "MySQL",
       {"SET NAMES utf8mb4;",
        "SET SESSION sql_mode = REPLACE(@@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES', '');"},
       "`a\"b``c]d`", "'O''Brien'", "", "START TRANSACTION;", "COMMIT;", true,
       "MySQL and MariaDB", false, "utf8mb4_bin", " DEFAULT CHARSET=utf8mb4", false},
      {"sqlserver", "SQL Server",
       {"SET NOCOUNT ON;", "SET QUOTED_IDENTIFIER ON;", "SET XACT_ABORT ON;"}, "[a\"b`c]]d]",
       "N'O''Brien'", "GO\n", "BEGIN TRANSACTION;", "COMMIT TRANSACTION;", false, "SQL Server",
       true, "Latin1_General_100_BIN2", "", true},
      {"sqlite", "SQLite", {}, R"("a""b`c]d")", "'O''Brien'", "", "BEGIN;", "COMMIT;", false, "",
       false, "", "", false},
  };
  for (const Case& c : cases) {
    const Dialect d = named(c.name);
    EXPECT_EQ(d.called, c.called) << c.name;
    EXPECT_EQ(d.opening, c.opening) << c.name;
    EXPECT_EQ(d.quote("a\"b`c]d"), c.quotedName) << c.name;
    EXPECT_EQ(d.literal("O'Brien"), c.literal) << c.name;
    EXPECT_EQ(d.after, c.after) << c.name;
    EXPECT_EQ(d.begin, c.begin) << c.name;
    EXPECT_EQ(d.commit, c.commit) << c.name;
    EXPECT_EQ(d.ddlCommits, c.ddlCommits) << c.name;
    EXPECT_EQ(d.padding, c.padding) << c.name;
    EXPECT_EQ(d.table.nativeUUID, c.nativeUUID) << c.name;
    EXPECT_EQ(d.table.keyCollation, c.keyCollation) << c.name;
    EXPECT_EQ(d.table.options, c.options) << c.name;
    EXPECT_EQ(d.table.filteredUnique, c.filteredUnique) << c.name;
  }
}

// Opening characters inside a name stay single. "[x]]" becomes the opening bracket, then [x, then
// both closing brackets doubled to four, then the final one: five in a row. An empty name still
// gets both delimiters.
TEST(QuotedWith, DoublesOnlyTheClosingCharacter) {
  EXPECT_EQ(QuotedWith('[', ']')("[x]]"), "[[x]]]]]");
  EXPECT_EQ(QuotedWith('"', '"')(""), "\"\"");
  EXPECT_EQ(QuotedWith('`', '`')("my table"), "`my table`");
}

// The bytes ff fe between a and b give one U+FFFD, while ff and fe parted by b give two. A zero
// byte is valid UTF-8 and stays. Some literals are split because a b right after a hex escape
// would be read as another digit of it.
TEST(Valid, ReplacesEachRunOfBrokenBytesWithOneReplacement) {
  struct Case {
    std::string value, want;
  } cases[] = {
      {"plain", "plain"},
      {"\xff", kFFFD},
      {"a\xff\xfe" "b", "a" + kFFFD + "b"},
      {"a\xff" "b\xfe", "a" + kFFFD + "b" + kFFFD},
      {"\xe2\x82", kFFFD},                       // a cut three-byte character
      {"\xc0\x80", kFFFD},                       // an overlong NUL
      {"\xed\xa0\x80", kFFFD},                   // a surrogate
      {"\xe2\x82\xac\xff", "\xe2\x82\xac" + kFFFD},  // the euro sign kept
      {"z\xc3\xb3\xc5\x82w", "z\xc3\xb3\xc5\x82w"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"a\0b"s, "a\0b"s},
  };
  for (const Case& c : cases) EXPECT_EQ(Valid(c.value), c.want) << c.value;
}

struct LiteralCase {
  std::string value;
  std::string postgres, mysql, sqlServer, sqlite;
};

// Built on the first call and shared by two tests. SQL Server's joined form casts its first term
// to nvarchar(max), because a join of shorter strings is cut at 4000 characters. The dollar sign
// is split out only directly before a parenthesis: a$$(b gives N'a$', NCHAR(36) and N'(b', while
// "$ (" stays whole. A value that starts with a split-out character gets an empty literal as its
// first term.
const std::vector<LiteralCase>& literalCases() {
  static const std::vector<LiteralCase> kCases = {
      {"", "''", "''", "N''", "''"},
      {"O'Brien", "'O''Brien'", "'O''Brien'", "N'O''Brien'", "'O''Brien'"},
      {R"(C:\temp)", R"(E'C:\\temp')", R"('C:\\temp')", R"(N'C:\temp')", R"('C:\temp')"},
      {"a\nb", R"(E'a\nb')", R"('a\nb')", "CAST(N'a' AS nvarchar(max)) + NCHAR(10) + N'b'",
       "'a' || char(10) || 'b'"},
      {"\n", R"(E'\n')", R"('\n')", "CAST(N'' AS nvarchar(max)) + NCHAR(10)", "'' || char(10)"},
      {"x\r\n", R"(E'x\r\n')", R"('x\r\n')",
       "CAST(N'x' AS nvarchar(max)) + NCHAR(13) + NCHAR(10)", "'x' || char(13) || char(10)"},
      {"a\0b"s, "'a" + kFFFD + "b'", R"('a\0b')",
       "CAST(N'a' AS nvarchar(max)) + NCHAR(0) + N'b'", "'a' || char(0) || 'b'"},
      {"\0"s, "'" + kFFFD + "'", R"('\0')", "CAST(N'' AS nvarchar(max)) + NCHAR(0)",
       "'' || char(0)"},
      {"\0\\"s, "E'" + kFFFD + "\\\\'", R"('\0\\')",
       "CAST(N'' AS nvarchar(max)) + NCHAR(0) + N'\\'", "'' || char(0) || '\\'"},
      {"e\x1aof", R"(E'e\x1aof')", R"('e\Zof')",
       "CAST(N'e' AS nvarchar(max)) + NCHAR(26) + N'of'", "'e' || char(26) || 'of'"},
      {"$(x)", "'$(x)'", "'$(x)'", "CAST(N'' AS nvarchar(max)) + NCHAR(36) + N'(x)'", "'$(x)'"},
      {"a$$(b", "'a$$(b'", "'a$$(b'", "CAST(N'a$' AS nvarchar(max)) + NCHAR(36) + N'(b'",
       "'a$$(b'"},
      {"$ (", "'$ ('", "'$ ('", "N'$ ('", "'$ ('"},
      {"it's\n$(", R"(E'it''s\n$(')", R"('it''s\n$(')",
       "CAST(N'it''s' AS nvarchar(max)) + NCHAR(10) + NCHAR(36) + N'('",
       "'it''s' || char(10) || '$('"},
      {"tab\there", "'tab\there'", "'tab\there'", "N'tab\there'", "'tab\there'"},
      {"\\'", R"(E'\\''')", R"('\\''')", R"(N'\''')", R"('\''')"},
      {"\xff\xfe'\n", "E'" + kFFFD + "''\\n'", "'" + kFFFD + "''\\n'",
       "CAST(N'" + kFFFD + "''' AS nvarchar(max)) + NCHAR(10)", "'" + kFFFD + "''' || char(10)"},
      {"\xc3\xa9t\xc3\xa9", "'\xc3\xa9t\xc3\xa9'", "'\xc3\xa9t\xc3\xa9'", "N'\xc3\xa9t\xc3\xa9'",
       "'\xc3\xa9t\xc3\xa9'"},
  };
  return kCases;
}

TEST(Literal, WritesEveryDialectsForm) {
  for (const LiteralCase& c : literalCases()) {
    EXPECT_EQ(PostgresLiteral(c.value), c.postgres) << c.value;
    EXPECT_EQ(MysqlLiteral(c.value), c.mysql) << c.value;
    EXPECT_EQ(SqlServerLiteral(c.value), c.sqlServer) << c.value;
    EXPECT_EQ(SqliteLiteral(c.value), c.sqlite) << c.value;
  }
}

// A value is appended as the dialect's literal rule writes it, whether it takes the plain way
// or not: every case above, every byte alone and between letters, and a quotation mark at every
// place of values on either side of the sixteen bytes scanned at once.
TEST(AppendLiteral, WritesWhatTheLiteralRuleWrites) {
  std::vector<std::string> values;
  for (const LiteralCase& c : literalCases()) values.push_back(c.value);
  for (int b = 0; b < 256; ++b) {
    values.push_back(std::string(1, static_cast<char>(b)));
    values.push_back("ab" + std::string(1, static_cast<char>(b)) + "cd");
  }
  // Lengths 0 to 40 cover values under sixteen bytes, whole blocks of sixteen, and two blocks with
  // a tail of eight. A quotation mark missed at a block's edge or in the tail would leave it
  // undoubled and fail the comparison.
  for (std::size_t n = 0; n <= 40; ++n) {
    values.push_back(std::string(n, 'x'));
    for (std::size_t at = 0; at < n; ++at) {
      std::string quoted(n, 'x');
      quoted[at] = '\'';
      values.push_back(quoted);
    }
  }
  for (const std::string_view name : dataset::Dialects()) {
    const Dialect d = named(name);
    for (const std::string& v : values) {
      // Starts with text already in it, so that a call that overwrote out, or put the value
      // anywhere but at its end, would fail.
      std::string out = "VALUES (";
      AppendLiteral(out, d, v);
      EXPECT_EQ(out, "VALUES (" + d.literal(v)) << name << " " << v;
    }
  }
  EXPECT_TRUE(PlainLiteral("Anna Smith-Jones, 12.50 (paid) #7 @home ~"));
  // One value for each reason to refuse: a byte above ASCII, the quotation mark, the backslash,
  // the dollar sign, a control byte and DEL. In $5 the dollar sign alone is enough, with no
  // parenthesis after it.
  for (const std::string_view odd : {"caf\xc3\xa9", "a'b", "C:\\", "$5", "tab\there", "del\x7f"}) {
    EXPECT_FALSE(PlainLiteral(odd)) << odd;
  }
}

// Whatever a value holds, no literal carries a raw NUL, line break or 0x1A, and SQL Server's
// never carries "$(".
TEST(Literal, NeverCarriesARawSpecialByte) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  const std::string values[] = {every, every + every, "$($($(", "\r\r\n\n\0\0\x1a"s};
  for (const std::string& v : values) {
    for (const std::string& literal :
         {PostgresLiteral(v), MysqlLiteral(v), SqlServerLiteral(v), SqliteLiteral(v)}) {
      // The s suffix matters: as a plain C string the set would end at its leading zero byte and
      // match nothing.
      EXPECT_EQ(literal.find_first_of("\0\n\r\x1a"s), std::string::npos) << literal;
      EXPECT_EQ(Valid(literal), literal);
    }
    EXPECT_EQ(SqlServerLiteral(v).find("$("), std::string::npos);
  }
}

// SQLite stops at an expression 1000 operators deep; past kJoinedGroup terms the joined form
// is grouped, each group and each level holding at most kJoinedGroup terms.
TEST(SqliteLiteral, GroupsLongJoinsSoTheExpressionStaysShallow) {
  // 20000 pairs make 40000 terms, x and a line feed by turns. Joined flat, they would be 39999
  // operators deep, far past the limit.
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "x\n";
  const std::string literal = SqliteLiteral(many);
  std::size_t depth = 0, deepest = 0, operators = 0, widest = 0;
  // A stack of the operators counted in each open parenthesis. The first entry belongs to the text
  // outside all groups; no parenthesis closes it, so it is compared with widest only after the
  // loop.
  std::vector<std::size_t> perLevel{0};
  for (std::size_t i = 0; i < literal.size(); ++i) {
    // The value holds only x and line feeds, so a parenthesis belongs either to a group or to
    // char(10). A group that ends in char(10) closes with a second parenthesis, which follows a
    // parenthesis and not a 0, and so is still counted.
    if (literal[i] == '(' && (i == 0 || literal[i - 1] != 'r')) {  // not char(
      perLevel.push_back(0);
      deepest = std::max(deepest, ++depth);
    } else if (literal[i] == ')' && literal[i - 1] != '0') {  // not the end of char(10)
      widest = std::max(widest, perLevel.back());
      perLevel.pop_back();
      --depth;
    } else if (literal.compare(i, 4, " || ") == 0) {
      ++operators;
      ++perLevel.back();
    }
  }
  widest = std::max(widest, perLevel.back());
  EXPECT_EQ(operators, 39999u);  // every term kept: 'x' char(10) 'x' ... char(10)
  // A group of 100 terms has 99 operators, hence strictly less.
  EXPECT_LT(widest, kJoinedGroup);
  EXPECT_EQ(deepest, 2u);  // 40000 terms: 400 groups of 100, then 4 of those, then 4 joined
  EXPECT_EQ(literal.substr(0, 20), "(('x' || char(10) ||");

  // At kJoinedGroup terms the form is still the flat one.
  std::string flat;
  // 50 pairs are exactly 100 terms, the most that stays flat. One pair more makes 102 terms, and
  // the literal then opens with a group.
  for (std::size_t i = 0; i < kJoinedGroup / 2; ++i) flat += "x\n";
  EXPECT_EQ(SqliteLiteral(flat).front(), '\'');
  EXPECT_EQ(SqliteLiteral(flat + "x\n").substr(0, 2), "('");
}

// An empty expectation stands for a name that is taken. PostgreSQL counts bytes, MySQL characters
// and SQL Server UTF-16 units: 62 letters and one two-byte letter are 63 characters but 64 bytes,
// so only PostgreSQL refuses them.
TEST(NameFits, RefusesWhatEachDatabaseRefusesOrCuts) {
  // Four bytes in UTF-8 and two UTF-16 units: 64 of them are 256 bytes and 128 units, just within
  // SQL Server's limit, and one more makes 130 units, past it.
  const std::string emoji = "\xf0\x9f\x98\x80";
  std::string emoji64, emoji65;
  for (int i = 0; i < 64; ++i) emoji64 += emoji;
  emoji65 = emoji64 + emoji;
  std::string polish47, polish64, polish65;  // "ł" takes two bytes
  for (int i = 0; i < 47; ++i) polish47 += "\xc5\x82";
  for (int i = 0; i < 64; ++i) polish64 += "\xc5\x82";
  polish65 = polish64 + "a";
  const std::string cut = "PostgreSQL keeps names of up to 63 bytes and cuts a longer one without "
                          "a word, and this one has ";
  // Some names break two rules, which fixes the order of the checks. For MySQL length comes before
  // the trailing space and before the four-byte character; for SQL Server $( comes before length,
  // as the name of 202 characters shows.
  struct Case {
    std::string name, postgres, mysql, sqlServer;
  } cases[] = {
      {"orders", "", "", ""},
      {std::string(63, 'a'), "", "", ""},
      {std::string(64, 'a'), cut + "64", "", ""},
      {std::string(62, 'a') + "\xc5\x82", cut + "64", "", ""},
      {std::string(65, 'a'), cut + "65", "MySQL takes names of up to 64 characters and this one has 65", ""},
      {std::string(128, 'a'), cut + "128", "MySQL takes names of up to 64 characters and this one has 128", ""},
      {std::string(129, 'a'), cut + "129", "MySQL takes names of up to 64 characters and this one has 129",
       "SQL Server takes names of up to 128 characters and this one has 129"},
      // MariaDB takes a 47-character name of 71 bytes, and one of 64 characters and 128 bytes.
      {polish47, cut + "94", "", ""},
      {polish64, cut + "128", "", ""},
      {polish65, cut + "129", "MySQL takes names of up to 64 characters and this one has 65", ""},
      {"name ", "", "MySQL and MariaDB refuse a name that ends in a space", ""},
      {std::string(70, 'a') + " ", cut + "71", "MySQL takes names of up to 64 characters and this one has 71", ""},
      {" name", "", "", ""},
      {"face" + emoji, "",
       "MariaDB refuses a name with a character such as an emoji, which takes four bytes", ""},
      {"\xe2\x82\xac", "", "", ""},
      {emoji64, cut + "256", "MariaDB refuses a name with a character such as an emoji, which takes four bytes",
       ""},
      {emoji65, cut + "260", "MySQL takes names of up to 64 characters and this one has 65",
       "SQL Server takes names of up to 128 characters and this one has 130"},
      {"cost$(x)", "", "",
       "sqlcmd reads $( as the start of a variable of its own and would change the name before "
       "SQL Server saw it"},
      {std::string(200, 'a') + "$(", cut + "202", "MySQL takes names of up to 64 characters and this one has 202",
       "sqlcmd reads $( as the start of a variable of its own and would change the name before "
       "SQL Server saw it"},
      {"cost$ (", "", "", ""},
  };
  // Each rule is called directly and again through its record, so a record that holds another
  // dialect's rule fails. The sqlite record must take every name in the table.
  for (const Case& c : cases) {
    EXPECT_EQ(testkit::RefusalText(PostgresNameFits(c.name)), c.postgres) << c.name;
    EXPECT_EQ(testkit::RefusalText(MysqlNameFits(c.name)), c.mysql) << c.name;
    EXPECT_EQ(testkit::RefusalText(SqlServerNameFits(c.name)), c.sqlServer) << c.name;
    EXPECT_EQ(testkit::RefusalText(named("postgresql").nameFits(c.name)), c.postgres) << c.name;
    EXPECT_EQ(testkit::RefusalText(named("mysql").nameFits(c.name)), c.mysql) << c.name;
    EXPECT_EQ(testkit::RefusalText(named("sqlserver").nameFits(c.name)), c.sqlServer) << c.name;
    EXPECT_EQ(testkit::RefusalText(named("sqlite").nameFits(c.name)), "") << c.name;
  }
}

// Two-byte and three-byte characters count one unit each and a four-byte one counts two, so a
// letter and an emoji give 3. A broken byte counts one, the same as the U+FFFD that Valid puts in
// its place.
TEST(Utf16Units, CountsACharacterAboveTheBasicPlaneTwice) {
  EXPECT_EQ(Utf16Units(""), 0u);
  EXPECT_EQ(Utf16Units("abc"), 3u);
  EXPECT_EQ(Utf16Units("\xc5\x82\xe2\x82\xac"), 2u);
  EXPECT_EQ(Utf16Units("a\xf0\x9f\x98\x80"), 3u);
  EXPECT_EQ(Utf16Units("\xff"), 1u);
}

// There is no SQL Server to load into, so a whole small script is held against the text its
// rules give: every statement, the opening ones too, followed by a GO line.
TEST(SqlServer, WritesTheExpectedScript) {
  const Dialect d = named("sqlserver");
  std::string script;
  for (const std::string& s : d.opening) script += s + "\n" + d.after;
  const std::string table = d.quote("order [lines]");
  // The second value has GO on a line of its own. It must come out as the term N'GO' within a
  // single line, so that the script's GO lines are only those written from after.
  const std::string values[] = {"O'Brien", "C:\\$(HOME)\r\nGO", "a\0b\x1a"s, "\xff" "x"};
  for (const std::string& v : values) {
    script += "INSERT INTO " + table + " (" + d.quote("note") + ") VALUES (" + d.literal(v) +
              ");\n" + d.after;
  }
  const std::string want =
      "SET NOCOUNT ON;\nGO\n"
      "SET QUOTED_IDENTIFIER ON;\nGO\n"
      "SET XACT_ABORT ON;\nGO\n"
      "INSERT INTO [order [lines]]] ([note]) VALUES (N'O''Brien');\nGO\n"
      "INSERT INTO [order [lines]]] ([note]) VALUES (CAST(N'C:\\' AS nvarchar(max)) + "
      "NCHAR(36) + N'(HOME)' + NCHAR(13) + NCHAR(10) + N'GO');\nGO\n"
      "INSERT INTO [order [lines]]] ([note]) VALUES (CAST(N'a' AS nvarchar(max)) + NCHAR(0) + "
      "N'b' + NCHAR(26));\nGO\n"
      "INSERT INTO [order [lines]]] ([note]) VALUES (N'\xef\xbf\xbdx');\nGO\n";
  EXPECT_EQ(script, want);
}

}  // namespace
}  // namespace rvane::format
