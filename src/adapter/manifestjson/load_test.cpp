/*
 * Checks the two ways a manifest is read back: Load, which returns the whole model, and Read,
 * which hands each entry to a callback and returns the envelope. The tests write documents into a
 * scratch directory, or put them in a fake reader, read them against the built-in catalog, and
 * compare the model or the failure with what is wanted. Documents are short literals, the
 * manifestText helper with pieces replaced, or the output of Writer fed with fixture entries, so
 * the writer and the reader are also held to each other. Failure texts are mostly compared whole,
 * so rewording one in the reader means rewording it here.
 */
#include "adapter/manifestjson/load.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "adapter/manifestjson/fixture.h"
#include "adapter/manifestjson/writer.h"
#include "adapter/store/disk.h"
#include "testkit/catalog.h"
#include "testkit/fake_reader.h"
#include "testkit/oracle.h"
#include "testkit/scratch.h"

namespace rvane::manifestjson {
namespace {

namespace fs = std::filesystem;

// The base class supplies the scratch directory: Write puts a file in it, and dir_ is used
// directly by the tests that need a path for which nothing is written through file().
class ManifestLoad : public testkit::Scratch {
 protected:
  // Gives back the path as text, which is what Load and Read take and what their failure texts
  // quote.
  std::string file(const std::string& name, std::string_view content) const { return Write(name, content); }
};

// A sound manifest of one entry, in the version given, with or without its list of entities.
std::string manifestText(std::string_view version, bool entities = true, std::string_view rationale = "Empties it.") {
  // Putting the text together by hand allows documents that Writer refuses to finish, such as an
  // envelope with no entities. The version and the rationale are pasted in without JSON escaping,
  // so they must hold no quote or backslash. Later tests search this text for exact fragments such
  // as "layer":"L2", so a space added after a colon breaks them.
  std::string text = "{\"spec_version\":\"" + std::string(version) +
                     "\",\"defects\":[{\"id\":\"customer-1\",\"location\":{\"entity\":\"customer\",\"row\":1,"
                     "\"field\":\"email\"},\"mutator\":\"L2.string.empty\",\"layer\":\"L2\",\"applied\":true,"
                     "\"value_after\":\"\",\"expectation\":\"rejection\",\"confidence\":\"soft\",\"rationale\":\"" +
                     std::string(rationale) +
                     "\"}],\"run\":{\"generated_at\":\"2024-05-01T10:00:00Z\",\"seed\":\"1\",\"locale\":\"en-US\","
                     "\"catalog_version\":\"0.1\",\"rows_total\":1,";
  // The fragment brings its own trailing comma and stands between two other members, so the text
  // is valid JSON with it and without it.
  if (entities) text += "\"entities\":[{\"entity\":\"customer\",\"rows_total\":1}],";
  text += "\"rows_mutated\":1}}";
  return text;
}

// Follows the path in the failure when the document cannot be parsed or a member has the wrong
// type. The leading space belongs to it, because the tests append it straight to the path.
const std::string kNotManifest =
    " is not a manifest this build can read. It has to be the JSON manifest a run wrote, rather than one of the "
    "forms exported beside it: ";
// Follows the path when the document parses but breaks a rule of the format; the broken rule comes
// after it. Which of the two prefixes a case wants therefore tells at which stage it is refused.
const std::string kWouldNot = " is a manifest this build would not have written: ";
// Wanted for versions 0.2 and 0.3 alike, while the same text at version 0.1 is read, so the rule
// has to go by version order and not by equality with 0.2.
const std::string kEntityRule =
    "the envelope lists no entity, and from version 0.2 a manifest lists every entity of its dataset with the rows "
    "each one had";

// Every way a document can be taken or refused, by its content alone. A want ending in "..."
// is the start of the failure's text; otherwise the whole text.
TEST_F(ManifestLoad, TellsAManifestFromEverythingElse) {
  // The table also pins the order of the checks. A sound manifest of version 1.0 is refused for
  // its version, but the same one with a blank rationale is refused for the rationale, so the
  // rules are judged before the major version.
  struct Case {
    const char* name;
    std::string content;
    fault::Kind kind;  // kUnknown: read
    std::string want;  // after the path
    // A case that leaves the hint out still tests it: the failure must then carry none, as the
    // comparison at the end of the loop runs for every refused case.
    std::string hint = "";
  } cases[] = {
      {"sound", manifestText("0.2"), fault::Kind::kUnknown, ""},
      {"export csv",
       "row,field,mutator,layer,expectation,confidence,applied,failure_kind,failure_reason\n"
       "1,email,L2.string.empty,L2,rejection,hard,yes,,\n",
       fault::Kind::kConfig, kNotManifest + "not valid JSON at line 1, column 1..."},
      {"response record",
       R"({"spec_version":"0.2","rows":[{"entity":"customer","row":1,"verdict":"refused"}]})", fault::Kind::kConfig,
       " is an application response record rather than an expectation manifest. It says what an application did "
       "with the rows it was given, so pass it to verify as the second path, after the manifest"},
      {"response record with blank verdicts is judged as a manifest",
       R"({"spec_version":"0.2","rows":[{"verdict":" "}]})", fault::Kind::kConfig,
       kWouldNot + "the envelope has no catalog_version, so nothing says which catalog these identifiers came from..."},
      {"empty object", "{}", fault::Kind::kConfig,
       " carries neither a spec version nor a single entry, so it is not a manifest"},
      {"null entries and no version", R"({"defects":null,"rows":[{"verdict":"refused"}]})", fault::Kind::kConfig,
       " carries neither a spec version nor a single entry, so it is not a manifest"},
      {"0.1 without entities", manifestText("0.1", false), fault::Kind::kUnknown, ""},
      {"0.2 without entities", manifestText("0.2", false), fault::Kind::kConfig, kWouldNot + kEntityRule},
      {"a later minor version without entities", manifestText("0.3", false), fault::Kind::kConfig,
       kWouldNot + kEntityRule},
      {"a later minor version", manifestText("0.7.1"), fault::Kind::kUnknown, ""},
      {"another major version", manifestText("1.0"), fault::Kind::kConfig,
       " is written to version 1.0 of the manifest format, and this build speaks 0.2. A different major version is "
       "one where what a field means has changed, so reading it here would be guesswork",
       "use a build that speaks that version, or produce the manifest again with this one"},
      {"another major version that breaks the rules too", manifestText("1.0", true, " "), fault::Kind::kConfig,
       kWouldNot +
           "customer-1: no rationale, and the entry exists to be read by somebody who was not here"},
      {"no version text at all", manifestText("v2"), fault::Kind::kConfig,
       " is written to version v2 of the manifest format, and this build speaks 0.2...",
       "use a build that speaks that version, or produce the manifest again with this one"},
      {"a version text too long to quote", manifestText(std::string(300, '9')), fault::Kind::kConfig,
       " is written to version " + std::string(200, '9') + "... (shortened) of the manifest format...",
       "use a build that speaks that version, or produce the manifest again with this one"},
      {"entries and no version", manifestText(""), fault::Kind::kConfig,
       kWouldNot + "the manifest carries no format version, so nobody can tell how to read it"},
      {"a version and no entry", R"({"spec_version":"0.2","defects":[],"run":{"generated_at":"2024-05-01T10:00:00Z","seed":"1",)"
                                 R"("locale":"en-US","catalog_version":"0.1","rows_total":2,"entities":)"
                                 R"([{"entity":"a","rows_total":2}],"rows_mutated":0}})",
       fault::Kind::kUnknown, ""},
      {"a value of the wrong type",
       R"({"spec_version":"0.2","defects":[{"id":"x","applied":"yes"}]})", fault::Kind::kConfig,
       kNotManifest + "defects[0].applied is text where true or false is due"},
      {"a location that is not an object", R"({"spec_version":"0.2","defects":[{"id":"x","location":[]}]})",
       fault::Kind::kConfig, kNotManifest + "defects[0].location is a list where an object is due"},
      {"a fractional row", R"({"spec_version":"0.2","defects":[{"id":"x","location":{"row":1.5}}]})",
       fault::Kind::kConfig, kNotManifest + "defects[0].location.row..."},
      {"a second document", manifestText("0.2") + "{}", fault::Kind::kConfig,
       kNotManifest + "there is more than one document in the file"},
      {"a list at the top", "[]", fault::Kind::kConfig, kNotManifest + "the document is a list where an object is due"},
      {"an empty file", "", fault::Kind::kConfig, kNotManifest + "..."},
  };
  // Numbers the files so that each case gets its own, case1.json, case2.json and so on, and a
  // failing path points to one row of the table.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = file("case" + std::to_string(++n) + ".json", c.content);
    const fault::Result<manifest::Manifest> got = Load(path, store::TheSystem(), testkit::BuiltIn());
    if (c.kind == fault::Kind::kUnknown) {
      EXPECT_TRUE(got.ok()) << got.error().Text();
      continue;
    }
    // An ASSERT leaves the whole test, so a document wrongly accepted stops the cases after it as
    // well. It has to come first, because the checks below read the error.
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(fault::KindOf(got.error()), c.kind);
    const std::string text = got.error().Text();
    // Only a trailing "..." marks a prefix. The case of 300 nines shows the difference: its want
    // holds "... (shortened)" in the middle, which is compared as it stands after 200 nines, while
    // the three dots at its very end are cut off before the comparison.
    if (c.want.ends_with("...")) {
      EXPECT_THAT(text, ::testing::StartsWith(path + c.want.substr(0, c.want.size() - 3)));
    } else {
      EXPECT_EQ(text, path + c.want);
    }
    EXPECT_EQ(fault::InsteadOf(got.error()), c.hint);
  }
}

// An entry is held to the catalog its envelope names, when that is this build's catalog or an
// earlier one: a manifest of a later catalog may hold damage this one does not describe.
TEST_F(ManifestLoad, HoldsEntriesToTheCatalogTheyCameFrom) {
  // Replaces the first occurrence only. A fragment that is not found is reported by name, so a
  // change to manifestText cannot quietly leave a case testing the unchanged document. Calls nest
  // through the last argument, and the inner change is made first.
  const auto changed = [](std::string_view from, std::string_view to, std::string text = manifestText("0.2")) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) ADD_FAILURE() << from;
    return text.replace(at, from.size(), to);
  };
  // Replaces the entry from its mutator to its closing brace, because several members change
  // together: the entry is not applied, carries no value_after, and gains a failure reason and a
  // failure kind.
  const std::string undescribed =
      R"("mutator":"L2.string.vanished","layer":"L2","applied":false,"expectation":"rejection",)"
      R"("confidence":"soft","rationale":"Damage this build cannot describe was ordered.",)"
      R"("failure_reason":"no entry in the corruption catalog carries this identifier",)"
      R"("failure_kind":"undescribed"})";
  // Has to match the end of the entry in manifestText byte for byte, closing brace included, since
  // it is the fragment searched for when the undescribed form is put in.
  const std::string applied =
      R"("mutator":"L2.string.empty","layer":"L2","applied":true,"value_after":"","expectation":"rejection",)"
      R"("confidence":"soft","rationale":"Empties it."})";
  // The single entry is no longer applied, so the envelope's count of mutated rows goes from 1 to
  // 0 along with it.
  const std::string notMutated = R"("rows_mutated":0)";
  // Two rows of the table make the same change, confidence "soft" to "hard", and differ only in
  // the catalog the envelope names. Under 0.1, the version this build carries, the entry is
  // refused; under 0.2 it is read, because a later catalog may hold that mutator differently.
  struct Case {
    const char* name;
    std::string content;
    std::string want;  // after the path and kWouldNot; empty: read
  } cases[] = {
      {"as the catalog holds it", manifestText("0.2"), ""},
      {"another layer", changed(R"("layer":"L2")", R"("layer":"L3")"),
       R"(customer-1: layer "L3" where the catalog puts "L2.string.empty" in "L2")"},
      {"another expectation", changed(R"("expectation":"rejection")", R"("expectation":"acceptance")"),
       R"(customer-1: expectation "acceptance" where the catalog expects "rejection" of "L2.string.empty")"},
      {"another confidence", changed(R"("confidence":"soft")", R"("confidence":"hard")"),
       R"(customer-1: confidence "hard" where the catalog holds "L2.string.empty" with "soft")"},
      // A word no vocabulary holds is quoted as written, both as the entry's own problem and beside
      // the catalog's word.
      {"an expectation of no vocabulary", changed(R"("expectation":"rejection")", R"("expectation":"refusal")"),
       R"(customer-1: expectation "refusal" is not one of rejection, acceptance or warning. )"
       R"(customer-1: expectation "refusal" where the catalog expects "rejection" of "L2.string.empty")"},
      {"a confidence of no vocabulary", changed(R"("confidence":"soft")", R"("confidence":"Soft")"),
       R"(customer-1: confidence "Soft" is neither hard nor soft. )"
       R"(customer-1: confidence "Soft" where the catalog holds "L2.string.empty" with "soft")"},
      {"an identifier the catalog lacks", changed(R"("mutator":"L2.string.empty")", R"("mutator":"L2.string.gone")"),
       R"(customer-1: the catalog this build carries has no entry "L2.string.gone", and only an entry refused as )"
       R"(undescribed may name one it lacks)"},
      {"refused as undescribed", changed(R"("rows_mutated":1)", notMutated, changed(applied, undescribed)), ""},
      {"of a later catalog", changed(R"("catalog_version":"0.1")", R"("catalog_version":"0.2")",
                                     changed(R"("confidence":"soft")", R"("confidence":"hard")")),
       ""},
      {"of a catalog of another major version", changed(R"("catalog_version":"0.1")", R"("catalog_version":"1.0")"),
       R"(the envelope's catalog_version "1.0" is not a version of the catalog this build carries, 0.1, so )"
       R"(nothing says which catalog these identifiers came from)"},
      {"a time stamp that is no time",
       changed(R"("generated_at":"2024-05-01T10:00:00Z")", R"("generated_at":"2024-05-01 10:00")"),
       R"(the envelope's generated_at "2024-05-01 10:00" is not a time such as 2024-05-01T10:00:00Z, so nothing )"
       R"(says when this ran)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = file("catalog" + std::to_string(++n) + ".json", c.content);
    const fault::Result<manifest::Manifest> got = Load(path, store::TheSystem(), testkit::BuiltIn());
    if (c.want.empty()) {
      EXPECT_TRUE(got.ok()) << got.error().Text();
      continue;
    }
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::kConfig);
    // Compared whole, so the order of joined problems counts too: an entry's own problem comes
    // first and its disagreement with the catalog second, with a full stop and a space between
    // them.
    EXPECT_EQ(got.error().Text(), path + kWouldNot + c.want);
  }
}

