/*
 * Checks a corrupt run from the refusal of its settings through to the files it leaves in the
 * output directory. The settings and text helpers are tested with tables of cases. The runs go
 * through the Take fixture, whose tests write a small CSV, open it once and then plan or corrupt
 * through that same Opened. What a real run did is judged mainly by reading the output directory,
 * the damaged copy and the manifest back from disk and comparing them with the source and the
 * reported counts. Two small Halt classes stand in where a test must stop the run partway or count
 * how often it polls.
 */
#include "command/corrupt/corrupt.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "adapter/manifestjson/load.h"
#include "adapter/provider/toolkit/digits.h"
#include "adapter/sourcecsv/testing.h"
#include "adapter/store/disk.h"
#include "app/generate/values.h"
#include "shared/text.h"
#include "testkit/catalog.h"
#include "testkit/refusal.h"

namespace rvane::command::corrupt {
namespace {

namespace fs = std::filesystem;
using sourcecsv::testing::Scratch;

using rvane::testkit::BuiltIn;
using rvane::testkit::RefusalText;

// Defaults() names no layer, and Check refuses such settings, so a test that needs usable settings
// has to name its layers here. The rest stays at the defaults, which the expected texts and the
// manifest's locale below rely on.
Settings withLayers(std::vector<std::string> layers) {
  Settings s = Defaults();
  s.Layers = std::move(layers);
  return s;
}

const std::vector<std::string> kLayers{"L0", "L1", "L2", "L3", "L4", "L5", "REV", "UNI"};

// Apart from the first three cases, which are about the layers themselves, a case starts from
// usable settings and changes what it is about. The cases named "before" carry two faults at once,
// and the one reported shows which check comes first.
TEST(Check, TheFirstRefusalInOrder) {
  // what is the message; allowed and instead the lines that follow it; an empty what a success.
  struct row {
    const char* name;
    Settings settings;
    std::string what, allowed, instead;
  };
  // Applies a change to a fresh copy of usable settings, so no case inherits what an earlier one
  // spoiled. The copy is returned by value, which lets the table hold it after the lambda ends.
  auto with = [](auto change) {
    Settings s = withLayers({"L2", "L3"});
    change(s);
    return s;
  };
  // These texts are compared whole, not searched for a part, so rewording a refusal, or adding a
  // layer to the catalog, means changing them here too.
  const std::string layers = "L0, L1, L2, L3, L4, L5, REV, UNI";
  const std::string layersExample = "rvane corrupt --layers L2,L3 records.csv";
  const std::string noLayer = "this build describes no damage in the layer ";
  const std::string badDelimiter =
      "the delimiter has to be one character other than a quote or a line end, and this run was given ";
  const std::string oneCharacter = "one character other than a quote or a line end, such as a comma, a semicolon or a tab";
  const std::string delimiterExample = "rvane corrupt --delimiter ';' --layers L2,L3 records.csv";
  const std::string percentage = "a percentage from 0% to 100%, such as 5%";
  const std::string noLocale = "this build has no data for the locale ";
  const std::string localeExample = "rvane corrupt --locale pl-PL --layers L2,L3 records.csv";
  // Neighbouring cases mark the borders between refusals. "5" could be a share, so the advice is
  // to write 5%; "150" also lacks its sign but is past 100, so it gets the same answer as "five".
  // "l2" and "exactly_on" are close to a known word, so that word is offered instead of the
  // general example command. An empty locale is refused while an empty rows share passes. "§"
  // passes although it takes two bytes in UTF-8, because the delimiter is counted in characters.
  const std::vector<row> rows = {
      {"none", Defaults(), "corrupt was not told which layers to damage", layers, layersExample},
      {"sec", withLayers({"L2", "SEC"}), noLayer + "SEC", layers, layersExample},
      {"case counts", withLayers({"l2"}), noLayer + "l2", layers, "L2 in place of l2"},
      {"layer before delimiter", with([](Settings& s) { s.Layers = {"X"}; s.Delimiter = ";;"; }), noLayer + "X", layers,
       layersExample},
      {"two characters", with([](Settings& s) { s.Delimiter = ";;"; }), badDelimiter + "\";;\"", oneCharacter, delimiterExample},
      {"empty delimiter", with([](Settings& s) { s.Delimiter = ""; }), badDelimiter + "\"\"", oneCharacter, delimiterExample},
      {"quote", with([](Settings& s) { s.Delimiter = "\""; }), badDelimiter + "\"\\\"\"", oneCharacter, delimiterExample},
      {"delimiter before form", with([](Settings& s) { s.Delimiter = "\n"; s.ManifestUnread = "xml"; }), badDelimiter + "\"\\n\"",
       oneCharacter, delimiterExample},
      {"form", with([](Settings& s) { s.ManifestUnread = "Gherkin"; }), "this build does not write a manifest in the form Gherkin",
       "gherkin, csv, markdown", "gherkin in place of Gherkin"},
      {"share", with([](Settings& s) { s.Rows = "five"; }),
       "--rows says \"five\", and this build reads a percentage such as 5%. Particular row numbers are not read yet",
       percentage, "write a percentage, or leave --rows out for the default of 5%"},
      {"share past all rows", with([](Settings& s) { s.Rows = "150%"; }),
       "--rows says \"150%\", and a share of rows runs from 0% to 100%", percentage, "write 100% to damage every row"},
      {"share below none", with([](Settings& s) { s.Rows = "-1%"; }),
       "--rows says \"-1%\", and a share of rows runs from 0% to 100%", percentage,
       "write a share from 0% up, such as 5%"},
      {"share without its sign", with([](Settings& s) { s.Rows = "5"; }),
       "--rows says \"5\", which has no percent sign and could mean 5%, or a count of rows, which this build does not "
       "read yet",
       percentage, "write 5% if that is the share meant"},
      {"share without its sign and past all rows", with([](Settings& s) { s.Rows = "150"; }),
       "--rows says \"150\", and this build reads a percentage such as 5%. Particular row numbers are not read yet",
       percentage, "write a percentage, or leave --rows out for the default of 5%"},
      {"share of no number", with([](Settings& s) { s.Rows = "inf%"; }),
       "--rows says \"inf%\", which is not a number this build can count rows with", percentage,
       "write a plain number between 0 and 100 followed by a percent sign"},
      {"per row", with([](Settings& s) { s.PerRowUnread = "all"; }),
       "no such setting for how many defects one row carries, all", "exactly_one, any",
       "rvane corrupt --per-row any --layers L2,L3 records.csv"},
      {"per row misspelt", with([](Settings& s) { s.PerRowUnread = "exactly_on"; }),
       "no such setting for how many defects one row carries, exactly_on", "exactly_one, any",
       "exactly_one in place of exactly_on"},
      {"locale", with([](Settings& s) { s.Locale = "de-DE"; }), noLocale + "de-DE", "en-US, pl-PL", localeExample},
      {"empty locale", with([](Settings& s) { s.Locale = ""; }), noLocale, "en-US, pl-PL", localeExample},
      {"usable", with([](Settings& s) { s.Delimiter = "\t"; s.Rows = ""; s.PerRow = recipe::PerRow::kAny; s.Manifest = manifestexport::Form::kCSV; }), "", "",
       ""},
      {"a character of two bytes", with([](Settings& s) { s.Delimiter = "§"; }), "", "", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const fault::Status got = Check(r.settings, BuiltIn());
    // An empty expected text means success. This has to be an ASSERT: if the outcome is the wrong
    // way round, the lines below would read an error that is not there or compare texts that mean
    // nothing.
    ASSERT_EQ(got.ok(), r.what.empty()) << (got.ok() ? "" : got.error().Text());
    if (got.ok()) continue;
    EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::kUsage);
    EXPECT_EQ(got.error().Text(), r.what);
    // The rows share is refused in a policy's words, whose reason is in its first sentence;
    // every other refusal gives its reason on a line of its own.
    EXPECT_EQ(got.error().Why().empty(), r.what.starts_with("--rows says ")) << got.error().Why();
    EXPECT_EQ(got.error().Allowed(), r.allowed);
    EXPECT_EQ(got.error().Instead(), r.instead);
  }
}

// Only the ends of a piece are trimmed: "first name" keeps its inner space, so a column with a
// space in its name can still be listed. A list of nothing but commas and blanks gives no names at
// all, not one empty name.
TEST(NamesIn, TrimsAndDropsEmptyPieces) {
  EXPECT_EQ(NamesIn("L2, L3,,L4 "), (std::vector<std::string>{"L2", "L3", "L4"}));
  EXPECT_EQ(NamesIn(""), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(" , "), std::vector<std::string>{});
  EXPECT_EQ(NamesIn("first name,id"), (std::vector<std::string>{"first name", "id"}));
}

// The match is exact and case counts. "Tab" and a typed backslash and n come back unchanged; both
// are longer than one character, which is what Check refuses a delimiter for.
TEST(DelimiterIn, TakesATabAsTyped) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\\t", "\t"}, {"tab", "\t"}, {"\t", "\t"}, {";", ";"}, {",", ","}, {"Tab", "Tab"}, {"\\n", "\\n"}, {"", ""},
  };
  for (const auto& [typed, want] : cases) EXPECT_EQ(DelimiterIn(typed), want) << typed;
}

