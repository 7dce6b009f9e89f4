/*
 * Checks how the built-in corruption catalog is read, both the copy carried by the build and small
 * documents handed to Parse. The Load tests hold the loaded catalog against fixed expectations,
 * against a fresh parse of the same document and against PyYAML's reading of it. The Parse tests
 * start for the most part from one sound document, edit a few places by text replacement, and
 * compare the catalog or the failure that comes back. Failures come in two shapes that are tested
 * apart: a document that cannot be decoded carries the reader's error as its cause, while one that
 * decodes but breaks the rules lists its problems in the message and has no cause.
 */
#include "adapter/catalogyaml/load.h"
#include "adapter/catalogyaml/compiled.h"
#include "data.h"
#include "testkit/oracle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <span>

namespace rvane::catalogyaml {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A second copy of the frame load.cpp puts around a failure, since the one there sits in an
// unnamed namespace and cannot be called from here. A change of wording has to be made in both
// places, or the message comparisons below fail.
std::string refusal(std::string_view what) {
  return "the corruption catalog built into this tool could not be read:\n  " + std::string(what) +
         "\n  A usable catalog carries a version and entries that each declare a layer, a summary,"
         " an expectation, a confidence, what they apply to and a before and after example."
         "\n  This is a defect in this build rather than in anything you wrote. Report it with the"
         " version printed by rvane --version.";
}

// Uses the separator Parse puts between problems, a line break and two spaces, so that the second
// and later problems line up under the first, which gets its indent from refusal.
std::string joined(const std::vector<std::string>& problems) {
  std::string out;
  for (const std::string& p : problems) out += (out.empty() ? "" : "\n  ") + p;
  return out;
}

// A small sound document that each case below changes in one place.
constexpr std::string_view kSound = R"(catalog_version: "0.1"
status: draft
mutators:
  - id: L2.string.exceeds_maxlength
    layer: L2
    summary: >
      Makes a text value longer than
      its column allows.
    applies_to:
      field_types: [string]
      formats: [any]
      providers: [any]
    parameters:
      - name: unit
        default: "characters"
        description: What the overshoot counts.
    expectation: rejection
    confidence: hard
    reversible: true
    requires: [schema.max-length]
    example:
      before: "Kowalska"
      after: "Kowalskaa"
)";

// The sound document with each `from` replaced by its `to`; a `from` that is not there is a
// fault of the test itself.
std::string changed(std::vector<std::pair<std::string, std::string>> edits, std::string_view base = kSound) {
  std::string text(base);
  // Edits run in the order given, each on the text the earlier ones left, and each search starts
  // again from the top. A later edit can therefore match words that an earlier one put in.
  for (const auto& [from, to] : edits) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
      // A non-fatal failure, because the fatal assertions of GoogleTest need a function that
      // returns void. The remaining edits still run, and the test is marked failed even if its own
      // checks would pass on the unedited text.
      ADD_FAILURE() << "the sound document has no " << from;
      continue;
    }
    // Replaces the first match and no other, so a `from` that occurs more than once needs enough
    // of its surroundings, such as its indentation, to pick the right place.
    text.replace(at, from.size(), to);
  }
  return text;
}

// kSound's entry written twice, the second time under another identifier.
std::string twoEntries(const std::string& first, const std::string& second) {
  // Cuts off the version, status and mutators lines of the second document, leaving its list item
  // to continue the list that ends the first. Both texts must keep that shape: the first has to
  // end inside its mutators list with a line break, and the second must contain the "  - id:"
  // marker, or substr throws. The identifiers are whatever the two texts hold, so passing the same
  // text twice gives a duplicate.
  std::string secondEntry = second.substr(second.find("  - id:"));
  return first + secondEntry;
}