// Member names in any letter case are the same members, and what this build does not know,
// "profile" and the counts of the envelope among it, is passed over whatever it holds.
TEST_F(ManifestLoad, ReadsMembersInAnyCaseAndPassesOverTheUnknown) {
  // The wrong types are deliberate parts of the document: "many" and {} stand where counts would
  // be, and Profile is text. Were any of these members read, each would be refused as a value of
  // the wrong type, as "yes" for applied is in the first table.
  const std::string path = file("mixed.json", R"({
    "SPEC_VERSION": "0.2", "Comment": {"any": ["thing"]},
    "Defects": [{"ID": "customer-1", "Location": {"Entity": "customer", "ROW": 1, "Field": "email", "Byte_Offset": 0},
                 "Mutator": "L2.string.empty", "Layer": "L2", "Applied": true, "Value_Before": "anna@example.com", "VALUE_AFTER": "",
                 "Expectation": "rejection", "Confidence": "soft", "Rationale": "Empties it.",
                 "Profile": "not an object", "unknown": null}],
    "Run": {"Generated_At": "2024-05-01T10:00:00Z", "Seed": "1", "Locale": "en-US", "Catalog_Version": "0.1",
            "Rows_Total": 1, "Entities": [{"Entity": "customer", "Rows_Total": 1}], "Rows_Mutated": 1,
            "Defects_Requested": "many", "defects_applied": {}}
  })");
  const fault::Result<manifest::Manifest> got = Load(path, store::TheSystem(), testkit::BuiltIn());
  ASSERT_TRUE(got.ok()) << got.error().Text();
  EXPECT_EQ(got->SpecVersion(), "0.2");
  // Guards the index on the next line, which would read past the end of an empty list.
  ASSERT_EQ(got->Defects().size(), 1u);
  const manifest::Defect& d = got->Defects()[0];
  // Byte_Offset is written as 0, the same number a location without an offset would hold, so
  // HasByteOffset is what shows that the member was present.
  EXPECT_EQ(d.Location, (manifest::Location{.Entity = "customer", .Row = 1, .Field = "email", .HasByteOffset = true}));
  EXPECT_TRUE(d.HasValueBefore);
  EXPECT_TRUE(d.HasValueAfter);
  EXPECT_EQ(d.Rationale, "Empties it.");
  // The model has no profile at all, rather than an empty one, although the document has a member
  // of that name.
  EXPECT_FALSE(d.Profile.has_value());
  EXPECT_EQ(got->Run().Entities, (std::vector<manifest::Entity>{{"customer", 1}}));
}

