/*
 * Holds UsableName and CheckNames to the kind, exact message and hint of each refusal, so
 * rewording a message in the code fails here until the expected text follows. Two tests walk
 * tables in which an empty message marks input that must be accepted; the one between them goes
 * through kDevices itself. No disk, real or fake, is needed, since the functions work on strings
 * alone.
 */
#include "adapter/store/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault/error.h"

namespace rvane::store {
namespace {

using fault::Kind;

// A copy of the hint in names.cpp, which sits in an unnamed namespace there and cannot be reached
// from here; the two must change together.
const std::string kRename = "rename the entity";

// Names that break two rules at once fix the order of the checks: "." also ends in a dot, yet the
// message about paths is expected.
TEST(UsableName, RefusesWhatCannotBeAFileInOrder) {
  // The name is a std::string so that a row can give its length and carry a zero byte, where a
  // bare literal would be cut at it.
  struct Case {
    std::string name;
    std::string message;  // empty: accepted
    std::string hint;
  };
  // A raw string, so the quote and backslash stand as printed. The name before it is expected
  // quoted and escaped instead: a\b appears with its backslash doubled.
  const std::string chars = R"( cannot be a file name because of the characters <>:"/\|?*)";
  const std::string device = " is the name of a device rather than of a file";
  const std::string path = " is a path rather than a name, and a dataset never writes outside the directory it was given";
  const std::string trailing =
      " ends in a dot or a space, which some systems drop, so the file would end up under a different name than the "
      "one asked for";
  // Accepted rows sit just outside a rule: 238 bytes against 239, "com10.csv" and "lpt0" beside
  // the numbered devices, "console.csv" beside CON. The row with byte 0xFF shows that a name need
  // not be valid UTF-8. The message for the 239-byte name shows only its first 200 bytes.
  const Case cases[] = {
      {"", "an entity with no name cannot become a file", ""},
      {"a/b", "\"a/b\"" + chars, kRename},
      {"a:b", "\"a:b\"" + chars, kRename},
      {"a\\b", "\"a\\\\b\"" + chars, kRename},
      {"what?", "\"what?\"" + chars, kRename},
      {"a*", "\"a*\"" + chars, kRename},
      {"<a>", "\"<a>\"" + chars, kRename},
      {"a|b", "\"a|b\"" + chars, kRename},
      {"say\"", "\"say\\\"\"" + chars, kRename},
      {std::string("a/\0", 3), "\"a/\\x00\"" + chars, kRename},  // the characters come before the zero byte
      {std::string("a\0b", 3), "a name carrying a zero byte cannot become a file", ""},
      {".", "\".\"" + path, kRename},
      {"..", "\"..\"" + path, kRename},
      {"con.csv", "\"con.csv\"" + device, kRename},
      {"CON", "\"CON\"" + device, kRename},
      {"com1.json", "\"com1.json\"" + device, kRename},
      {"Lpt9.sql", "\"Lpt9.sql\"" + device, kRename},
      {"aux.corrupted.csv", "\"aux.corrupted.csv\"" + device, kRename},
      {"nul", "\"nul\"" + device, kRename},
      {"prn.", "\"prn.\"" + device, kRename},  // the device comes before the trailing dot
      {"a.", "\"a.\"" + trailing, kRename},
      {"a ", "\"a \"" + trailing, kRename},
      {std::string(239, 'a'), "\"" + std::string(200, 'a') + "... (shortened)\" is too long to become a file: with "
                              "the files a run keeps beside it while it writes, a name has room for 238 bytes", kRename},
      {std::string(238, 'a'), "", ""},
      {"console.csv", "", ""},
      {"com10.csv", "", ""},
      {"lpt0", "", ""},
      {".con", "", ""},
      {"a.b", "", ""},
      {"customers.csv", "", ""},
      {"expectation-manifest.json", "", ""},
      {"żółw.csv", "", ""},
      {"\xff.csv", "", ""},
  };
  for (const Case& c : cases) {
    const fault::Status got = UsableName(c.name);
    // The text streamed after the expectation is evaluated only if it fails, so error() is asked
    // for just when there is an error to print.
    if (c.message.empty()) {
      EXPECT_TRUE(got.ok()) << c.name << ": " << got.error().Text();
      continue;
    }
    // ASSERT rather than EXPECT, because the lines below read an error that an accepted name does
    // not have. It leaves the test, so later rows are not run.
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(fault::KindOf(got.error()), Kind::kConfig) << c.name;
    EXPECT_EQ(got.error().Text(), c.message) << c.name;
    EXPECT_EQ(got.error().Instead(), c.hint) << c.name;
  }
}

// The count catches an entry added or lost, which the loop alone would not notice. For each entry,
// an extension must not hide the device, as in "CON.csv", while one more letter in the stem, as in
// "CONx.csv", must free the name.
TEST(UsableName, KnowsExactlyTheTwentyTwoDevices) {
  EXPECT_EQ(kDevices.size(), 22u);
  for (std::string_view device : kDevices) {
    EXPECT_FALSE(UsableName(std::string(device) + ".csv").ok()) << device;
    EXPECT_TRUE(UsableName(std::string(device) + "x.csv").ok()) << device;
  }
}

// Messages give names as written, without quotes, and a collision names the earlier file first, so
// the order within a row matters.
TEST(CheckNames, RefusesRepeatsAndCaseCollisionsLikeCreate) {
  const std::string twice =
      " twice, because an entity is named after a file the run itself leaves beside the data. One of the two would "
      "replace the other and nothing would say so";
  const std::string cased =
      ", whose names differ only in the case of their letters. On a system that does not tell capitals apart one "
      "would replace the other and nothing would say so";
  struct Case {
    std::vector<std::string> names;
    std::string message;  // empty: accepted
  };
  // Bytes 0xFF and 0xFE must stay distinct, which would fail if undecodable bytes were folded to
  // one common replacement character. An empty list is accepted.
  const Case cases[] = {
      {{"customers.csv", "orders.csv", "run-note.json"}, ""},
      {{}, ""},
      {{"customers.csv", "orders.csv", "customers.csv"}, "this run writes customers.csv" + twice},
      {{"customers.csv", "Customers.CSV"}, "this run writes customers.csv and Customers.CSV" + cased},
      {{"Ärger.csv", "äRGER.csv"}, "this run writes Ärger.csv and äRGER.csv" + cased},
      {{"ΣΟΦΙΑΣ.csv", "σοφιας.csv"}, "this run writes ΣΟΦΙΑΣ.csv and σοφιας.csv" + cased},
      {{"σοφιας.csv", "σοφιασ.csv"}, "this run writes σοφιας.csv and σοφιασ.csv" + cased},  // final sigma folds to σ
      {{"ǅ.csv", "ǆ.csv"}, "this run writes ǅ.csv and ǆ.csv" + cased},                    // title case
      // Simple folding keeps ß as it is, as case-insensitive file systems do.
      {{"straße.csv", "STRASSE.csv"}, ""},
      {{"\xff.csv", "\xfe.csv"}, ""},
      {{"\xff.csv", "\xff.csv"}, "this run writes \xff.csv" + twice},
      // The first unusable name wins over a later repeat.
      {{"a.csv", "con.csv", "a.csv"}, "\"con.csv\" is the name of a device rather than of a file"},
  };
  for (const Case& c : cases) {
    // Each call starts with no names admitted, so rows cannot affect one another.
    const fault::Status got = CheckNames(c.names);
    // back() on an empty vector is undefined, and one row has no names, so that row gets a label
    // of its own.
    const std::string label = c.names.empty() ? "(none)" : c.names.back();
    if (c.message.empty()) {
      EXPECT_TRUE(got.ok()) << label << ": " << got.error().Text();
      continue;
    }
    ASSERT_FALSE(got.ok()) << label;
    EXPECT_EQ(fault::KindOf(got.error()), Kind::kConfig) << label;
    EXPECT_EQ(got.error().Text(), c.message) << label;
    // The table has no hint column because each refusal in it carries the same hint. An empty name
    // or one with a zero byte is refused without a hint and would not fit here.
    EXPECT_EQ(got.error().Instead(), kRename) << label;
  }
}

}  // namespace
}  // namespace rvane::store