// Only the last extension is dropped, so "a.b.csv" keeps its inner dot and becomes
// "a.b.corrupted.csv". The directory is dropped as well, since the copy goes to the output
// directory.
TEST(OutputName, IsTheEntityOfThePath) {
  EXPECT_EQ(OutputName("data/orders.csv"), "orders.corrupted.csv");
  EXPECT_EQ(OutputName("a.b.csv"), "a.b.corrupted.csv");
}

// The PESEL's birth date and gender: YYMMDD with the century in the month, an odd tenth digit
// for a man.
std::pair<std::string, std::string> encoded(const std::string& pesel) {
  // The two month digits carry the century in steps of twenty. For 25, 25 / 20 = 1 picks 2000 and
  // 25 % 20 = 5 is May; for 85, 85 / 20 = 4 picks 1800, again May. Two digits reach at most 99,
  // and 99 / 20 = 4, so the index stays inside the five centuries.
  const int month = std::stoi(pesel.substr(2, 2));
  static constexpr int kCenturies[] = {1900, 2000, 2100, 2200, 1800};
  const int year = kCenturies[month / 20] + std::stoi(pesel.substr(0, 2));
  const std::string born = shared::Decimal(year) + "-" + toolkit::Padded(month % 20, 2) + "-" + pesel.substr(4, 2);
  // Index 9 is the tenth digit. Subtracting '0' turns the character into its number before the
  // test for odd.
  return {born, (pesel[9] - '0') % 2 == 1 ? "male" : "female"};
}