// Pins the content of the shipped catalog, so adding, removing or renaming an entry means updating
// the numbers and names here.
TEST(Load, TheBuiltInCatalogLoadsWithEveryEntry) {
  fault::Result<catalog::Catalog> loaded = Load();
  ASSERT_TRUE(loaded.ok()) << loaded.error().Text();
  const catalog::Catalog& c = *loaded;
  EXPECT_EQ(c.Version(), "0.1");
  EXPECT_EQ(c.Status(), "draft");
  ASSERT_EQ(c.Entries().size(), 52u);
  ASSERT_EQ(c.IDs().size(), 52u);
  EXPECT_EQ(c.IDs().front(), "L0.bom.unexpected");
  EXPECT_EQ(c.IDs().back(), "UNI.zero_width.space");
  // is_sorted lets equal neighbours pass, so this checks order and not uniqueness; a repeated
  // identifier is one of the problems that would have made Load fail earlier.
  EXPECT_TRUE(std::is_sorted(c.IDs().begin(), c.IDs().end()));

  // The counts add up to the 52 entries expected above: 5 + 5 + 9 + 7 + 7 + 6 + 6 + 7 + 0. A new
  // entry changes both its layer's count and the total. SEC stands for the edge case of a layer
  // without entries, which must give an empty span.
  const std::pair<const char*, std::size_t> layers[] = {{"L0", 5}, {"L1", 5}, {"L2", 9}, {"L3", 7}, {"L4", 7},
                                                        {"L5", 6}, {"UNI", 6}, {"REV", 7}, {"SEC", 0}};
  for (const auto& [layer, count] : layers) {
    std::span<const catalog::Entry> in = c.InLayer(layer);
    EXPECT_EQ(in.size(), count) << layer;
    for (const catalog::Entry& e : in) EXPECT_EQ(e.Layer, layer) << e.ID;
  }
  // ElementsAre compares position by position, so this also fixes the order inside a layer, which
  // is by identifier.
  std::vector<std::string> l2;
  for (const catalog::Entry& e : c.InLayer("L2")) l2.push_back(e.ID);
  EXPECT_THAT(l2, ElementsAre("L2.coercion.text_to_date", "L2.coercion.text_to_number", "L2.date.impossible",
                              "L2.date.wrong_format", "L2.enum.outside_set", "L2.number.comma_decimal_separator",
                              "L2.string.empty", "L2.string.exceeds_maxlength", "L2.type.string_in_numeric"));

  // Exactly one entry may be irreversible: the comparison wants true for every identifier but
  // L0.file.truncated, and false for that one.
  for (const catalog::Entry& e : c.Entries()) {
    EXPECT_EQ(e.Reversible, e.ID != "L0.file.truncated") << e.ID;
    EXPECT_FALSE(e.Summary.empty()) << e.ID;
    EXPECT_NE(e.Summary.back(), '\n') << e.ID << ": the folded block is trimmed";
  }
  // An entry limited to certain schemes, used to show that its scheme list narrows the match: one
  // scheme is covered and another is not, while the field type is judged on its own.
  const catalog::Entry* unassigned = c.Lookup("L3.range.unassigned");
  ASSERT_NE(unassigned, nullptr);
  EXPECT_FALSE(unassigned->ApplicabilityCondition.empty());
  EXPECT_FALSE(unassigned->Limitation.empty());
  EXPECT_TRUE(unassigned->CoversScheme("US.aba"));
  EXPECT_FALSE(unassigned->CoversScheme("PL.pesel"));
  EXPECT_TRUE(unassigned->CoversFieldType("identifier"));

  // The two defaults show that a value keeps its kind on the way from the document to the catalog:
  // 0.75 stays a decimal and true a boolean, neither turning into text.
  const catalog::Entry* truncated = c.Lookup("L0.file.truncated");
  ASSERT_NE(truncated, nullptr);
  EXPECT_FALSE(truncated->CoversFieldType("string"));  // "none": the whole file
  ASSERT_EQ(truncated->Parameters.size(), 2u);
  EXPECT_EQ(truncated->Parameters[0].Default, catalog::Scalar(0.75));
  EXPECT_EQ(truncated->Parameters[1].Default, catalog::Scalar(true));
  // A default written as null is a value and has to survive as Null. It differs from a missing
  // default key, which Parse reports as a problem.
  const catalog::Entry* duplicateKey = c.Lookup("L1.json.duplicate_key");
  ASSERT_NE(duplicateKey, nullptr);
  ASSERT_EQ(duplicateKey->Parameters.size(), 1u);
  EXPECT_EQ(duplicateKey->Parameters[0].Default, catalog::Scalar(catalog::Null{}));
  const catalog::Entry* nul = c.Lookup("L0.byte.nul_injected");
  ASSERT_NE(nul, nullptr);
  // The length is given because a string built from the bare literal would stop at the zero byte
  // and hold "Kowa". The nine bytes are four letters, the zero and four more letters.
  EXPECT_EQ(nul->Example.After, std::string("Kowa\0lska", 9));
}