// Read hands on every entry in file order, as Load keeps them, with the envelope beside; and a
// manifest that fails its checks after its entries were handed on still fails.
TEST_F(ManifestLoad, ReadHandsOnTheEntriesLoadKeeps) {
  // The document comes from Writer, fed with every fixture entry. The 7 and 6 given to Finish are
  // the requested and applied counts, which end up in the file but are not part of the model read
  // back.
  json::StringSink sink;
  Writer w = New(sink, "0.2");
  for (const manifest::Defect& d : fixture::EveryShape()) ASSERT_TRUE(w.Add(d).ok());
  ASSERT_TRUE(w.Finish(fixture::Envelope(), 7, 6).ok());
  const std::string path = file("expectation-manifest.json", sink.Text());

  const fault::Result<manifest::Manifest> kept = Load(path, store::TheSystem(), testkit::BuiltIn());
  ASSERT_TRUE(kept.ok()) << kept.error().Text();
  std::vector<manifest::Defect> handed;
  const fault::Result<Envelope> read = Read(path, store::TheSystem(), testkit::BuiltIn(), [&handed](const manifest::Defect& d) { handed.push_back(d); });
  ASSERT_TRUE(read.ok()) << read.error().Text();
  // Comparing the lists checks order as well as content, so an entry handed on twice, late or not
  // at all shows up here.
  EXPECT_EQ(handed, kept->Defects());
  EXPECT_EQ(read->SpecVersion, "0.2");
  EXPECT_EQ(read->Run, kept->Run());

  // The one entry of manifestText twice over: the list runs from "[{" to the first "}],".
  std::string twice = manifestText("0.2");
  // The first "[{" opens the list of defects, since the list of entities stands further on. Adding
  // one skips the bracket and leaves the position on the entry's opening brace.
  const std::size_t from = twice.find("[{") + 1;
  // Adding one steps past the entry's closing brace, so the slice from `from` to `end` is exactly
  // one object. Inserting a comma and that slice here turns [{A}], into [{A},{A}], and the JSON
  // stays valid.
  const std::size_t end = twice.find("}],") + 1;
  twice.insert(end, "," + twice.substr(from, end - from));
  const std::string bad = file("twice.json", twice);
  std::size_t count = 0;
  const fault::Result<Envelope> refused = Read(bad, store::TheSystem(), testkit::BuiltIn(), [&count](const manifest::Defect&) { ++count; });
  ASSERT_FALSE(refused.ok());
  // Both entries reach the callback before the repeated identifier is reported. A caller of Read
  // must therefore treat what it was handed as provisional until the result itself is ok.
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(refused.error().Text(), bad + kWouldNot + "customer-1: two entries carry this identifier");
}

