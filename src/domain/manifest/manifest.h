#pragma once
// The expectation manifest: every defect a damage run ordered, applied or not, under the
// envelope of that run. One is only ever built through New, which checks all of it at once;
// Checks makes the same checks for a reader that hands the entries on one by one instead of
// keeping them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/manifest/defect.h"
#include "domain/manifest/run.h"

namespace rvane::manifest {

class Manifest;

// The manifest and an empty list when nothing is wrong; otherwise a zero manifest and every
// problem, sorted ascending byte by byte. The manifest holds the defects it was given, in that
// order. An entry whose identifier is blank gets only the problem of its position: nothing
// else about it is judged, not even the rows or entities it names.
std::pair<Manifest, std::vector<std::string>> New(std::string specVersion, Run run,
                                                  std::vector<Defect> defects);

// The checks of New, an entry at a time: Add each entry in order, then Finish once. It keeps
// copies of what it needs (the identifiers, the mutated rows and the entity names), so an
// entry need only live during its Add.
class Checks {
 public:
  void Add(const Defect& defect);
  // Every problem of the entries added and of the envelope, sorted ascending byte by byte;
  // empty when New would build the manifest.
  std::vector<std::string> Finish(std::string_view specVersion, const Run& run);

 private:
  std::size_t position_ = 0;
  std::vector<std::string> problems_;
  std::string ids_;  // every identifier judged, end to end
  std::vector<std::pair<std::size_t, std::size_t>> idAt_;  // offset and size of each in ids_
  // The rows applied damage stands in, by the entity's number among entities_.
  std::vector<std::pair<std::size_t, std::int64_t>> mutated_;
  std::map<std::string, std::size_t, std::less<>> entities_;
  std::string_view lastEntity_;  // the key of entities_ met last, while entries repeat it
  std::size_t lastNumber_ = 0;
  std::set<std::string> named_;
};

class Manifest {
 public:
  // The zero manifest: no version, a zero envelope, no entry. Also what a failed New gives.
  Manifest() = default;

  const std::string& SpecVersion() const { return specVersion_; }
  const manifest::Run& Run() const { return run_; }
  const std::vector<Defect>& Defects() const { return defects_; }

 private:
  friend std::pair<Manifest, std::vector<std::string>> New(std::string, manifest::Run,
                                                           std::vector<Defect>);
  Manifest(std::string specVersion, manifest::Run run, std::vector<Defect> defects)
      : specVersion_(std::move(specVersion)), run_(std::move(run)), defects_(std::move(defects)) {}

  std::string specVersion_;
  manifest::Run run_;
  std::vector<Defect> defects_;
};

}  // namespace rvane::manifest
