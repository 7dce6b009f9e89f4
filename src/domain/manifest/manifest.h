#pragma once
// The expectation manifest: every defect a damage run ordered, applied or not, under the
// envelope of that run. One is only ever built through New, which checks all of it at once.

#include <string>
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