// Forty people with PESELs the tool's own scheme made, their birth dates and genders agreeing
// with them, and a column of free text.
const std::string& people() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and each caller gets the same bytes. Tests rely on that when they compare a file on disk with
  // people() long after writing it.
  static const std::string kBytes = [] {
    const values::Maker maker = values::Maker::New("pl-PL", "take");
    std::string out = "pesel,born,sex,note\n";
    for (std::int64_t row = 0; row < 40; ++row) {
      rvane::generate::ValueSpec spec;
      spec.Generator = "pesel";
      // Between records only the row number changes in this address; the entity, field and purpose
      // stay the same.
      spec.At = {.Entity = "people", .Row = row, .Field = "pesel", .Purpose = "value"};
      spec.Unit = recipe::LengthUnit(recipe::kCharacters);
      const std::string pesel = maker.Produce(spec).value();
      // Birth date and gender are worked out from the PESEL, not made separately, so they agree
      // with it in each row. The manifest test further down expects two relations from this file,
      // and a row that disagreed could cost one of them.
      const auto [born, sex] = encoded(pesel);
      out += pesel + "," + born + "," + sex + ",note " + shared::Decimal(row) + "\n";
    }
    return out;
  }();
  return kBytes;
}

// The output directory sits below the scratch directory and apart from the usual source file, so a
// listing of it shows just what a run left there. The fixture does not create it; a test that
// needs something in the way before the run makes it first.
class Take : public Scratch {
 protected:
  fs::path out() const { return dir_ / "out"; }

