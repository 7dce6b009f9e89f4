/*
 * Checks the words and texts that output settings are read from: forms and dialects with their
 * order, encoding names, and CSV separators. Accepted inputs stand beside near misses in literal
 * tables, so loosening a parser, by trimming or folding case for example, shows up as a failing
 * case.
 */
#include "domain/dataset/vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rvane::dataset {
namespace {

TEST(Forms, ListsFormsAndDialectsInOrder) {
  const auto forms = Forms();
  const auto dialects = Dialects();
  // Copied into vectors because std::span has no equality operator.
  EXPECT_EQ(std::vector<std::string_view>(forms.begin(), forms.end()),
            (std::vector<std::string_view>{"csv", "json", "sql"}));
  EXPECT_EQ(std::vector<std::string_view>(dialects.begin(), dialects.end()),
            (std::vector<std::string_view>{"postgresql", "mysql", "sqlserver", "sqlite"}));
}

TEST(Forms, WordsRoundTrip) {
  EXPECT_EQ(Text(Form::kCSV), "csv");
  EXPECT_EQ(Text(Form::kSQL), "sql");
  EXPECT_EQ(Text(Dialect::kSQLServer), "sqlserver");
  // value() throws for a listed word that does not parse, so a word missing from the parser fails
  // the test too.
  for (const std::string_view word : Forms()) EXPECT_EQ(Text(ParseForm(word).value()), word);
  for (const std::string_view word : Dialects()) EXPECT_EQ(Text(ParseDialect(word).value()), word);
  for (const std::string_view other : {"", "CSV", "xml", " sql"}) EXPECT_EQ(ParseForm(other), std::nullopt) << other;
  for (const std::string_view other : {"", "postgres", "PostgreSQL", "MySQL", "SQLite", "sqlite3", "mssql"}) EXPECT_EQ(ParseDialect(other), std::nullopt) << other;
}

// Only the case of the letters may vary. Padding, a shortened name or a byte order mark after the
// name is refused, as the whole name is compared.
TEST(UsableEncoding, AcceptsUtf8InAnyCaseAndTheEmptyName) {
  struct Case {
    std::string name;
    bool usable;
  } cases[] = {
      {"", true},
      {"utf-8", true},
      {"UTF-8", true},
      {"Utf8", true},
      {"uTf-8", true},
      {"utf8", true},
      {"latin1", false},
      {"utf-16", false},
      {"utf_8", false},
      {" utf-8", false},
      {"utf-8 ", false},
      {"utf", false},
      {"UTF-8\xef\xbb\xbf", false},
  };
  for (const Case& c : cases) EXPECT_EQ(UsableEncoding(c.name), c.usable) << c.name;
}

TEST(UsableSeparator, TakesOneCharacterThatCanSeparateFields) {
  struct Case {
    // An owned string carries its length, so a single NUL can be given; as a plain literal it
    // would end at once and repeat the empty case.
    std::string given;
    std::optional<char32_t> separator;
  } cases[] = {
      {";", U';'},
      {"\t", U'\t'},
      {"|", U'|'},
      {",", U','},
      {"\xc2\xa7", U'\u00a7'},              // section sign: two bytes, one character
      {"\xf0\x9f\x98\x80", U'\U0001F600'},  // four bytes, one character
      {"", std::nullopt},
      {";;", std::nullopt},
      {"\"", std::nullopt},
      {"\n", std::nullopt},
      {"\r", std::nullopt},
      {std::string("\0", 1), std::nullopt},
      {"\xef\xbf\xbd", std::nullopt},  // U+FFFD itself
      {"\xff", std::nullopt},          // a lone byte that is not UTF-8
      {"\xc2", std::nullopt},          // a cut-short sequence
      {"\xc2\xa7;", std::nullopt},
      {"e\xcc\x81", std::nullopt},  // a letter and a combining accent are two characters
  };
  for (const Case& c : cases) EXPECT_EQ(UsableSeparator(c.given), c.separator) << c.given;
}

}  // namespace
}  // namespace rvane::dataset