// What the build read of the document is what a run reads of it, entry for entry, and it is
// what the run's catalog is built from.
TEST(Load, TheCatalogCompiledIntoTheBuildIsTheDocumentAsRead) {
  // Must come before the comparison with Load below. Load falls back to parsing the document when
  // there is no compiled copy, and without this check that comparison would set one parse against
  // another and pass.
  const std::optional<CompiledDocument> built = Compiled();
  ASSERT_TRUE(built.has_value());
  const std::optional<std::string_view> document = data::Find("catalog.yaml");
  ASSERT_TRUE(document.has_value());
  const fault::Result<catalog::Catalog> read = Parse(*document);
  ASSERT_TRUE(read.ok()) << read.error().Text();
  EXPECT_EQ(built->Version, read->Version());
  EXPECT_EQ(built->Status, read->Status());
  // The left side has not been through catalog::New while the right side has, so the compiled
  // entries must already stand in the order, and hold the values, that the finished catalog has.
  EXPECT_EQ(built->Entries, read->Entries());
  const fault::Result<catalog::Catalog>& loaded = Load();
  ASSERT_TRUE(loaded.ok()) << loaded.error().Text();
  EXPECT_EQ(loaded->Entries(), read->Entries());
}

// The built-in document read by PyYAML, rendered line by line as dump_catalog.py renders it.
std::vector<std::string> readByPyYAML() {
  // The script reads the document in the source tree, whereas the other side of the comparison
  // comes from Load. A build that carries an outdated copy of the document therefore shows up as a
  // difference too. RVANE_SOURCE_DIR is a string literal, joined to its neighbours at compile
  // time.
  const std::string command = std::string(testkit::kPython) + " " RVANE_SOURCE_DIR "/tests/catalog/dump_catalog.py " RVANE_SOURCE_DIR
                              "/data/catalog.yaml";
  return testkit::OutputLines(command);
}

// Values can hold line breaks, spaces and even a zero byte, any of which would upset a comparison
// line by line. As hex digits each value stays one unbroken word: "L2" becomes 4c32. The digits
// are lower case to match what the script prints.
std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // Read as unsigned, since a byte above 0x7F in a signed char would be negative and the shift
  // would give an index outside kDigits.
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Puts the kind in front of the value, so that values which look alike stay apart: the text 1
// gives "text:1" and the number 1 gives "whole:1". A difference in how the two readers type a
// default then shows even when the digits agree.
std::string defaultText(const catalog::Scalar& value) {
  struct {
    std::string operator()(catalog::Null) const { return "null"; }
    std::string operator()(const std::string& s) const { return "text:" + s; }
    std::string operator()(std::int64_t n) const { return "whole:" + std::to_string(n); }
    std::string operator()(double d) const {
      // to_chars without a precision writes the shortest digits that read back as the same double,
      // for example 0.75, and does not depend on the locale. That takes far fewer than 64
      // characters, so the error code is not looked at.
      char buffer[64];
      auto end = std::to_chars(buffer, buffer + sizeof buffer, d).ptr;
      return "decimal:" + std::string(buffer, end);
    }
    std::string operator()(bool b) const { return b ? "bool:true" : "bool:false"; }
  } render;
  return std::visit(render, value);
}

// Keeps the order of the items, so a list read in another order counts as a difference. An empty
// list gives an empty text.
std::string commaJoined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
  return out;
}

TEST(Load, ReadsEveryValueAsPyYAMLDoes) {
  // Skips where the interpreter cannot be opened, so a machine without it does not fail. An
  // interpreter that is there but prints nothing is a failure, caught by the check on the output
  // below.
  if (!std::ifstream(testkit::kPython)) GTEST_SKIP() << "no /usr/bin/python3 to read the catalog with";
  const std::vector<std::string> theirs = readByPyYAML();
  ASSERT_FALSE(theirs.empty()) << "PyYAML printed nothing";

  fault::Result<catalog::Catalog> loaded = Load();
  ASSERT_TRUE(loaded.ok()) << loaded.error().Text();
  std::vector<std::string> ours;
  for (const catalog::Entry& e : loaded->Entries()) {
    std::vector<std::string> required;
    for (const capability::Name& name : e.Requires) required.push_back(name.Text());
    // The field names and the way each value is turned into text must agree with dump_catalog.py.
    // A field added to the catalog has to be added on both sides, or it goes uncompared or shows
    // as a missing line.
    std::vector<std::pair<std::string, std::string>> fields = {
        {"layer", e.Layer},
        {"summary", e.Summary},
        {"expectation", std::string(catalog::Text(e.Expectation))},
        {"confidence", std::string(catalog::Text(e.Confidence))},
        {"reversible", e.Reversible ? "true" : "false"},
        {"requires", commaJoined(required)},
        {"field_types", commaJoined(catalog::Words(e.AppliesTo.FieldTypes))},
        {"formats", commaJoined(catalog::Words(e.AppliesTo.Formats))},
        {"providers", commaJoined(catalog::Words(e.AppliesTo.Providers))},
        {"before", e.Example.Before},
        {"after", e.Example.After},
        {"note", e.Example.Note},
        {"applicability_condition", e.ApplicabilityCondition},
        {"limitation", e.Limitation},
    };
    // Parameters are numbered from 1 in their own order, which keeps a swap of two parameters
    // visible after the lines are sorted. The 0x1F between name, description and default marks
    // where each ends, so text that slipped from one into the next would still change the line.
    for (std::size_t i = 0; i < e.Parameters.size(); ++i) {
      const catalog::Parameter& p = e.Parameters[i];
      fields.emplace_back("parameter." + std::to_string(i + 1),
                          p.Name + "\x1f" + p.Description + "\x1f" + defaultText(p.Default));
    }
    // One line holds the identifier, the field and the hex value, such as "L2.string.empty layer
    // 4c32". An empty value leaves the line ending in a space, which the script's line has to do
    // as well.
    for (const auto& [field, value] : fields) ours.push_back(e.ID + " " + field + " " + hex(value));
  }
  // Only this side is sorted here, so the script's lines must already arrive in the same byte
  // order.
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(ours, theirs);
}