  // A share of 100% selects all forty rows of people(), so tests that expect some damage do not
  // depend on which rows a smaller share would pick.
  Settings settings(std::vector<std::string> layers = {"L2", "L3"}) const {
    Settings s = withLayers(std::move(layers));
    s.Out = out().string();
    s.Rows = "100%";
    return s;
  }

  std::unique_ptr<Opened> open(const std::string& path, const Settings& s) const {
    // ASSERT macros return nothing and cannot be used in a function that returns a value. A failed
    // open is therefore recorded here and handed back as null, and the caller has to assert that
    // the pointer is not null before using it.
    auto opened = Opened::Open(path, s, rvane::generate::NeverStops());
    EXPECT_TRUE(opened.ok()) << opened.error().Text();
    return opened.ok() ? std::move(opened).value() : nullptr;
  }

  // Opened in binary so that line ends are compared as they are stored. A file that cannot be
  // opened reads as an empty string, so comparing with known content also catches a missing file.
  static std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Directory iteration has no set order, hence the sort. A missing output directory gives the
  // same empty list as an empty one, so an empty listing says that no entry is there, not that the
  // directory was never made. Subdirectories and leftover staged files would be listed too.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    if (!fs::exists(out())) return names;
    for (const auto& e : fs::directory_iterator(out())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Take, CheckOutputRefusesWritingOverTheSource) {
  fs::create_directories(out());
  // The source is placed at the name the CSV export of the manifest would take. It clashes only
  // while that form is asked for, so once the form is reset below the same source is accepted.
  const std::string there = Write("out/expectation-manifest.csv", people());
  Settings s = settings();
  s.Manifest = manifestexport::Form::kCSV;
  const std::string overwrites = "this run would write over the file it is reading, ";
  EXPECT_EQ(RefusalText(CheckOutput(there, s)), overwrites + there);
  // Another spelling of the same path.
  const std::string spelled = (dir_ / "out/../out/./expectation-manifest.csv").string();
  EXPECT_EQ(RefusalText(CheckOutput(spelled, s)), overwrites + spelled);
  s.Manifest.reset();
  EXPECT_EQ(RefusalText(CheckOutput(there, s)), "");

  // A link at an output name that leads to the source.
  const std::string source = Write("people.csv", people());
  fs::create_symlink(source, out() / "people.corrupted.csv");
  const fault::Status linked = CheckOutput(source, s);
  ASSERT_FALSE(linked.ok());
  EXPECT_EQ(fault::KindOf(linked.error()), fault::Kind::kUsage);
  EXPECT_EQ(linked.error().Text(), overwrites + source);
  EXPECT_EQ(linked.error().Allowed(), "an output directory that is not where the source file is");
  EXPECT_EQ(linked.error().Instead(), "rvane corrupt --out ./damaged --layers L2,L3 records.csv");
  fs::remove(out() / "people.corrupted.csv");
  // A hard link has no target to follow, and its path differs from the source's however it is
  // resolved. Only asking whether both names lead to the same file finds this clash.
  fs::create_hard_link(source, out() / "expectation-manifest.json");
  EXPECT_EQ(RefusalText(CheckOutput(source, s)), overwrites + source);
  fs::remove(out() / "expectation-manifest.json");
  EXPECT_EQ(RefusalText(CheckOutput(source, s)), "");
}

// One Opened is planned several times with different settings, so Plan must leave nothing behind
// in it that would change the next answer.
TEST_F(Take, PlanCountsWhatARealRunWouldOrderAndWrite) {
  const std::string path = Write("people.csv", people());
  Settings s = settings();
  s.Manifest = manifestexport::Form::kMarkdown;
  auto opened = open(path, s);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->Table().Entity, "people");
  EXPECT_EQ(opened->Table().Rows, 40);
  auto plan = opened->Plan(s, BuiltIn());
  ASSERT_TRUE(plan.ok()) << plan.error().Text();
  EXPECT_EQ(plan.value().Writes,
            (std::vector<std::string>{"people.corrupted.csv", "expectation-manifest.json", "expectation-manifest.md"}));
  EXPECT_EQ(plan.value().Expected.Rows, 40);
  // All forty rows are chosen at 100%. The number of defects is only required to be above zero, so
  // this test does not fix how many the layers give.
  EXPECT_EQ(plan.value().Expected.Chosen, 40);
  EXPECT_GT(plan.value().Expected.Defects, 0);
  EXPECT_EQ(plan.value().Planned, command::damage::PlanOf({"L2", "L3"}, BuiltIn()));
  EXPECT_EQ(plan.value().Out, s.Out);
  EXPECT_EQ(plan.value().There, std::vector<std::string>{});
  EXPECT_EQ(plan.value().Share, "100%");
  // The plan has named three files by now, and none of them may exist.
  EXPECT_TRUE(listing().empty());
  // No share asked: the run's own, said as the dry run says it.
  Settings unsaid = s;
  unsaid.Rows.clear();
  auto byDefault = opened->Plan(unsaid, BuiltIn());
  ASSERT_TRUE(byDefault.ok()) << byDefault.error().Text();
  EXPECT_EQ(byDefault.value().Share, "5%");
  // A blank share is no share: the run takes its own, and the dry run says that one.
  unsaid.Rows = " \t";
  auto blank = opened->Plan(unsaid, BuiltIn());
  ASSERT_TRUE(blank.ok()) << blank.error().Text();
  EXPECT_EQ(blank.value().Share, "5%");

