#include "shared/prose.h"

#include <gtest/gtest.h>

#include <optional>

namespace rvane::shared {
namespace {

std::string repeat(std::string_view unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

TEST(Shorten, CutsAfterTwoHundredCharacters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {repeat("a", 200), repeat("a", 200)},
      {repeat("a", 201), repeat("a", 200) + "... (shortened)"},
      {repeat("\xc5\x82", 200), repeat("\xc5\x82", 200)},  // 400 bytes, 200 characters
      {repeat("\xc5\x82", 201), repeat("\xc5\x82", 200) + "... (shortened)"},
      {repeat("\xff", 201), repeat("\xff", 200) + "... (shortened)"},  // a bad byte is one character
  };
  for (const Case& c : cases) EXPECT_EQ(Shorten(c.in), c.out);
}

TEST(Sentences, RaisesOnlyAllLowerCaseFirstWords) {
  struct Case {
    std::vector<std::string> parts;
    std::string out;
  } cases[] = {
      {{}, ""},
      {{"first part"}, "first part"},
      {{"the file is missing", "check the path"}, "the file is missing. Check the path"},
      {{"a", "--out names a folder"}, "a. --out names a folder"},
      {{"a", "L2 is a layer"}, "a. L2 is a layer"},
      {{"a", "CSV is text"}, "a. CSV is text"},
      {{"a", "well-known words"}, "a. well-known words"},
      {{"a", "don't stop"}, "a. don't stop"},
      {{"a", "word"}, "a. Word"},
      {{"a", ""}, "a. "},
      {{"a", "b", "c"}, "a. B. C"},
      {{"a", " leading blank"}, "a.  leading blank"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sentences(c.parts), c.out);
}

TEST(Listed, JoinsWithCommasAndAnd) {
  EXPECT_EQ(Listed({}), "");
  EXPECT_EQ(Listed({"a"}), "a");
  EXPECT_EQ(Listed({"a", "b"}), "a and b");
  EXPECT_EQ(Listed({"a", "b", "c", "d"}), "a, b, c and d");
}

TEST(Counted, PluralUnlessOne) {
  EXPECT_EQ(Counted(0, "value"), "0 values");
  EXPECT_EQ(Counted(1, "record"), "1 record");
  EXPECT_EQ(Counted(24, "record"), "24 records");
  EXPECT_EQ(Counted(-1, "row"), "-1 rows");
}

TEST(Grouped, RendersRowsAsShown) {
  const Reason why{"is empty", "are empty"};
  struct Case {
    std::vector<std::int64_t> rows;
    std::string out;
  } cases[] = {
      {{7}, "row 7 is empty"},
      {{3, 9}, "rows 3 and 9 are empty"},
      {{1, 2, 3}, "rows 1, 2 and 3 are empty"},
      {{1, 2, 3, 4, 5}, "rows 1, 2, 3 and 2 more are empty"},
      {{0}, "is empty"},
      {{0, -4}, "is empty"},
      // Only one row is shown here, so the wording must not claim a list of three.
      {{0, 0, 0, 0, 9}, "rows 9 and 4 more are empty"},
      {{0, 5}, "rows 5 and 1 more are empty"},
      {{4, 4}, "rows 4 and 4 are empty"},  // duplicates are kept
  };
  for (const Case& c : cases) {
    Grouped g;
    for (std::int64_t r : c.rows) g.Add(why, r);
    ASSERT_EQ(g.Said().size(), 1u);
    EXPECT_EQ(g.Said()[0], c.out);
  }
}

TEST(Grouped, OrdersReasonsByTheirOneWordingInByteOrder) {
  Grouped g;
  EXPECT_TRUE(g.Said().empty());
  g.Add({"is late", "are late"}, 2);
  g.Add({"Is capitalised", "Are capitalised"}, 4);
  g.Add({"is late", "are late"}, 6);
  g.Add({"is early", "are early"}, 1);
  EXPECT_EQ(g.Said(), (std::vector<std::string>{"row 4 Is capitalised", "row 1 is early",
                                                "rows 2 and 6 are late"}));
}

TEST(Nearest, SuggestsWithinTheAllowedDistance) {
  const std::vector<std::string> names = {"corrupt", "generate", "help", "quick", "validate", "verify"};
  struct Case {
    std::string typed;
    std::optional<std::string> near;
  } cases[] = {
      {"genrate", "generate"}, {"GENERATE", "generate"}, {"generat", "generate"}, {"hepl", std::nullopt},
      {"hel", "help"},         {"he", std::nullopt},     {"qiuck", std::nullopt}, {"quik", "quick"},
      {"verfy", "verify"},     {"valid", std::nullopt},  {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Nearest(c.typed, names), c.near) << c.typed;
  // A short name is near by the length of the longer of the two: a letter too many is one
  // edit in three, a name of two letters typed wrong is not near.
  const std::vector<std::string> fields = {"id", "ab", "name"};
  const Case shortNames[] = {{"idd", "id"}, {"di", std::nullopt}, {"i", std::nullopt}, {"xy", std::nullopt},
                             {"abc", "ab"}, {"nme", "name"}};
  for (const Case& c : shortNames) EXPECT_EQ(Nearest(c.typed, fields), c.near) << c.typed;
  EXPECT_EQ(EditDistance("kitten", "sitting"), 3u);
  EXPECT_EQ(EditDistance("", "abc"), 3u);
}

// A name shortened or lengthened is taken for the one it spells, when it spells only one.
TEST(Meant, TheNearestOrTheOneNameSpelledShorterOrLonger) {
  const std::vector<std::string> types = {"integer", "decimal", "uuid"};
  const std::vector<std::string> kinds = {"date", "decimal", "email", "integer", "string", "uuid"};
  std::vector<std::string> kindsAndIdentifier = kinds;
  kindsAndIdentifier.push_back("identifier");
  const std::vector<std::string> oneColumn = {"id;first_name;last_name;email;city"};
  const std::vector<std::string> flags = {"dialect", "dry-run", "format", "h",    "help",  "json",
                                          "manifest", "no-color", "out",  "overwrite", "quiet", "seed"};
  struct Case {
    std::string typed;
    const std::vector<std::string>& names;
    std::optional<std::string> meant;
  } cases[] = {
      {"intger", types, "integer"},  // within the edits Nearest allows
      {"int", types, "integer"},     {"INT", types, "integer"},   {"dec", types, "decimal"},
      {"uid", types, "uuid"},        {"in", types, std::nullopt}, {"text", types, std::nullopt},
      {"ouput", flags, "out"},       {"output", flags, "out"},    {"seeds", flags, "seed"},
      {"dry", flags, "dry-run"},     {"color", flags, "no-color"},
      {"ovr", flags, "overwrite"},   {"aet", flags, std::nullopt},  // dialect and manifest both
      {"o", flags, std::nullopt},    {"", flags, std::nullopt},   {"xml", flags, std::nullopt},
      // Two neighbouring letters swapped: two edits, too many for a short name, and one slip.
      {"emial", kinds, "email"},     {"Dtae", kinds, "date"},     {"inetger", kinds, "integer"},
      {"mial", kinds, std::nullopt},  // neither swapped nor in order
      {"int", kindsAndIdentifier, "integer"},  // the name it begins, though identifier holds i, n, t
      {"ide", kindsAndIdentifier, "identifier"}, {"in", kindsAndIdentifier, std::nullopt},
      // A header read as one column holds every name's letters in order: none is meant.
      {"email", oneColumn, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Meant(c.typed, c.names), c.meant) << c.typed;
}

TEST(Nearest, ComparesCandidatesLowerCasedAndGivesThemAsSpelled) {
  const std::vector<std::string> fields = {"id", "PESEL", "birthDate", "Nazwisko"};
  EXPECT_EQ(Nearest("pesel", fields), "PESEL");
  EXPECT_EQ(Nearest("birthdate", fields), "birthDate");
  EXPECT_EQ(Nearest("NAZWISKA", fields), "Nazwisko");
  EXPECT_EQ(Nearest("email", fields), std::nullopt);
}

}  // namespace
}  // namespace rvane::shared
