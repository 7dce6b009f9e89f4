// Writes the Gherkin form of two small manifests into a directory, for a real Gherkin parser to
// read: one whose texts hold everything awkward for a table cell, and one with no applied damage.
// Beside each NAME.feature stands NAME.json, the header and rows the parser has to read back.
//
//   manifest_gherkin_sample <directory>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "adapter/json/write.h"
#include "adapter/manifestexport/export.h"
#include "domain/catalog/catalog.h"

namespace {

using namespace rvane;

catalog::Catalog described() {
  catalog::Entry e;
  e.ID = "L2.string.empty";
  e.Layer = "L2";
  e.Summary = "Replaces a text value with the empty string.";
  e.AppliesTo = {catalog::ReadCovered({"string"}), catalog::ReadCovered({"any"}), catalog::ReadCovered({"any"})};
  e.Expectation = catalog::Expectation::kRejection;
  e.Confidence = catalog::Confidence::kHard;
  e.Reversible = true;
  e.Example = {"Anna", "", ""};
  return catalog::New("0.1", "draft", {e}).first;
}

manifest::Defect entry(std::int64_t row, std::string field, std::string mutator, catalog::Expectation expectation,
                       bool applied = true) {
  manifest::Defect d;
  d.ID = "customer-" + std::to_string(row);
  d.Location = {.Entity = "customer", .Row = row, .Field = std::move(field)};
  d.Mutator = std::move(mutator);
  d.Layer = "L2";
  d.Applied = applied;
  d.Expectation = expectation;
  d.Confidence = catalog::Confidence::kHard;
  d.Rationale = "Damages a value.";
  if (!applied) {
    d.FailureReason = "the value is unfit";
    d.FailureKind = manifest::FailureKind::kDeclinedByMutator;
  }
  return d;
}

struct Sample {
  std::vector<manifest::Defect> defects;
  std::vector<std::vector<std::string>> rows;  // as a Gherkin parser reads the table back
};

Sample awkward() {
  struct Text {
    std::string written;
    std::string read;  // a carriage return has no escape a parser reads back; it stays "\r",
                       // and the parser trims the blanks at either end of a cell
  };
  const Text fields[] = {
      {"say \"hello\" 'there'", "say \"hello\" 'there'"},
      {"a|b||c", "a|b||c"},
      {"# not a comment", "# not a comment"},
      {"line\nbreak", "line\nbreak"},
      {"windows\r\nline", "windows\\r\nline"},
      {"back\\slash \\| \\n \\\\", "back\\slash \\| \\n \\\\"},
      {"trailing\\", "trailing\\"},
      {"Zażółć gęślą jaźń 名前 😀", "Zażółć gęślą jaźń 名前 😀"},
      {"<b>&amp;</b> <row>", "<b>&amp;</b> <row>"},
      {"\"\"\" @tag Scenario: Examples: | x |", "\"\"\" @tag Scenario: Examples: | x |"},
      {"  blanks at both ends\t ", "blanks at both ends"},
      {"", ""},
  };
  Sample s;
  std::int64_t row = 0;
  for (const Text& f : fields) {
    ++row;
    s.defects.push_back(entry(row, f.written, "L2.string.empty", catalog::Expectation::kRejection));
    s.rows.push_back({std::to_string(row), "customer", f.read, "L2.string.empty", "rejection"});
  }
  s.defects.push_back(entry(++row, "mutator|column", "L2|x\\y#z", catalog::Expectation::kAcceptance));
  s.rows.push_back({std::to_string(row), "customer", "mutator|column", "L2|x\\y#z", "acceptance"});
  // The entity cell is escaped as the others are: two tables with the same row and field
  // read back apart.
  for (const Text& table : std::initializer_list<Text>{{"buyer", "buyer"}, {"sel|ler\\", "sel|ler\\"},
                                                       {"zamówienie\n2", "zamówienie\n2"}}) {
    s.defects.push_back(entry(2, "name", "L2.string.empty", catalog::Expectation::kRejection));
    s.defects.back().Location.Entity = table.written;
    s.rows.push_back({"2", table.read, "name", "L2.string.empty", "rejection"});
  }
  // Neither of these is a row: one is a warning, one was not applied.
  s.defects.push_back(entry(++row, "warned", "L2.string.empty", catalog::Expectation::kWarning));
  s.defects.push_back(entry(++row, "refused", "L2.string.empty", catalog::Expectation::kRejection, false));
  return s;
}

Sample empty() {
  Sample s;
  s.defects.push_back(entry(1, "refused", "L2.string.empty", catalog::Expectation::kRejection, false));
  s.defects.push_back(entry(2, "warned", "L2.string.empty", catalog::Expectation::kWarning));
  return s;
}

bool write(const std::filesystem::path& dir, const std::string& name, const Sample& sample) {
  json::StringSink feature;
  std::vector<std::string> entities;
  for (const manifest::Defect& d : sample.defects) entities.push_back(d.Location.Entity);
  auto out = manifestexport::New(manifestexport::Form::kGherkin, feature, described(), 1000, entities);
  for (const manifest::Defect& d : sample.defects) {
    if (!out->Add(d).ok()) return false;
  }
  if (!out->Finish().ok()) return false;

  json::StringSink expected;
  json::Writer w(expected);
  w.BeginObject();
  w.Key("header");
  w.BeginArray();
  for (const char* column : {"row", "entity", "field", "mutator", "expectation"}) w.String(column);
  w.EndArray();
  w.Key("rows");
  w.BeginArray();
  for (const auto& row : sample.rows) {
    w.BeginArray();
    for (const std::string& cell : row) w.String(cell);
    w.EndArray();
  }
  w.EndArray();
  w.EndObject();
  if (!w.Flush().ok()) return false;

  std::ofstream(dir / (name + ".feature"), std::ios::binary) << feature.Text();
  std::ofstream(dir / (name + ".json"), std::ios::binary) << expected.Text();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: manifest_gherkin_sample <directory>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  if (!write(dir, "awkward", awkward()) || !write(dir, "empty", empty())) {
    std::fprintf(stderr, "manifest_gherkin_sample: an export failed\n");
    return 1;
  }
  std::printf("wrote %s/awkward.feature and %s/empty.feature\n", argv[1], argv[1]);
  return 0;
}