  // What a real run would find in its way: the files among its names, in its order.
  fs::create_directories(out() / "people.corrupted.csv");
  Write("out/expectation-manifest.md", "x");
  Write("out/expectation-manifest.json", "x");
  auto inTheWay = opened->Plan(s, BuiltIn());
  ASSERT_TRUE(inTheWay.ok()) << inTheWay.error().Text();
  // The Markdown export was written first but is expected last: the order follows Writes, not the
  // order of creation or of the directory.
  EXPECT_EQ(inTheWay.value().There,
            (std::vector<std::string>{"expectation-manifest.json", "expectation-manifest.md"}));
}

TEST_F(Take, PlanRefusesWhatTheRealRunWouldRefuse) {
  struct row {
    const char* name;
    std::string file;
    std::vector<std::string> layers;
    std::vector<std::string> excluded;
    std::string says;
    // A value outside the set a flag takes is one of how the tool was called; a name or a
    // column of the file is one of the document.
    fault::Kind kind = fault::Kind::kConfig;
  };
  const std::vector<row> rows = {
      {"device name", "con.csv", {"L2"}, {}, "\"con.corrupted.csv\" is the name of a device"},
      {"forbidden character", "a|b.csv", {"L2"}, {}, "|"},
      {"too long", std::string(230, 'n') + ".csv", {"L2"}, {}, "238"},
      {"repeated layer", "people.csv", {"L2", "L2"}, {}, "--layers names \"L2\" more than once",
       fault::Kind::kUsage},
      {"excluded field nobody has", "people.csv", {"L2"}, {"notes"},
       "--exclude-fields names \"notes\", and no table has a field of that name"},
      {"every column excluded", "people.csv", {"L2"}, {"pesel", "born", "sex", "note"},
       "--exclude-fields leaves nothing to damage in people"},
  };
  for (const row& r : rows) {
    const std::string path = Write(r.file, people());
    Settings s = settings(r.layers);
    s.ExcludeFields = r.excluded;
    // Opening has to succeed even for a bad output name such as that of con.csv, or a repeated
    // layer. These refusals belong to Plan and Corrupt, not to Open.
    auto opened = open(path, s);
    ASSERT_NE(opened, nullptr) << r.name;
    auto plan = opened->Plan(s, BuiltIn());
    ASSERT_FALSE(plan.ok()) << r.name;
    EXPECT_EQ(fault::KindOf(plan.error()), r.kind) << r.name;
    EXPECT_NE(plan.error().Text().find(r.says), std::string::npos) << r.name << ": " << plan.error().Text();
    // The real run is refused for the same, with nothing left behind.
    auto run = opened->Corrupt(s, BuiltIn(), const_cast<rvane::generate::Halt&>(rvane::generate::NeverStops()),
                               std::chrono::system_clock::time_point());
    ASSERT_FALSE(run.ok()) << r.name;
    // Both runs must give the same text and kind, or a dry run could pass settings that the real
    // run then turns down.
    EXPECT_EQ(run.error().Text(), plan.error().Text()) << r.name;
    EXPECT_EQ(fault::KindOf(run.error()), r.kind) << r.name;
    EXPECT_TRUE(listing().empty()) << r.name;
    fs::remove(path);
  }
}

