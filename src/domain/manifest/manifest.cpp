#include "domain/manifest/manifest.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

#include "domain/provider/show.h"
#include "shared/hash.h"
#include "shared/text.h"

namespace rvane::manifest {

std::uint32_t Checks::numbered::Of(std::string_view name) {
  // Entries mostly repeat the name met last.
  if (!names.empty() && names.back() == name) return static_cast<std::uint32_t>(names.size() - 1);
  const auto found = numbers.find(name);
  if (found != numbers.end()) return found->second;
  const auto at = numbers.emplace(std::string(name), static_cast<std::uint32_t>(names.size())).first;
  names.push_back(at->first);
  return at->second;
}

std::string_view Checks::idOf(std::uint32_t entry) const {
  const auto [offset, size] = idAt_[entry];
  return std::string_view(ids_).substr(offset, size);
}

void Checks::Add(const Defect& d, const Unread& unread) {
  ++position_;
  // Entries judged further are those with an identifier; the rows, cells and entity names
  // below are gathered from the same ones.
  if (shared::Blank(d.ID)) {
    problems_.push_back("the entry at position " + shared::Decimal(static_cast<std::int64_t>(position_)) +
                        " has no identifier, so no test can refer to it");
    return;
  }
  const auto entry = static_cast<std::uint32_t>(idAt_.size());
  idAt_.emplace_back(ids_.size(), d.ID.size());
  ids_ += d.ID;
  for (std::string& problem : d.Problems(unread)) problems_.push_back(std::move(problem));
  const Location& at = d.Location;
  if (at.Row > 0) rows_.push_back({entities_.Of(at.Entity), entry, at.Row, false});
  for (const Location& related : at.Related)
    if (related.Row > 0) rows_.push_back({entities_.Of(related.Entity), entry, related.Row, true});
  if (d.Applied && at.Row > 0) {
    // A word the vocabulary lacks asks nothing of the row.
    const bool hard = !unread.Confidence && d.Confidence == catalog::Confidence::kHard;
    const std::uint8_t answer = !hard || unread.Expectation  ? kAny
                                : catalog::Taken(d.Expectation) ? kTaken
                                                                : kRefused;
    cells_.push_back({entities_.Of(at.Entity), at.Field.empty() ? kNoField : fields_.Of(at.Field),
                      at.Row, entry, answer, d.HasValueAfter, d.HasValueAfter ? shared::HashText(d.ValueAfter) : 0});
  }
  for (std::string& name : d.NameEntities()) named_.insert(std::move(name));
}

// Every row an entry names is on the dataset the envelope describes: within the rows of its
// table, or of the dataset when the envelope lists no table. A name the envelope does not list
// is a problem of its own, and so is a row without an entity among several tables.
void Checks::bounds(const Run& run, std::vector<std::string>& problems) const {
  std::vector<std::int64_t> rowsOf(entities_.names.size(), -1);  // -1: not judged here
  // The rows of each listed entity by its name, found once rather than by a walk over the list
  // for every entity the entries name; of a name listed twice, the last.
  std::map<std::string_view, std::int64_t> listedRows;
  for (const Entity& listed : run.Entities) listedRows[listed.Name] = listed.Rows;
  for (std::size_t e = 0; e < entities_.names.size(); ++e) {
    if (run.Entities.empty()) {
      rowsOf[e] = run.RowsTotal;
      continue;
    }
    if (entities_.names[e].empty()) {
      if (run.Entities.size() == 1) rowsOf[e] = run.Entities.front().Rows;
      continue;
    }
    if (const auto at = listedRows.find(entities_.names[e]); at != listedRows.end()) rowsOf[e] = at->second;
  }
  for (const named& n : rows_) {
    const std::int64_t rows = rowsOf[n.entity];
    if (rows < 0 || n.row <= rows) continue;
    const std::string_view entity = entities_.names[n.entity];
    std::string problem(idOf(n.entry));
    problem += n.related ? ": a related place names row " : ": names row ";
    shared::AppendDecimal(problem, n.row);
    if (entity.empty() || run.Entities.empty()) {
      if (!entity.empty()) problem += " of " + provider::Show(entity);
      problem += ", and the envelope counts " + shared::Decimal(rows) + " rows in the dataset";
    } else {
      problem += " of " + provider::Show(entity) + ", which the envelope says has " + shared::Decimal(rows) +
                 (rows == 1 ? " row" : " rows");
    }
    problems.push_back(std::move(problem));
  }
}

// What the applied entries on one row ask of the application: a row gets one answer, so two
// hard expectations that need opposite answers cannot both be met; and a cell holds one value,
// so two entries that leave different values in it cannot both describe the dataset.
void Checks::answers(std::vector<std::string>& problems) {
  std::sort(cells_.begin(), cells_.end(), [](const cell& a, const cell& b) {
    if (a.entity != b.entity) return a.entity < b.entity;
    if (a.row != b.row) return a.row < b.row;
    if (a.field != b.field) return a.field < b.field;
    return a.entry < b.entry;
  });
  const auto where = [this](const cell& c) {
    std::string out = "row " + shared::Decimal(c.row);
    if (!entities_.names[c.entity].empty()) out += " of " + provider::Show(entities_.names[c.entity]);
    return out;
  };
  for (std::size_t from = 0; from < cells_.size();) {
    std::size_t to = from;
    while (to < cells_.size() && cells_[to].entity == cells_[from].entity && cells_[to].row == cells_[from].row) ++to;
    const cell* refused = nullptr;
    const cell* taken = nullptr;
    std::size_t cellFrom = from;  // the first entry on the cell, which the others are held to
    bool told = false;            // one problem per cell, for the first entry that differs
    for (std::size_t i = from; i < to; ++i) {
      const cell& c = cells_[i];
      if (c.answer == kRefused && (refused == nullptr || c.entry < refused->entry)) refused = &c;
      if (c.answer == kTaken && (taken == nullptr || c.entry < taken->entry)) taken = &c;
      if (i == from || cells_[i - 1].field != c.field) {
        cellFrom = i;
        told = false;
        continue;
      }
      const cell& f = cells_[cellFrom];
      if (c.field == kNoField || told || (f.hasAfter == c.hasAfter && f.after == c.after)) continue;
      told = true;
      problems.push_back(std::string(idOf(f.entry)) + " and " + std::string(idOf(c.entry)) + ": both damage " +
                         provider::Show(fields_.names[c.field]) + " in " + where(c) +
                         " and leave different values in it, so at most one of them describes the dataset");
    }
    if (refused != nullptr && taken != nullptr) {
      const bool refusedFirst = refused->entry < taken->entry;
      const cell& a = refusedFirst ? *refused : *taken;
      const cell& b = refusedFirst ? *taken : *refused;
      problems.push_back(std::string(idOf(a.entry)) + " and " + std::string(idOf(b.entry)) +
                         ": both are hard, one expects " + where(a) + " to be refused and the other expects it to " +
                         "be taken, and a row gets one answer, so no application can meet both");
    }
    from = to;
  }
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

  // The rows applied damage stands in, each counted once: exactly the rows the envelope says
  // were mutated, since a run counts a row as mutated when an entry applied to it.
  std::vector<std::pair<std::uint32_t, std::int64_t>> mutated;
  mutated.reserve(cells_.size());
  for (const cell& c : cells_) mutated.emplace_back(c.entity, c.row);
  std::sort(mutated.begin(), mutated.end());
  const auto namedRows = static_cast<std::int64_t>(std::unique(mutated.begin(), mutated.end()) - mutated.begin());
  if (run.RowsMutated != namedRows)
    problems.push_back("the envelope says " + shared::Decimal(run.RowsMutated) +
                       " rows were mutated and the entries name " + shared::Decimal(namedRows));

  // Without a list of entities the tables are the names the entries use, so an entry naming
  // none among several of them stands in no table at all.
  if (run.Entities.empty() && named_.contains(std::string()) && named_.size() > 2)
    problems.push_back("an entry stands in a row without naming its entity, and the entries name " +
                       shared::Decimal(static_cast<std::int64_t>(named_.size() - 1)) + " entities");
  bounds(run, problems);
  answers(problems);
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
