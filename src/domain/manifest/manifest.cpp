#include "domain/manifest/manifest.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "shared/text.h"

namespace rvane::manifest {

void Checks::Add(const Defect& d) {
  ++position_;
  // Entries judged further are those with an identifier; the mutated rows and the entity
  // names below are gathered from the same ones.
  if (shared::Blank(d.ID)) {
    problems_.push_back("the entry at position " + shared::Decimal(static_cast<std::int64_t>(position_)) +
                        " has no identifier, so no test can refer to it");
    return;
  }
  idAt_.emplace_back(ids_.size(), d.ID.size());
  ids_ += d.ID;
  for (std::string& problem : d.Problems()) problems_.push_back(std::move(problem));
  if (d.Applied && d.Location.Row > 0) {
    if (entities_.empty() || d.Location.Entity != lastEntity_) {
      const auto at = entities_.try_emplace(d.Location.Entity, entities_.size()).first;
      lastEntity_ = at->first;
      lastNumber_ = at->second;
    }
    mutated_.emplace_back(lastNumber_, d.Location.Row);
  }
  for (std::string& name : d.NameEntities()) named_.insert(std::move(name));
}

std::vector<std::string> Checks::Finish(std::string_view specVersion, const Run& run) {
  std::vector<std::string> problems = std::move(problems_);
  for (std::string& problem : run.Problems()) problems.push_back(std::move(problem));

  // Each identifier met again after its first is one problem, as a set would find it.
  std::vector<std::string_view> ids;
  ids.reserve(idAt_.size());
  for (const auto& [offset, size] : idAt_) ids.emplace_back(std::string_view(ids_).substr(offset, size));
  std::sort(ids.begin(), ids.end());
  for (std::size_t i = 1; i < ids.size(); ++i)
    if (ids[i] == ids[i - 1]) problems.push_back(std::string(ids[i]) + ": two entries carry this identifier");

  if (shared::Blank(specVersion))
    problems.push_back("the manifest carries no format version, so nobody can tell how to read it");

  std::sort(mutated_.begin(), mutated_.end());
  const auto namedRows = static_cast<std::int64_t>(std::unique(mutated_.begin(), mutated_.end()) - mutated_.begin());
  if (run.RowsMutated < namedRows)
    problems.push_back("the envelope says " + shared::Decimal(run.RowsMutated) +
                       " rows were mutated and the entries name " + shared::Decimal(namedRows));

  for (std::string& problem : run.Unlisted(named_)) problems.push_back(std::move(problem));
  // std::string compares its bytes as unsigned char, which is byte order.
  std::sort(problems.begin(), problems.end());
  return problems;
}

std::pair<Manifest, std::vector<std::string>> New(std::string specVersion, Run run,
                                                  std::vector<Defect> defects) {
  Checks checks;
  for (const Defect& d : defects) checks.Add(d);
  std::vector<std::string> problems = checks.Finish(specVersion, run);
  if (!problems.empty()) return {Manifest(), std::move(problems)};
  // Both members typed, so that the pair is built by moving: from a braced "{}" it would take
  // the constructor of const references and copy every entry.
  return {Manifest(std::move(specVersion), std::move(run), std::move(defects)), std::vector<std::string>{}};
}

}  // namespace rvane::manifest