TEST_F(Take, CorruptWritesTheCopyAndTheManifestTogether) {
  const std::string path = Write("people.csv", people());
  Settings s = settings();
  s.Seed = "copy";
  auto opened = open(path, s);
  ASSERT_NE(opened, nullptr);
  // 1797422709 seconds after the start of 1970 is 12:05:09 UTC on 16 December 2026, the stamp
  // expected in the manifest below. Passing the time in keeps the result independent of the clock.
  const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1797422709));
  auto done = opened->Corrupt(s, BuiltIn(), const_cast<rvane::generate::Halt&>(rvane::generate::NeverStops()), at);
  ASSERT_TRUE(done.ok()) << done.error().Text();
  EXPECT_EQ(done.value().Written, (std::vector<std::string>{"people.corrupted.csv", "expectation-manifest.json"}));
  // The report above gives the names in the order of writing, the listing in alphabetical order.
  // The exact match also shows that no staged file was left beside the two.
  EXPECT_EQ(listing(), (std::vector<std::string>{"expectation-manifest.json", "people.corrupted.csv"}));
  EXPECT_EQ(bytesOf(path), people());
  EXPECT_GT(done.value().Counts.Requested, 0);
  EXPECT_TRUE(done.value().Oversized.empty());

  auto manifest = manifestjson::Load((out() / "expectation-manifest.json").string(), store::TheSystem(), BuiltIn());
  ASSERT_TRUE(manifest.ok()) << manifest.error().Text();
  const manifest::Run& run = manifest.value().Run();
  EXPECT_EQ(run.GeneratedAt, "2026-12-16T12:05:09Z");
  EXPECT_EQ(run.Seed, "copy");
  // The locale is the default setting, not one worked out from the data: the file holds Polish
  // numbers, recognised below as PL.pesel, and the run still records en-US.
  EXPECT_EQ(run.Locale, "en-US");
  EXPECT_EQ(run.Source, path);
  EXPECT_EQ(run.RowsTotal, 40);
  EXPECT_EQ(run.Entities, (std::vector<manifest::Entity>{{"people", 40}}));
  ASSERT_TRUE(run.Inference.has_value());
  EXPECT_EQ(run.Inference->Method, "values-validated");
  EXPECT_EQ(run.Inference->ColumnsTotal, 4);
  ASSERT_EQ(run.Inference->Columns.size(), 4u);
  EXPECT_EQ(run.Inference->Columns[0].Scheme, "PL.pesel");
  EXPECT_EQ(run.Inference->Relations.size(), 2u);
  EXPECT_EQ(run.Inference->NotInferred, infer::NotInferred());

  // Every applied defect's value stands in its cell of the copy; the other cells are the source's.
  sourcecsv::testing::Rows source, copy;
  {
    // Source and copy are read by the same reader with the same delimiter, so the comparison is of
    // cell values, not of quoting. The rows are kept outside this block and outlive both files.
    auto a = sourcecsv::File::Open(path, U',', rvane::generate::NeverStops());
    auto b = sourcecsv::File::Open((out() / "people.corrupted.csv").string(), U',', rvane::generate::NeverStops());
    ASSERT_TRUE(a.ok() && b.ok());
    source = sourcecsv::testing::ReadAll(*a.value()).rows;
    copy = sourcecsv::testing::ReadAll(*b.value()).rows;
  }
  // The loops below index the copy with positions taken from the source, so a lost or added row
  // has to end the test here.
  ASSERT_EQ(copy.size(), source.size());
  std::int64_t applied = 0;
  std::set<std::pair<std::int64_t, std::string>> damaged;
  for (const manifest::Defect& d : manifest.value().Defects()) {
    // The manifest also lists defects that could not be applied. They changed no cell, so they are
    // left out of the count and of the damaged set.
    if (!d.Applied) continue;
    ++applied;
    // The row number is used directly as an index. Index 0 holds the header, so the first record
    // is row 1.
    const std::int64_t row = d.Location.Row;
    // A field missing from the header gives the header's size as the column, which the next
    // assertion stops before it is used as an index.
    const auto column = std::find(source[0].begin(), source[0].end(), d.Location.Field) - source[0].begin();
    ASSERT_LT(static_cast<std::size_t>(column), source[0].size());
    // This holds for each applied defect because the default setting puts exactly one defect in a
    // row. With several in one row, a later one could replace the value an earlier one recorded.
    EXPECT_EQ(copy[row][column], d.ValueAfter) << d.ID;
    if (d.HasValueBefore) {
      EXPECT_EQ(source[row][column], d.ValueBefore) << d.ID;
    }
    damaged.insert({row, d.Location.Field});
  }
  EXPECT_EQ(applied, done.value().Counts.Applied);
  // Without this, a run that damaged nothing would pass the loop above without checking a single
  // defect.
  EXPECT_GT(applied, 0);
  // Starts at row 0, so the header is compared too. Cells are looked up by row and column name,
  // the same key under which the damaged ones were stored.
  for (std::size_t r = 0; r < source.size(); ++r)
    for (std::size_t c = 0; c < source[r].size(); ++c)
      if (!damaged.count({static_cast<std::int64_t>(r), source[0][c]})) {
        EXPECT_EQ(copy[r][c], source[r][c]);
      }
}