// Documents that decode but break the catalog's rules: each names every problem, conversion
// problems first in entry order, then the catalog's own, sorted.
TEST(Parse, RefusesABrokenCatalogWithEveryProblem) {
  struct Case {
    const char* name;
    std::string document;
    std::vector<std::string> problems;
  };
  // Some single edits give two problems. With "before: 12", the conversion reports the wrong kind
  // and leaves the value empty, and the catalog's own check then finds nothing to damage. A wrong
  // "after" is reported once, as the catalog adds no complaint about it. In the last case the
  // second entry has a blank identifier, so the conversion calls it "the entry at position 2".
  // Unknown words show the sorting: the expectation is checked first, yet the confidence problem
  // is listed first because its text sorts lower.
  const Case cases[] = {
      {"unknown layer", changed({{"layer: L2", "layer: L9"}}),
       {"L2.string.exceeds_maxlength: layer \"L9\" is not one this build knows"}},
      {"blank summary", changed({{"summary: >\n      Makes a text value longer than\n      its column allows.",
                                  "summary: \"  \""}}),
       {"L2.string.exceeds_maxlength: no summary, so no surface can say what it does"}},
      {"summary missing altogether",
       changed({{"    summary: >\n      Makes a text value longer than\n      its column allows.\n", ""}}),
       {"L2.string.exceeds_maxlength: no summary, so no surface can say what it does"}},
      {"duplicate identifier", twoEntries(std::string(kSound), std::string(kSound)),
       {"L2.string.exceeds_maxlength: two entries carry this identifier"}},
      {"unknown capability", changed({{"[schema.max-length]", "[schema.max-length, schema.mind-reading]"}}),
       {"L2.string.exceeds_maxlength: requires \"schema.mind-reading\", which no supplier in this build brings"}},
      {"empty applies_to list", changed({{"formats: [any]", "formats: []"}}),
       {"L2.string.exceeds_maxlength: applies_to.formats is empty, and any and none mean different things"}},
      {"applies_to list missing", changed({{"      providers: [any]\n", ""}}),
       {"L2.string.exceeds_maxlength: applies_to.providers is empty, and any and none mean different things"}},
      {"parameter without default", changed({{"        default: \"characters\"\n", ""}}),
       {"L2.string.exceeds_maxlength: parameter \"unit\" has no default, so a policy that leaves it out has no "
        "value to use"}},
      {"parameter without name or default",
       changed({{"      - name: unit\n        default: \"characters\"\n", "      - name: 12\n"}}),
       {"L2.string.exceeds_maxlength: parameter \"the parameter at position 1\" has no default, so a policy that "
        "leaves it out has no value to use",
        "L2.string.exceeds_maxlength: a parameter carries no name"}},
      {"parameter without description", changed({{"        description: What the overshoot counts.\n", ""}}),
       {"L2.string.exceeds_maxlength: parameter \"unit\" carries no description"}},
      {"numeric example before", changed({{"before: \"Kowalska\"", "before: 12"}}),
       {"L2.string.exceeds_maxlength: the before value is a whole number rather than text, so quote it",
        "L2.string.exceeds_maxlength: the example has no before value to damage"}},
      {"example after true and before null", changed({{"before: \"Kowalska\"", "before: ~"},
                                                      {"after: \"Kowalskaa\"", "after: true"}}),
       {"L2.string.exceeds_maxlength: the before value is null rather than text, so quote it",
        "L2.string.exceeds_maxlength: the after value is a boolean rather than text, so quote it",
        "L2.string.exceeds_maxlength: the example has no before value to damage"}},
      {"example values missing", changed({{"      before: \"Kowalska\"\n      after: \"Kowalskaa\"\n", "      note: x\n"}}),
       {"L2.string.exceeds_maxlength: the example has no before value",
        "L2.string.exceeds_maxlength: the example has no after value",
        "L2.string.exceeds_maxlength: the example has no before value to damage"}},
      {"soft without note", changed({{"confidence: hard", "confidence: soft"}}),
       {"L2.string.exceeds_maxlength: soft confidence with nothing saying what the reaction depends on"}},
      {"soft with a blank note", changed({{"confidence: hard", "confidence: soft"}, {"after: \"Kowalskaa\"", "after: \"Kowalskaa\"\n      note: \" \""}}),
       {"L2.string.exceeds_maxlength: soft confidence with nothing saying what the reaction depends on"}},
      {"identifier not beginning with its layer", changed({{"layer: L2", "layer: L3"}}),
       {"L2.string.exceeds_maxlength: the identifier does not begin with its own layer \"L3\""}},
      {"unknown expectation and confidence", changed({{"expectation: rejection", "expectation: refusal"},
                                                      {"confidence: hard", "confidence: firm"}}),
       {"L2.string.exceeds_maxlength: confidence \"firm\" is neither hard nor soft",
        "L2.string.exceeds_maxlength: expectation \"refusal\" is not one of rejection, acceptance or warning"}},
      {"no version, no status", changed({{"catalog_version: \"0.1\"\n", ""}, {"status: draft", "status: \" \""}}),
       {"the catalog carries no status", "the catalog carries no version, and the manifest header quotes it"}},
      {"no entries", "catalog_version: \"0.1\"\nstatus: draft\nmutators: []\n",
       {"the catalog carries no entries, so this build knows no damage it can do"}},
      {"empty document", "",
       {"the catalog carries no entries, so this build knows no damage it can do", "the catalog carries no status",
        "the catalog carries no version, and the manifest header quotes it"}},
      {"several problems at once, in their order",
       twoEntries(changed({{"before: \"Kowalska\"", "before: 12"}, {"layer: L2", "layer: L3"}}),
                  changed({{"id: L2.string.exceeds_maxlength", "id: \" \""},
                           {"        default: \"characters\"\n", ""}})),
       {"L2.string.exceeds_maxlength: the before value is a whole number rather than text, so quote it",
        "the entry at position 2: parameter \"unit\" has no default, so a policy that leaves it out has no value "
        "to use",
        "L2.string.exceeds_maxlength: the example has no before value to damage",
        "L2.string.exceeds_maxlength: the identifier does not begin with its own layer \"L3\"",
        "an entry carries no identifier, so nothing can refer to it"}},
  };
  for (const Case& c : cases) {
    fault::Result<catalog::Catalog> parsed = Parse(c.document);
    ASSERT_FALSE(parsed.ok()) << c.name;
    const fault::Error& e = parsed.error();
    EXPECT_EQ(e.kind(), fault::Kind::kRuntime) << c.name;
    // These documents decode, so there is no reader error to wrap. A cause here would mean the
    // case failed in decoding and never reached the rules it is meant to break.
    EXPECT_EQ(e.Unwrap(), nullptr) << c.name;
    // Compares the whole message, so a problem that is missing, extra or out of order fails the
    // case.
    EXPECT_EQ(e.Message(), refusal(joined(c.problems))) << c.name;
  }
}