// Both readings read the bytes the reader they are handed gives, and a reader whose file fails
// part of the way in is a failure to read.
TEST_F(ManifestLoad, ReadsThroughTheReaderItIsHanded) {
  json::StringSink sink;
  Writer w = New(sink, "0.2");
  for (const manifest::Defect& d : fixture::EveryShape()) ASSERT_TRUE(w.Add(d).ok());
  ASSERT_TRUE(w.Finish(fixture::Envelope(), 7, 6).ok());
  // The reading through the system's files is the reference; the readings through the fake reader
  // must give the same entries and the same envelope.
  const fault::Result<manifest::Manifest> onDisk =
      Load(file("expectation-manifest.json", sink.Text()), store::TheSystem(), testkit::BuiltIn());
  ASSERT_TRUE(onDisk.ok()) << onDisk.error().Text();
  testkit::FakeReader reader;
  // Nothing writes this path to disk, so a reading that succeeds can only have got its bytes from
  // the reader it was handed.
  reader.Put("held/expectation-manifest.json", sink.Text());
  const fault::Result<manifest::Manifest> whole = Load("held/expectation-manifest.json", reader, testkit::BuiltIn());
  ASSERT_TRUE(whole.ok()) << whole.error().Text();
  EXPECT_EQ(whole->Defects(), onDisk->Defects());
  EXPECT_EQ(whole->Run(), onDisk->Run());
  std::vector<manifest::Defect> handed;
  const fault::Result<Envelope> read = Read("held/expectation-manifest.json", reader, testkit::BuiltIn(),
                                            [&handed](const manifest::Defect& d) { handed.push_back(d); });
  ASSERT_TRUE(read.ok()) << read.error().Text();
  EXPECT_EQ(handed, onDisk->Defects());

  // The break comes after some of the document has arrived. What is left is also broken JSON, so
  // the kind checked below matters: it must be kIO, the cause, and not the kConfig that a badly
  // formed document gets.
  reader.FailFrom(100, EIO);
  const fault::Result<manifest::Manifest> failed = Load("held/expectation-manifest.json", reader, testkit::BuiltIn());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(fault::KindOf(failed.error()), fault::Kind::kIO);
}