TEST_F(Take, ARunThatChoosesNoRowStillWritesTheCopy) {
  const std::string path = Write("people.csv", people());
  Settings s = settings();
  s.Rows = "0%";
  auto opened = open(path, s);
  ASSERT_NE(opened, nullptr);
  auto done = opened->Corrupt(s, BuiltIn(), const_cast<rvane::generate::Halt&>(rvane::generate::NeverStops()),
                              std::chrono::system_clock::time_point());
  ASSERT_TRUE(done.ok()) << done.error().Text();
  EXPECT_EQ(done.value().Counts.Requested, 0);
  // With no row chosen the copy must equal the source byte for byte, line ends included, which is
  // stricter than comparing cells. The manifest is still written and simply lists no defects.
  EXPECT_EQ(bytesOf(out() / "people.corrupted.csv"), people());
  auto manifest = manifestjson::Load((out() / "expectation-manifest.json").string(), store::TheSystem(), BuiltIn());
  ASSERT_TRUE(manifest.ok()) << manifest.error().Text();
  EXPECT_TRUE(manifest.value().Defects().empty());
}

// Stops at its nth poll, as an interrupt arriving in the middle of the copy would.
class stopsAt final : public rvane::generate::Halt {
 public:
  // With n = 4 the first three polls pass and the fourth reports the interrupt. Later polls report
  // it as well, because the counter stays below one.
  explicit stopsAt(int n) : left_(n) {}
  fault::Status Stopped() const override {
    if (--left_ > 0) return fault::Ok();
    return fault::Error::New(fault::Kind::kInterrupted, "interrupted");
  }

 private:
  // Mutable because Stopped is const in the interface and yet has to count down.
  mutable int left_;
};

