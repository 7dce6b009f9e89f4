#include "domain/manifest/manifest.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>

#include "fault/text.h"

namespace rvane::manifest {

std::pair<Manifest, std::vector<std::string>> New(std::string specVersion, Run run,
                                                  std::vector<Defect> defects) {
  std::vector<std::string> problems = run.Problems();

  // Entries judged further are those with an identifier; the mutated rows and the entity
  // names below are gathered from the same ones.
  std::set<std::string_view> ids;
  std::set<std::pair<std::string_view, std::int64_t>> mutated;
  std::set<std::string> named;
  for (std::size_t p = 0; p < defects.size(); ++p) {
    const Defect& d = defects[p];
    if (fault::Blank(d.ID)) {
      problems.push_back("the entry at position " + fault::Decimal(static_cast<std::int64_t>(p + 1)) +
                         " has no identifier, so no test can refer to it");
      continue;
    }
    if (!ids.insert(d.ID).second) problems.push_back(d.ID + ": two entries carry this identifier");
    for (std::string& problem : d.Problems()) problems.push_back(std::move(problem));
    if (d.Applied && d.Location.Row > 0) mutated.emplace(d.Location.Entity, d.Location.Row);
    for (std::string& name : d.NameEntities()) named.insert(std::move(name));
  }

  if (fault::Blank(specVersion))
    problems.push_back("the manifest carries no format version, so nobody can tell how to read it");

  const auto namedRows = static_cast<std::int64_t>(mutated.size());
  if (run.RowsMutated < namedRows)
    problems.push_back("the envelope says " + fault::Decimal(run.RowsMutated) +
                       " rows were mutated and the entries name " + fault::Decimal(namedRows));

  for (std::string& problem : run.Unlisted(named)) problems.push_back(std::move(problem));

  if (!problems.empty()) {
    // std::string compares its bytes as unsigned char, which is byte order.
    std::sort(problems.begin(), problems.end());
    return {Manifest(), std::move(problems)};
  }
  // Both members typed, so that the pair is built by moving: from a braced "{}" it would take
  // the constructor of const references and copy every entry.
  return {Manifest(std::move(specVersion), std::move(run), std::move(defects)), std::vector<std::string>{}};
}

}  // namespace rvane::manifest