// A manifest of several megabytes is read a part of its entry list at a time as it arrives; a
// member name written with an escape makes the reader take the same text whole, which is the
// oracle: the same entries and envelope when it is sound, and the same failure, word for word,
// when it is not, wherever the flaw is. Only the whole reading knows the count before the
// entries.
TEST_F(ManifestLoad, ReadsALargeManifestInPartsAsItWouldWhole) {
  constexpr int kEntries = 12000;  // about 3.5 MB, so a few parts
  // The callback returns the row as raw JSON text rather than as a number, which is what lets a
  // case plant "9" in quotes, the word true, or 01 in a chosen entry. Entries are numbered from 1,
  // and each stands on its own line.
  const auto manifestOf = [](int entries, const std::function<std::string(int)>& row) {
    std::string text = "{\n  \"spec_version\": \"0.2\",\n  \"defects\": [";
    for (int i = 1; i <= entries; ++i) {
      text += (i == 1 ? "\n    " : ",\n    ");
      text += "{\"id\":\"customer-" + std::to_string(i) + "\",\"location\":{\"entity\":\"customer\",\"row\":" + row(i) +
              ",\"field\":\"email\"},\"mutator\":\"L2.string.empty\",\"layer\":\"L2\",\"applied\":true,"
              "\"value_before\":\"a" + std::to_string(i) + "@example.com\",\"value_after\":\"\","
              "\"expectation\":\"rejection\",\"confidence\":\"soft\",\"rationale\":\"Empties it.\"}";
    }
    text += "\n  ],\n  \"run\": {\"generated_at\": \"2024-05-01T10:00:00Z\", \"seed\": \"1\", \"locale\": \"en-US\", "
            "\"catalog_version\": \"0.1\", \"rows_total\": " + std::to_string(entries) +
            ", \"entities\": [{\"entity\": \"customer\", \"rows_total\": " + std::to_string(entries) +
            "}], \"rows_mutated\": " + std::to_string(entries) + "}\n}\n";
    return text;
  };
  const auto rowOf = [](int i) { return std::to_string(i); };
  struct Case {
    const char* what;
    std::string text;
  };
  // Here the list of entries is complete and sound, so the flaw can only be met once all 12000
  // entries have been passed.
  std::string late = manifestOf(kEntries, rowOf);
  late.insert(late.rfind("\"rows_mutated\""), "\"tag\": x, ");  // not JSON, after every entry
  // Row 01 is not valid JSON, since a number may not start with a zero. The case with two flaws is
  // the hardest for reading in parts: it meets the wrong type at entry 5 long before the bad
  // number at entry 11998, and must still report the one that the whole reading reports.
  const Case cases[] = {
      {"sound", manifestOf(kEntries, rowOf)},
      {"a wrong type in a late part",
       manifestOf(kEntries, [](int i) { return i == kEntries - 3 ? std::string("\"9\"") : std::to_string(i); })},
      {"a wrong type early and a flaw in a late part",
       manifestOf(kEntries,
                  [](int i) { return i == 5 ? std::string("true") : i == kEntries - 2 ? "01" : std::to_string(i); })},
      {"a flaw after every entry", late},
      {"a flaw inside an entry",
       manifestOf(kEntries, [](int i) { return i == kEntries / 2 ? std::string("01") : std::to_string(i); })},
      {"a rule broken by a late entry",
       manifestOf(kEntries, [](int i) { return i == kEntries - 1 ? std::string("0") : std::to_string(i); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps the test honest about its size. The limit is 3,145,728 bytes, so 12000 entries must
    // average more than about 262 bytes each; shortening the entry text could leave too little to
    // be split into parts.
    ASSERT_GT(c.text.size(), std::size_t{3} << 20);
    const std::string inParts = file("parts.json", c.text);
    std::string escaped = c.text;
    // The C++ literal yields a backslash and u005F, which JSON decodes to an underscore, so the
    // name stays the same. It makes the text five bytes longer, but only on the second line, while
    // the planted flaws are on later lines, so a line and column quoted in a failure does not
    // move.
    escaped.replace(escaped.find("spec_version"), 12, "spec\\u005Fversion");
    const std::string whole = file("whole.json", escaped);
    std::vector<manifest::Defect> partly, wholly;
    // Shared by both readings, so that one comparison can show which of them announced a count.
    std::vector<std::size_t> expected;  // what each reading said was coming, before the first
    // The second callback announces how many entries are coming. It is recorded only while this
    // reading has handed on nothing, so a count given after the first entry is ignored.
    const fault::Result<Envelope> a = Read(
        inParts, store::TheSystem(), testkit::BuiltIn(), [&](const manifest::Defect& d) { partly.push_back(d); },
        [&](std::size_t n) { if (partly.empty()) expected.push_back(n); });
    const fault::Result<Envelope> b = Read(
        whole, store::TheSystem(), testkit::BuiltIn(), [&](const manifest::Defect& d) { wholly.push_back(d); },
        [&](std::size_t n) { if (wholly.empty()) expected.push_back(n); });
    // Both branches below look into the two results as a pair, so they must first agree on success
    // or failure.
    ASSERT_EQ(a.ok(), b.ok());
    if (a.ok()) {
      // One element, not two: the whole reading announces 12000 before its first entry, and the
      // reading in parts announces nothing by then.
      EXPECT_EQ(expected, (std::vector<std::size_t>{kEntries}));
      EXPECT_EQ(partly.size(), std::size_t{kEntries});
      EXPECT_EQ(partly, wholly);
      EXPECT_EQ(a->SpecVersion, b->SpecVersion);
      EXPECT_EQ(a->Run, b->Run);
    } else {
      EXPECT_EQ(fault::KindOf(a.error()), fault::KindOf(b.error()));
      // The texts start with different paths, so each is cut by the length of its own path before
      // the rest is compared.
      EXPECT_EQ(a.error().Text().substr(inParts.size()), b.error().Text().substr(whole.size()));
    }
  }
}

// What the writer writes, Load gives back as the same model: every member, every flag, related
// places at every depth. Only what is not read back differs: the profile, and the invalid byte
// the file holds as U+FFFD.
TEST_F(ManifestLoad, ReadsBackWhatTheWriterWrote) {
  std::vector<manifest::Defect> defects = fixture::EveryShape();
  manifest::Run run = fixture::Envelope();
  // The writer leaves out a source that is empty and an inference that is not set, so both are
  // filled in here to be part of the round trip.
  run.Source = "in/customers.csv";
  // ColumnsTotal is 3 while two columns are listed, and it must come back as given, not counted
  // from the list. EmptyLinesLeftOut is above zero because the writer omits a zero.
  run.Inference = manifest::Inference{
      .Method = "values-validated",
      .Columns = {{"pesel", "string", "PL.pesel", "passes"}, {"name", "string", "", "text"}},
      .Relations = {{"pesel", "birth_date", "date", "agrees"}},
      .NotInferred = {"uniqueness", "order"},
      .ColumnsTotal = 3,
      .EmptyLinesLeftOut = 2};
  json::StringSink sink;
  Writer w = New(sink, "0.2");
  for (const manifest::Defect& d : defects) ASSERT_TRUE(w.Add(d).ok());
  ASSERT_TRUE(w.Finish(run, 7, 6).ok());
  const std::string path = file("expectation-manifest.json", sink.Text());

  const fault::Result<manifest::Manifest> got = Load(path, store::TheSystem(), testkit::BuiltIn());
  ASSERT_TRUE(got.ok()) << got.error().Text();
  // The expected entries are adjusted only now, after the originals were written, so the file does
  // hold the profiles and the invalid byte.
  for (manifest::Defect& d : defects) d.Profile.reset();
  // The three bytes are U+FFFD in UTF-8, which the writer puts in place of the one byte it cannot
  // encode.
  defects[1].ValueAfter = "Zo\xEF\xBF\xBD";
  EXPECT_EQ(got->SpecVersion(), "0.2");
  EXPECT_EQ(got->Run(), run);
  EXPECT_EQ(got->Defects(), defects);

  // An outside reader agrees that the file is one JSON document with these entries.
  const std::string check = std::string(testkit::kPython) + " -c \"import json,sys; d=json.load(open(sys.argv[1])); "
                            "sys.exit(0 if len(d['defects'])==7 and d['run']['defects_applied']==6 else 1)\" '" +
                            path + "'";
  // Load passes over defects_applied, so within this test only the script checks that the 6 given
  // to Finish reached the file. The path stands in single quotes for the shell and must not
  // contain one itself.
  EXPECT_EQ(std::system(check.c_str()), 0);
}

// Related places nested as deep as the writer takes round-trip; nesting beyond what a JSON
// document may have is refused by the reader as not a manifest, with the depth as the reason.
TEST_F(ManifestLoad, BoundsTheNestingOfRelatedLocations) {
  // Builds from the inside out: each round wraps the location so far as the only related place of
  // a new one. With levels 0 the result is a plain location; with 2 it is a location whose related
  // place has a related place.
  const auto nested = [](std::size_t levels) {
    manifest::Location deepest{.Entity = "customer", .Row = 2};
    for (std::size_t i = 0; i < levels; ++i) {
      manifest::Location outer{.Entity = "customer", .Row = 2};
      outer.Related.push_back(std::move(deepest));
      deepest = std::move(outer);
    }
    return deepest;
  };
  manifest::Defect twin = fixture::EveryShape()[3];
  twin.Location = nested(kMostRelated);
  json::StringSink sink;
  Writer w = New(sink, "0.2");
  ASSERT_TRUE(w.Add(twin).ok());
  manifest::Run run = fixture::Envelope();
  // Only one entry is written here, so the fixture's count of mutated rows is brought down to
  // match it.
  run.RowsMutated = 1;
  ASSERT_TRUE(w.Finish(run, 1, 1).ok());
  // Exactly kMostRelated levels must pass on both sides: Add refuses only what goes past that
  // number, and the reader has to accept whatever Add lets through.
  const fault::Result<manifest::Manifest> deepest = Load(file("deepest.json", sink.Text()), store::TheSystem(), testkit::BuiltIn());
  ASSERT_TRUE(deepest.ok()) << deepest.error().Text();
  EXPECT_EQ(deepest->Defects()[0].Location, twin.Location);

  // Written by hand, as text. The document, the list of defects and the entry open 3 levels, each
  // of the 300 rounds opens an object and a list for 600 more, and the innermost {} makes 604,
  // well past 512. The envelope is missing as well, but the nesting is what gets reported.
  std::string deeper = R"({"spec_version":"0.2","defects":[{"id":"x","location":)";
  for (int i = 0; i < 300; ++i) deeper += R"({"related":[)";
  deeper += "{}";
  for (int i = 0; i < 300; ++i) deeper += "]}";
  deeper += "}]}";
  const std::string path = file("deeper.json", deeper);
  const fault::Result<manifest::Manifest> refused = Load(path, store::TheSystem(), testkit::BuiltIn());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(fault::KindOf(refused.error()), fault::Kind::kConfig);
  EXPECT_EQ(refused.error().Text(), path + kNotManifest + "the document nests deeper than 512 levels");
}

// The bound is far above what a test can write, so a file past the size once read whole stands
// for the files below it; the exact bound is the bounded reader's, tested there.
TEST_F(ManifestLoad, ReadsAFileFarPastWhatWasOnceTheBoundAndRefusesOneByteOverIt) {
  std::string text = manifestText("0.2");
  // Pads the sound document with spaces up to 49 MiB, which is 51,380,224 bytes, so the size grows
  // while the content stays at one entry.
  text.resize(std::size_t{49} << 20, ' ');  // white space after the document is no second document
  const std::string exact = file("exact.json", text);
  const fault::Result<manifest::Manifest> read = Load(exact, store::TheSystem(), testkit::BuiltIn());
  ASSERT_TRUE(read.ok()) << read.error().Text();
  EXPECT_EQ(read->Defects().size(), 1u);

  // One byte more is refused by its size alone, so the file can be sparse.
  const std::string over = (dir_ / "over.json").string();
  // Opened by hand instead of through file(), which would need the whole content in memory.
  const int fd = ::open(over.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // Sets the length without writing any data. With the 2048 MiB named in the failure text that is
  // 2,147,483,649 bytes, more than a signed 32-bit off_t can hold, so the test needs a 64-bit one.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxSize + 1)), 0);
  ::close(fd);
  const fault::Result<manifest::Manifest> refused = Load(over, store::TheSystem(), testkit::BuiltIn());
  ASSERT_FALSE(refused.ok());
  // The file holds nothing but zero bytes, which are no JSON. Getting kData here instead of
  // kConfig shows that the size is judged before the content.
  EXPECT_EQ(fault::KindOf(refused.error()), fault::Kind::kData);
  EXPECT_EQ(refused.error().Text(),
            over + " is larger than 2048 MiB, which is as much of a manifest as this build reads back at once. A "
                   "manifest holds an entry for every defect ordered, and each entry quotes the value it damaged "
                   "whole, so its size is the defects ordered times the size of each, long values included");
  EXPECT_EQ(fault::InsteadOf(refused.error()),
            "produce it again and order fewer defects: a smaller share of rows, fewer layers or fewer rows, or "
            "leave the columns of long values out of the damage");
}

TEST_F(ManifestLoad, RefusesAFileItCannotReadAsIO) {
  const std::string missing = (dir_ / "missing.json").string();
  const std::string folder = dir_.string();
  // One path does not exist; the other exists but is a directory. Both must end in the same kind
  // of failure.
  for (const std::string& path : {missing, folder}) {
    SCOPED_TRACE(path);
    const fault::Result<manifest::Manifest> got = Load(path, store::TheSystem(), testkit::BuiltIn());
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::kIO);
    // Only the start is compared, because what follows the colon is the reason given for the
    // failed read, which differs between the two paths.
    EXPECT_THAT(got.error().Text(), ::testing::StartsWith("cannot read the manifest " + path + ": "));
    // The underlying cause has to stay attached to the error, not just be quoted in its text.
    EXPECT_NE(got.error().Unwrap(), nullptr);
  }
}

}  // namespace
}  // namespace rvane::manifestjson