TEST_F(Take, AnInterruptedRunLeavesNothingAndReleasesItsNames) {
  const std::string path = Write("people.csv", people());
  const Settings s = settings();
  {
    auto opened = open(path, s);
    ASSERT_NE(opened, nullptr);
    // The source was opened with a Halt that never stops, so the four polls are counted from the
    // start of Corrupt and not used up by the survey or the inference.
    stopsAt stop(4);
    auto done = opened->Corrupt(s, BuiltIn(), stop, std::chrono::system_clock::time_point());
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(fault::KindOf(done.error()), fault::Kind::kInterrupted);
  }
  EXPECT_TRUE(listing().empty());
  EXPECT_EQ(bytesOf(path), people());
  // The second run uses the same settings, which do not allow overwriting, so it succeeds only if
  // the interrupted one left neither files nor a claim on their names.
  auto again = open(path, s);
  ASSERT_NE(again, nullptr);
  auto done = again->Corrupt(s, BuiltIn(), const_cast<rvane::generate::Halt&>(rvane::generate::NeverStops()),
                             std::chrono::system_clock::time_point());
  EXPECT_TRUE(done.ok()) << done.error().Text();
}

// Counts how often it was asked, and never stops.
class counting final : public rvane::generate::Halt {
 public:
  fault::Status Stopped() const override {
    ++asked;
    return fault::Ok();
  }
  // Public so that the test can read it after the run, and mutable because the counting happens in
  // a const method.
  mutable int asked = 0;
};

TEST_F(Take, ATakenNameRefusesTheRunBeforeItsFirstRecord) {
  const std::string path = Write("people.csv", people());
  fs::create_directories(out());
  Write("out/expectation-manifest.json", "kept");
  const Settings s = settings();
  auto opened = open(path, s);
  ASSERT_NE(opened, nullptr);
  counting stop;
  auto done = opened->Corrupt(s, BuiltIn(), stop, std::chrono::system_clock::time_point());
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(fault::KindOf(done.error()), fault::Kind::kIO) << done.error().Text();
  // A run polls its Halt while it copies, so a count of zero shows that it was refused before the
  // copying began.
  EXPECT_EQ(stop.asked, 0);
  // Only the manifest's name was taken, yet the copy must be missing as well: the outputs are
  // written together or not at all.
  EXPECT_EQ(listing(), std::vector<std::string>{"expectation-manifest.json"});
  EXPECT_EQ(bytesOf(out() / "expectation-manifest.json"), "kept");
}

TEST_F(Take, AWideFileIsDescribedToTheLimitAndCountedWhole) {
  // Three columns past the limit, so that the number described and the number in the file must
  // differ.
  const int columns = static_cast<int>(manifest::kColumnsDescribed) + 3;
  std::string bytes;
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < columns; ++c) {
      if (c > 0) bytes += ',';
      // Row 0 is the header c0, c1 and so on. The other two rows are records in which all cells
      // hold the same text, v1 and then v2.
      bytes += row == 0 ? "c" + shared::Decimal(c) : "v" + shared::Decimal(row);
    }
    bytes += '\n';
  }
  const std::string path = Write("wide.csv", bytes);
  const Settings s = settings();
  auto opened = open(path, s);
  ASSERT_NE(opened, nullptr);
  auto done = opened->Corrupt(s, BuiltIn(), const_cast<rvane::generate::Halt&>(rvane::generate::NeverStops()),
                              std::chrono::system_clock::time_point());
  ASSERT_TRUE(done.ok()) << done.error().Text();
  auto manifest = manifestjson::Load((out() / "expectation-manifest.json").string(), store::TheSystem(), BuiltIn());
  ASSERT_TRUE(manifest.ok()) << manifest.error().Text();
  // The list of columns stops at the limit while ColumnsTotal still counts all of them, so a
  // reader of the manifest can tell that three were left out.
  EXPECT_EQ(manifest.value().Run().Inference->Columns.size(), static_cast<std::size_t>(manifest::kColumnsDescribed));
  EXPECT_EQ(manifest.value().Run().Inference->ColumnsTotal, columns);
}

}  // namespace
}  // namespace rvane::command::corrupt