// Spells the text out in full instead of building it with the helpers above, and checks Text()
// where the table checks Message(). With no cause to add, the two should read the same.
TEST(Parse, TheRefusalReadsInFull) {
  fault::Result<catalog::Catalog> parsed = Parse(changed({{"layer: L2", "layer: L9"}}));
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error().Text(),
            "the corruption catalog built into this tool could not be read:\n"
            "  L2.string.exceeds_maxlength: layer \"L9\" is not one this build knows\n"
            "  A usable catalog carries a version and entries that each declare a layer, a summary, an expectation, "
            "a confidence, what they apply to and a before and after example.\n"
            "  This is a defect in this build rather than in anything you wrote. Report it with the version printed "
            "by rvane --version.");
}

TEST(Parse, AcceptsWhatTheRulesAllow) {
  // Several of these sit just on the allowed side of a refusal tested above. A default that is
  // null or left blank is still present, unlike a missing key; [none] is a list with a word in it,
  // unlike []; and 12 in quotes is text. Soft confidence passes with either a note or an
  // applicability condition.
  const std::string documents[] = {
      changed({{"default: \"characters\"", "default: null"}}),
      changed({{"default: \"characters\"", "default:"}}),
      changed({{"formats: [any]", "formats: [none]"}}),
      changed({{"before: \"Kowalska\"", "before: \"12\""}}),
      changed({{"before: \"Kowalska\"", "before: '12'"}}),
      changed({{"confidence: hard", "confidence: soft"}, {"after: \"Kowalskaa\"", "after: \"Kowalskaa\"\n      note: >\n        Depends on the column."}}),
      changed({{"confidence: hard", "confidence: soft"}, {"    example:", "    applicability_condition: The column is required.\n    example:"}}),
      // Keys outside the schema are passed over at every level.
      changed({{"status: draft", "status: draft\nowner: {team: data}"},
               {"    layer: L2", "    layer: L2\n    tags: [a, b]"},
               {"        description: What", "        range: [1, 9]\n        description: What"},
               {"      formats: [any]", "      formats: [any]\n      locales: {x: 1}"},
               {"      after:", "      picture: [x]\n      after:"}}),
      // Anchors and aliases are YAML and read as the values they stand for.
      changed({{"      field_types: [string]", "      field_types: &types [string]"},
               {"      formats: [any]", "      formats: *types\n      ignored: [any]"}}),
      changed({{"status: draft", "status: draft\ncapabilities:\n  schema.max-length:\n    supplied_by: schema\n"
                                 "    description: A column with a declared maximum length."}}),
      // A version written bare is still its text.
      changed({{"catalog_version: \"0.1\"", "catalog_version: 0.1"}}),
  };
  for (const std::string& document : documents) {
    fault::Result<catalog::Catalog> parsed = Parse(document);
    // The error is asked for only when parsing failed, as a successful result has none to show.
    // The check is non-fatal, so one refused document does not hide the others.
    EXPECT_TRUE(parsed.ok()) << document << "\n" << (parsed.ok() ? "" : parsed.error().Text());
  }
  // 0.10 tells text from number: read as a decimal and written out again, it would lose its last
  // zero.
  fault::Result<catalog::Catalog> bare = Parse(changed({{"catalog_version: \"0.1\"", "catalog_version: 0.10"}}));
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare->Version(), "0.10");

  // Passing is not enough for an alias, so this looks at the value: formats must hold "string",
  // the content of the anchored field_types list, and not the "any" it replaced.
  fault::Result<catalog::Catalog> aliased =
      Parse(changed({{"      field_types: [string]", "      field_types: &types [string]"},
                     {"      formats: [any]", "      formats: *types"}}));
  ASSERT_TRUE(aliased.ok());
  EXPECT_THAT(catalog::Words(aliased->Entries()[0].AppliesTo.Formats), ElementsAre("string"));
}

