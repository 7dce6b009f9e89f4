/*
 * Checks the CSV export byte for byte, then against a second reader. Most tests pass a list of
 * fixture defects to a helper that runs a whole export into memory, and compare the text with a
 * literal table. The last test drives the export itself, saves it beside a JSON list of the
 * expected cells in a scratch directory, and lets a Python script compare the two. The expected
 * lines repeat the fixture's default texts, so changing those changes the results here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "adapter/manifestexport/export.h"
#include "adapter/manifestexport/fixture.h"
#include "testkit/oracle.h"
#include "testkit/scratch.h"

namespace rvane::manifestexport {
namespace {

// Runs one export from creation to Finish. The text is read only after Finish, because short lines
// may wait in a buffer until it flushes. A failing call is recorded without ending the helper, so
// the caller's comparison still runs.
std::string csvOf(const std::vector<manifest::Defect>& defects) {
  json::StringSink sink;
  auto out = NewCSV(sink);
  for (const manifest::Defect& d : defects) EXPECT_TRUE(out->Add(d).ok());
  EXPECT_TRUE(out->Finish().ok());
  return sink.Text();
}

const std::string kHeader =
    "row,entity,field,mutator,layer,expectation,confidence,applied,failure_kind,failure_reason\n";

TEST(CSVExport, WritesEveryEntryAppliedOrNot) {
  // Stands for damage to the file itself rather than to a value. Assigning a new location drops
  // the fixture's entity, so the expected line has row 0 and two empty cells; the path has no
  // column.
  manifest::Defect container = fixture::Applied(0, "");
  container.Mutator = "L1.csv.unbalanced_quote";
  container.Layer = "L1";
  container.Location = {.Path = "$"};
  // Lines keep the order of the Add calls, here 3, 7, 12, 0, and are not sorted by row. The
  // warning on row 12 stays in, unlike in the Gherkin form.
  EXPECT_EQ(csvOf({fixture::Applied(3, "email"), fixture::Refused(7, "name"),
                   fixture::Applied(12, "phone", "L2.string.exceeds_maxlength", catalog::Expectation::kWarning), container}),
            kHeader +
                "3,customer,email,L2.string.empty,L2,rejection,hard,yes,,\n"
                "7,customer,name,L2.string.empty,L2,rejection,hard,no,declined_by_mutator,the value is already empty\n"
                "12,customer,phone,L2.string.exceeds_maxlength,L2,warning,hard,yes,,\n"
                "0,,,L1.csv.unbalanced_quote,L1,rejection,hard,yes,,\n");
}

TEST(CSVExport, WithoutAppliedDamageHoldsTheRefusals) {
  EXPECT_EQ(csvOf({fixture::Refused(1, "a"), fixture::Refused(2, "b"), fixture::Refused(3, "c")}),
            kHeader +
                "1,customer,a,L2.string.empty,L2,rejection,hard,no,declined_by_mutator,the value is already empty\n"
                "2,customer,b,L2.string.empty,L2,rejection,hard,no,declined_by_mutator,the value is already empty\n"
                "3,customer,c,L2.string.empty,L2,rejection,hard,no,declined_by_mutator,the value is already empty\n");
  // Even with no entries the header must come out, so an empty export still names its columns.
  EXPECT_EQ(csvOf({}), kHeader);
}

// Each case puts one text in the failure reason, the last cell of the line.
TEST(CSVExport, DefusesFormulasAndQuotesWhatNeedsIt) {
  // `cell` is the raw text in the file, quotes included. The cases combine two steps: a leading
  // formula character gets an apostrophe, and the result is quoted if its content needs it. So
  // `=1+1` becomes `'=1+1` without quotes, while `=HYPERLINK("x")` has the apostrophe inside the
  // outer quotes and its own quotes doubled. `1-1=0` stays as it is, since only the first
  // character counts.
  struct Case {
    std::string reason;
    std::string cell;
  } cases[] = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"=1+1", "'=1+1"},
      {"+1", "'+1"},
      {"-1", "'-1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"\nx", "\"'\nx\""},
      {"\xEF\xBC\x8B" "1", "'\xEF\xBC\x8B" "1"},  // U+FF0B fullwidth plus
      {"\xEF\xBC\x8D" "1", "'\xEF\xBC\x8D" "1"},  // U+FF0D fullwidth minus
      {"\xEF\xBC\x9D" "1", "'\xEF\xBC\x9D" "1"},  // U+FF1D fullwidth equals
      {"\xEF\xBC\xA0" "1", "'\xEF\xBC\xA0" "1"},  // U+FF20 fullwidth at
      {"1-1=0", "1-1=0"},
      {" leading space", "\" leading space\""},
      {"trailing space ", "trailing space "},
      {"a,b", "\"a,b\""},
      {"say \"no\"", "\"say \"\"no\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rhere", "\"cr\rhere\""},
      {"'quoted already", "'quoted already"},
      {"Zürich", "Zürich"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    manifest::Defect d = fixture::Refused(5, "f", c.reason);
    EXPECT_EQ(csvOf({d}),
              kHeader + "5,customer,f,L2.string.empty,L2,rejection,hard,no,declined_by_mutator," + c.cell + "\n");
  }
}

// Writes the rows as a JSON list of lists of texts, for the oracle to compare with.
void writeExpected(const std::filesystem::path& at, const std::vector<std::vector<std::string>>& rows) {
  json::StringSink sink;
  json::Writer w(sink);
  w.BeginArray();
  for (const auto& row : rows) {
    w.BeginArray();
    for (const std::string& cell : row) w.String(cell);
    w.EndArray();
  }
  w.EndArray();
  // Flushing comes before the sink is read, so no text is left in the writer. A failed assertion
  // returns from this helper only; the calling test goes on.
  ASSERT_TRUE(w.Flush().ok());
  std::ofstream(at, std::ios::binary) << sink.Text();
}

// Python's csv module reads the export back to exactly the manifest's cells (after the
// apostrophe that defuses formulas), however awkward the texts.
TEST(CSVExport, ReadsBackWithPythonsCsvModule) {
  // The first three texts go into the export and the last three are what Python should return.
  // Quoting vanishes on reading, so ` spaced ` is the same on both sides, whereas `=SUM(1)` comes
  // back as `'=SUM(1)`.
  struct Row {
    std::string entity, field, reason;
    std::string entityCell, fieldCell, reasonCell;  // as read back
  } rows[] = {
      {"customer", "plain", "the value is already empty", "customer", "plain", "the value is already empty"},
      {"a,b", "with,comma", "with \"quotes\" inside", "a,b", "with,comma", "with \"quotes\" inside"},
      {"say \"x\"", "line\nfeed", "carriage\rreturn", "say \"x\"", "line\nfeed", "carriage\rreturn"},
      {"two\nlines", "crlf\r\nin it", "\"starts with a quote", "two\nlines", "crlf\r\nin it", "\"starts with a quote"},
      {" spaced", " spaced ", "=cmd|' /C calc'!A0", " spaced", " spaced ", "'=cmd|' /C calc'!A0"},
      {"=SUM(1)", "-minus", "@at", "'=SUM(1)", "'-minus", "'@at"},
      {"customer", "\nfirst", "\tTab", "customer", "'\nfirst", "'\tTab"},
      {"zażółć", "Ünïcödé 名前 😀", "\xEF\xBC\x9D" "full width", "zażółć", "Ünïcödé 名前 😀",
       "'\xEF\xBC\x9D" "full width"},
      {"customer", "back\\slash", "semi;colon|bar#hash", "customer", "back\\slash", "semi;colon|bar#hash"},
      {"", "", "\"\"", "", "", "\"\""},
  };
  const testkit::ScratchDir scratch("manifestexport-csv-oracle");
  const std::filesystem::path dir = scratch.Path();

  json::StringSink sink;
  auto out = NewCSV(sink);
  // Grows in step with the export, one list per Add after the header, so both files hold the same
  // rows in the same order.
  std::vector<std::vector<std::string>> expected = {{"row", "entity", "field", "mutator", "layer", "expectation",
                                                     "confidence", "applied", "failure_kind", "failure_reason"}};
  std::int64_t number = 0;
  for (const Row& r : rows) {
    ++number;
    manifest::Defect d = fixture::Refused(number, r.field, r.reason);
    // The fixture fills in `customer` for every entry, so the entity is replaced afterwards.
    d.Location.Entity = r.entity;
    ASSERT_TRUE(out->Add(d).ok());
    expected.push_back({std::to_string(number), r.entityCell, r.fieldCell, "L2.string.empty", "L2", "rejection",
                        "hard", "no", "declined_by_mutator", r.reasonCell});
  }
  // An applied entry has no failure, which checks that the last two cells are read back as empty
  // texts instead of being lost. A field of just `-` is defused too.
  manifest::Defect applied = fixture::Applied(0, "-");
  ASSERT_TRUE(out->Add(applied).ok());
  expected.push_back({"0", "customer", "'-", "L2.string.empty", "L2", "rejection", "hard", "yes", "", ""});
  ASSERT_TRUE(out->Finish().ok());

  // Binary mode keeps the line feeds and carriage returns inside cells unchanged on platforms that
  // translate line ends. The temporary stream closes at the end of the statement, so the file is
  // complete before the script starts.
  std::ofstream(dir / "expectation-manifest.csv", std::ios::binary) << sink.Text();
  writeExpected(dir / "expected.json", expected);
  // The single quotes keep a path with blanks in it one argument for the shell.
  const std::string command = std::string(testkit::kPython) + " " RVANE_SOURCE_DIR "/tests/e2e/manifest_csv_oracle.py '" +
                              (dir / "expectation-manifest.csv").string() + "' '" + (dir / "expected.json").string() +
                              "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << sink.Text();
}

}  // namespace
}  // namespace rvane::manifestexport
