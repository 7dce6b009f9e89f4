#include "adapter/catalogyaml/load.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "adapter/catalogyaml/compiled.h"
#include "adapter/catalogyaml/document.h"
#include "data.h"
#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::catalogyaml {

namespace {

// The text of a value that takes anything, trimmed; empty for every other kind.
std::string trimmedText(const AnyValue& value) {
  const std::string* text = value.text();
  return text != nullptr ? std::string(shared::TrimmedASCII(*text)) : std::string();
}

// The whole refusal around what went wrong.
std::string refusal(std::string_view what) {
  std::string out = "the corruption catalog built into this tool could not be read:\n  ";
  out += what;
  out += "\n  A usable catalog carries a version and entries that each declare a layer, a summary,";
  out += " an expectation, a confidence, what they apply to and a before and after example.";
  out += "\n  This is a defect in this build rather than in anything you wrote. Report it with the";
  out += " version printed by rvane --version.";
  return out;
}

// One example value, before or after: it must be there, and it must be text.
std::string exampleValue(const std::optional<AnyValue>& value, const std::string& entry, std::string_view key,
                         std::vector<std::string>& problems) {
  if (!value) {
    problems.push_back(entry + ": the example has no " + std::string(key) + " value");
    return {};
  }
  if (const std::string* text = value->text()) return *text;
  problems.push_back(entry + ": the " + std::string(key) + " value is " + std::string(KindWords(value->kind)) +
                     " rather than text, so quote it");
  return {};
}

// The entry's expectation and confidence read from their words. A word outside the vocabulary is
// a problem of the entry, worded and ordered as the catalog's own checks of the entry are (they
// pass over an entry without an identifier), and leaves a stand-in they find nothing in.
void verdict(const RawEntry& raw, catalog::Entry& entry, std::vector<std::string>& checked) {
  const bool named = !shared::BlankASCII(raw.ID);
  if (const std::optional<catalog::Expectation> expectation = catalog::ParseExpectation(raw.Expectation)) {
    entry.Expectation = *expectation;
  } else if (named) {
    checked.push_back(raw.ID + ": expectation " + provider::Quote(raw.Expectation) +
                      " is not one of rejection, acceptance or warning");
  }
  if (const std::optional<catalog::Confidence> confidence = catalog::ParseConfidence(raw.Confidence)) {
    entry.Confidence = *confidence;
  } else {
    entry.Confidence = catalog::Confidence::kHard;  // asks nothing more of the entry's example
    if (named) checked.push_back(raw.ID + ": confidence " + provider::Quote(raw.Confidence) + " is neither hard nor soft");
  }
}

catalog::Entry convert(RawEntry& raw, std::size_t position, std::vector<std::string>& problems,
                       std::vector<std::string>& checked) {
  const std::string name =
      shared::TrimmedASCII(raw.ID).empty() ? "the entry at position " + std::to_string(position) : raw.ID;

  catalog::Entry entry;
  verdict(raw, entry, checked);
  entry.ID = std::move(raw.ID);
  entry.Layer = std::move(raw.Layer);
  entry.Summary = std::string(shared::TrimmedASCII(raw.Summary));
  entry.AppliesTo = std::move(raw.AppliesTo);
  entry.Reversible = raw.Reversible;
  entry.Requires.reserve(raw.Requires.size());
  for (std::string& required : raw.Requires) entry.Requires.emplace_back(std::move(required));
  entry.ApplicabilityCondition = std::string(shared::TrimmedASCII(raw.ApplicabilityCondition));
  entry.Limitation = std::string(shared::TrimmedASCII(raw.Limitation));

  // Every parameter stays, problems or not, so the catalog's own checks still see it.
  std::size_t at = 0;
  for (RawParameter& parameter : raw.Parameters) {
    ++at;
    catalog::Parameter& made = entry.Parameters.emplace_back();
    made.Name = trimmedText(parameter.Name);
    const std::string shown = made.Name.empty() ? "the parameter at position " + std::to_string(at) : made.Name;
    if (!parameter.Default) {
      problems.push_back(name + ": parameter " + provider::Quote(shown) +
                         " has no default, so a policy that leaves it out has no value to use");
    } else {
      made.Default = std::move(*parameter.Default);
    }
    made.Description = trimmedText(parameter.Description);
  }

  entry.Example.Before = exampleValue(raw.Example.Before, name, "before", problems);
  entry.Example.After = exampleValue(raw.Example.After, name, "after", problems);
  entry.Example.Note = trimmedText(raw.Example.Note);
  return entry;
}

}  // namespace

fault::Result<catalog::Catalog> Parse(std::string_view data) {
  fault::Result<RawCatalog> decoded = Decode(data);
  if (!decoded) {
    return fault::Error::Wrap(fault::Kind::kRuntime, std::move(decoded).error(), refusal("it is not readable as YAML"));
  }
  RawCatalog& raw = decoded.value();

  std::vector<std::string> problems;
  std::vector<catalog::Entry> entries;
  entries.reserve(raw.Mutators.size());
  std::vector<std::string> checked;  // problems of the words, sorted in among the catalog's own
  std::size_t position = 0;
  for (RawEntry& mutator : raw.Mutators) entries.push_back(convert(mutator, ++position, problems, checked));

  auto [made, invalid] = catalog::New(std::move(raw.Version), std::move(raw.Status), std::move(entries));
  invalid.insert(invalid.end(), std::make_move_iterator(checked.begin()), std::make_move_iterator(checked.end()));
  std::sort(invalid.begin(), invalid.end());
  problems.insert(problems.end(), std::make_move_iterator(invalid.begin()), std::make_move_iterator(invalid.end()));
  if (problems.empty()) return std::move(made);

  std::string listed;
  for (const std::string& problem : problems) {
    if (!listed.empty()) listed += "\n  ";
    listed += problem;
  }
  return fault::Error::New(fault::Kind::kRuntime, refusal(listed));
}

const fault::Result<catalog::Catalog>& Load() {
  // Parsing the document costs more than the rest of a dry run or of verifying a small manifest,
  // so the build reads it once for every run, and a run that asks for the catalog at each of its
  // steps builds it once.
  static const fault::Result<catalog::Catalog> kBuiltIn = []() -> fault::Result<catalog::Catalog> {
    if (std::optional<CompiledDocument> built = Compiled()) {
      auto [made, problems] =
          catalog::New(std::move(built->Version), std::move(built->Status), std::move(built->Entries));
      if (problems.empty()) return std::move(made);
    }
    const std::optional<std::string_view> document = data::Find("catalog.yaml");
    if (!document) {
      return fault::Error::New(fault::Kind::kRuntime, refusal("this build carries no catalog document at all"));
    }
    return Parse(*document);
  }();
  return kBuiltIn;
}

}  // namespace rvane::catalogyaml