// A document the YAML reader refuses, or one whose values are of the wrong kind for their
// keys: "it is not readable as YAML", with the reader's own words as the cause.
TEST(Parse, RefusesWhatIsNotReadableAsYAML) {
  struct Case {
    const char* name;
    std::string document;
    std::string cause;
  };
  const Case cases[] = {
      {"unclosed flow list", changed({{"formats: [any]", "formats: [any"}}), "line 13, column 5: wrongly indented flow sequence"},
      {"tab as indentation", changed({{"    layer: L2", "\tlayer: L2"}}), "line 5, column 2: invalid tab used as indentation"},
      {"duplicate key", changed({{"    layer: L2", "    layer: L2\n    layer: L3"}}), "duplicate key"},
      {"unknown alias", changed({{"formats: [any]", "formats: *nothing"}}),
       "line 11, column 16: alias *nothing has no anchor before it"},
      {"word where a boolean is due", changed({{"reversible: true", "reversible: maybe"}}),
       "line 19, column 5: mutators[1].reversible wants true or false, not the text \"maybe\""},
      {"quoted boolean is text", changed({{"reversible: true", "reversible: \"true\""}}),
       "mutators[1].reversible wants true or false, not the text \"true\""},
      {"YAML 1.1 yes is no boolean", changed({{"reversible: true", "reversible: yes"}}),
       "mutators[1].reversible wants true or false, not the text \"yes\""},
      {"number where a boolean is due", changed({{"reversible: true", "reversible: 1"}}),
       "mutators[1].reversible wants true or false, not the number 1"},
      {"mapping where a text is due", changed({{"    layer: L2", "    layer: {name: L2}"}}),
       "line 5, column 5: mutators[1].layer wants text, not a mapping"},
      {"list where a text is due", changed({{"expectation: rejection", "expectation: [rejection]"}}),
       "mutators[1].expectation wants text, not a list"},
      {"text where a mapping is due", changed({{"    applies_to:\n      field_types: [string]\n      formats: [any]\n      providers: [any]", "    applies_to: any"}}),
       "mutators[1].applies_to wants a mapping, not the text \"any\""},
      {"text where a list is due", changed({{"field_types: [string]", "field_types: string"}}),
       "mutators[1].applies_to.field_types wants a list, not the text \"string\""},
      {"mapping in a list of texts", changed({{"requires: [schema.max-length]", "requires: [{a: b}]"}}),
       "mutators[1].requires[1] wants text, not a mapping"},
      {"mapping where a default is due", changed({{"default: \"characters\"", "default: {unit: bytes}"}}),
       "mutators[1].parameters[1].default wants a single value, not a mapping"},
      {"list of mutators is a mapping", "mutators: {a: 1}\n", "line 1, column 1: mutators wants a list, not a mapping"},
      {"document is a list", "- a\n- b\n", "line 1, column 3: the document wants a mapping, not a list"},
      {"document is a word", "catalog\n", "line 1, column 1: the document wants a mapping, not the text \"catalog\""},
      {"whole number too large", changed({{"default: \"characters\"", "default: 18446744073709551615"}}),
       "mutators[1].parameters[1].default holds the number 18446744073709551615, which is out of the range this "
       "tool can hold"},
      {"tag that does not fit", changed({{"default: \"characters\"", "default: !!int many"}}),
       "the value \"many\" cannot be read as tag:yaml.org,2002:int"},
      {"tag the catalog does not use", changed({{"default: \"characters\"", "default: !unit bytes"}}),
       "the tag !unit is not one this reader knows"},
      {"second document", std::string(kSound) + "---\nstatus: other\n",
       "a second document follows the first, and it would go unread"},
      {"broken second document", std::string(kSound) + "---\n[\n", "flow sequence without a closing bracket"},
      {"bytes that are not UTF-8", changed({{"before: \"Kowalska\"", "before: \"Kowal\xff\""}}),
       "line 22, column 21: the byte 0xFF is not UTF-8"},
      {"control character", changed({{"before: \"Kowalska\"", "before: \"Kowal\x01\""}}),
       "line 22, column 21: the character U+0001 is not allowed in YAML"},
      {"zero byte", changed({{"before: \"Kowalska\"", std::string("before: \"Kowal\0\"", 16)}}),
       "the character U+0000 is not allowed in YAML"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    fault::Result<catalog::Catalog> parsed = Parse(c.document);
    // Ends the capture begun just before the call. It has to happen before any fatal assertion can
    // leave the loop, because GoogleTest allows one capture of stderr at a time.
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(printed, IsEmpty()) << c.name << ": the YAML reader must not print on its own";
    ASSERT_FALSE(parsed.ok()) << c.name;
    const fault::Error& e = parsed.error();
    EXPECT_EQ(e.kind(), fault::Kind::kRuntime) << c.name;
    // The message is the same for every case here; what differs, including the position, is found
    // only in the cause.
    EXPECT_EQ(e.Message(), refusal("it is not readable as YAML")) << c.name;
    ASSERT_NE(e.Unwrap(), nullptr) << c.name;
    EXPECT_THAT(e.Unwrap()->Text(), HasSubstr(c.cause)) << c.name;
    // The kind found through the whole error must stay runtime, even though a reader's error is
    // wrapped inside it.
    EXPECT_EQ(fault::KindOf(e), fault::Kind::kRuntime) << c.name;
  }
}

// Parameter defaults are typed by the shared YAML reader's rule, the one recipes are read with.
TEST(Parse, TypesDefaultsAsTheCoreSchemaDoes) {
  struct Case {
    const char* written;
    catalog::Scalar want;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The rule is wider than the YAML core schema in places: 010 is octal and gives 8, 0b101 gives 5
  // and 1_000 gives 1000, whereas yes and off stay text. Quotes, !!str and a bare ! make text of
  // what would otherwise be a number or a boolean. 9223372036854775807 is the largest whole number
  // held; 99999999999999999999 becomes the decimal 1e20, while 18446744073709551615 is refused in
  // the test above.
  const Case cases[] = {
      {"null", catalog::Null{}},
      {"~", catalog::Null{}},
      {"NULL", catalog::Null{}},
      {"", catalog::Null{}},
      {"true", true},
      {"False", false},
      {"TRUE", true},
      {"yes", std::string("yes")},
      {"off", std::string("off")},
      {"0", std::int64_t{0}},
      {"120", std::int64_t{120}},
      {"-3", std::int64_t{-3}},
      {"+7", std::int64_t{7}},
      {"0o17", std::int64_t{15}},
      {"0x1F", std::int64_t{31}},
      {"9223372036854775807", std::int64_t{9223372036854775807}},
      {"0.01", 0.01},
      {"-37.63", -37.63},
      {".5", 0.5},
      {"1.", 1.0},
      {"1e3", 1000.0},
      {"+2.5E-1", 0.25},
      {".inf", inf},
      {"-.Inf", -inf},
      {"0x", std::string("0x")},
      {"1_000", std::int64_t{1000}},
      {"010", std::int64_t{8}},
      {"0b101", std::int64_t{5}},
      {"99999999999999999999", 1e20},
      {"12:30", std::string("12:30")},
      {"2024-03-15", std::string("2024-03-15")},
      {"\"12\"", std::string("12")},
      {"'true'", std::string("true")},
      {"\"\"", std::string()},
      {"!!str 5", std::string("5")},
      {"! 5", std::string("5")},
      {"!!float 1", 1.0},
      {"!!bool false", false},
      {"\"tab\\there\"", std::string("tab\there")},
      {"|-\n          two\n          lines", std::string("two\nlines")},
  };
  for (const Case& c : cases) {
    // The written form goes in straight after "default: ", so one that spans lines must bring its
    // own indentation. The block text uses ten spaces, deeper than the eight of the default key.
    const std::string document = changed({{"default: \"characters\"", "default: " + std::string(c.written)}});
    fault::Result<catalog::Catalog> parsed = Parse(document);
    ASSERT_TRUE(parsed.ok()) << c.written << ": " << parsed.error().Text();
    // Scalars are equal only when both kind and value match, so the whole number 12 would not pass
    // for the text "12".
    EXPECT_EQ(parsed->Entries()[0].Parameters[0].Default, c.want) << c.written;
  }
  // Kept out of the table because NaN is not equal to itself, so the comparison there would fail
  // even on a correct result.
  fault::Result<catalog::Catalog> nan = Parse(changed({{"default: \"characters\"", "default: .NaN"}}));
  ASSERT_TRUE(nan.ok());
  const catalog::Scalar& value = nan->Entries()[0].Parameters[0].Default;
  // Fatal, because std::get below throws when the value holds another kind.
  ASSERT_TRUE(std::holds_alternative<double>(value));
  EXPECT_TRUE(std::isnan(std::get<double>(value)));
}

// Summary, note and a parameter's name and description lose the white space around them, while
// before and after pass through untouched. Trimming those two would drop the spaces around
// Kowalska and the line break after Kowalskaa that the checks look for.
TEST(Parse, TrimsWhatIsProseAndKeepsExampleValuesAsWritten) {
  fault::Result<catalog::Catalog> parsed =
      Parse(changed({{"before: \"Kowalska\"", "before: \"  Kowalska \""},
                     {"description: What the overshoot counts.", "description: \"  What it counts. \""},
                     {"after: \"Kowalskaa\"", "after: \"Kowalskaa\\n\"\n      note: |\n        Depends.\n"}}));
  ASSERT_TRUE(parsed.ok()) << parsed.error().Text();
  const catalog::Entry& e = parsed->Entries()[0];
  // The folded block joins its two lines with a space and ends in a line break; the join is kept
  // and the trim removes the ending.
  EXPECT_EQ(e.Summary, "Makes a text value longer than its column allows.");
  EXPECT_EQ(e.Example.Before, "  Kowalska ");
  EXPECT_EQ(e.Example.After, "Kowalskaa\n");
  // The literal block reads as "Depends." with a line break after it, so this fails if the note is
  // no longer trimmed.
  EXPECT_EQ(e.Example.Note, "Depends.");
  EXPECT_EQ(e.Parameters[0].Name, "unit");
  EXPECT_EQ(e.Parameters[0].Description, "What it counts.");
  EXPECT_EQ(e.Parameters[0].Default, catalog::Scalar(std::string("characters")));
  EXPECT_TRUE(e.Reversible);
  ASSERT_EQ(e.Requires.size(), 1u);
  EXPECT_EQ(e.Requires[0].Text(), "schema.max-length");
}

}  // namespace
}  // namespace rvane::catalogyaml
