#include "domain/manifest/manifest.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "domain/provider/show.h"
#include "shared/hash.h"
#include "shared/huge_pages.h"
#include "shared/open_table.h"
#include "shared/prose.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::manifest {

std::uint32_t Checks::numbered::Of(std::string_view name) {
  // Entries mostly repeat the name met last, or one of the first few.
  if (!names.empty() && names.back() == name) return static_cast<std::uint32_t>(names.size() - 1);
  constexpr std::size_t kFirst = 4;
  for (std::size_t i = 0; i < std::min(kFirst, names.size()); ++i) {
    if (names[i] == name) return static_cast<std::uint32_t>(i);
  }
  const std::uint64_t hash = shared::HashText(name);
  const shared::OpenTable::Spot spot = numbers.Find(
      hash, [&](std::uint64_t word) { return shared::SameTag(word, hash) && names[shared::TaggedValue(word)] == name; });
  if (spot.held) return static_cast<std::uint32_t>(shared::TaggedValue(numbers.At(spot.at)));
  const auto number = static_cast<std::uint32_t>(names.size());
  names.emplace_back(name);
  numbers.Put(spot, hash, shared::Tagged(hash, number),
              [this](std::uint64_t word) { return shared::HashText(names[shared::TaggedValue(word)]); });
  return number;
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
  shared::RoomForOneMore(idAt_);
  idAt_.emplace_back(ids_.size(), d.ID.size());
  ids_ += d.ID;
  for (std::string& problem : d.Problems(unread)) problems_.push_back(std::move(problem));
  const Location& at = d.Location;
  if (at.Row > 0) {
    shared::RoomForOneMore(rows_);
    rows_.push_back({entities_.Of(at.Entity), entry, at.Row, false});
  }
  for (const Location& related : at.Related)
    if (related.Row > 0) rows_.push_back({entities_.Of(related.Entity), entry, related.Row, true});
  if (d.Applied && at.Row > 0) {
    // A word the vocabulary lacks asks nothing of the row.
    const bool hard = !unread.Confidence && d.Confidence == catalog::Confidence::kHard;
    const std::uint8_t answer = !hard || unread.Expectation  ? kAny
                                : catalog::Taken(d.Expectation) ? kTaken
                                                                : kRefused;
    shared::RoomForOneMore(cells_);
    cells_.push_back({entities_.Of(at.Entity), at.Field.empty() ? kNoField : fields_.Of(at.Field),
                      at.Row, entry, answer, d.HasValueAfter,
                      d.HasValueAfter ? shared::HashText(shared::Composed(d.ValueAfter, composed_)) : 0});
  }
  if (few_.Repeats(d)) return;
  for (std::string& name : d.NameEntities()) named_.insert(std::move(name));
}

std::vector<std::size_t> Checks::placed(const Tables& tables) const {
  std::vector<std::size_t> tableOf(entities_.names.size());
  for (std::size_t e = 0; e < entities_.names.size(); ++e) tableOf[e] = tables.Place(entities_.names[e]);
  return tableOf;
}

std::vector<std::uint32_t> Checks::keys(const std::vector<std::size_t>& tableOf, std::size_t tables) {
  std::vector<std::uint32_t> first(tables, UINT32_MAX);
  std::vector<std::uint32_t> keyOf(tableOf.size());
  for (std::size_t e = 0; e < tableOf.size(); ++e) {
    const auto own = static_cast<std::uint32_t>(e);
    if (tableOf[e] == Tables::kNone) {
      keyOf[e] = own;
      continue;
    }
    std::uint32_t& key = first[tableOf[e]];
    if (key == UINT32_MAX) key = own;
    keyOf[e] = key;
  }
  return keyOf;
}

// Every row an entry names is on the dataset the envelope describes: within the rows of the
// table it stands in, or of the dataset when the envelope counts no table's rows; and when it
// does not, the highest rows named in each table fit in the dataset together. A name the
// envelope does not list is a problem of its own, and so is a row without an entity among
// several tables.
void Checks::bounds(const Run& run, const Tables& tables, const std::vector<std::size_t>& tableOf,
                    std::vector<std::string>& problems) const {
  const std::size_t count = tables.All().size();
  // A name the envelope does not list is refused on its own, wherever it is placed.
  std::vector<char> judged(tableOf.size());
  for (std::size_t e = 0; e < tableOf.size(); ++e) {
    const std::string_view entity = entities_.names[e];
    judged[e] = tableOf[e] != Tables::kNone && (entity.empty() || entity == tables.All()[tableOf[e]].Name);
  }
  std::vector<std::int64_t> highest(count, 0);
  bool past = false;
  for (const named& n : rows_) {
    if (!judged[n.entity]) continue;
    const std::size_t t = tableOf[n.entity];
    const std::string_view entity = entities_.names[n.entity];
    highest[t] = std::max(highest[t], n.row);
    const std::int64_t rows = tables.Bound(t);
    if (n.row <= rows) continue;
    past = true;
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
  if (tables.Counted() || past) return;
  // Each table has at least as many rows as the highest row named in it.
  std::int64_t least = 0;
  std::vector<std::string> said;
  constexpr std::size_t kShown = 3;
  std::size_t tablesNamed = 0;
  for (std::size_t t = 0; t < count; ++t) {
    if (highest[t] == 0) continue;
    least += highest[t];
    if (++tablesNamed <= kShown)
      said.push_back("row " + shared::Decimal(highest[t]) + " of " + provider::Show(tables.All()[t].Name));
  }
  if (least <= run.RowsTotal) return;
  if (tablesNamed > kShown) said.push_back(shared::Decimal(static_cast<std::int64_t>(tablesNamed - kShown)) + " more");
  problems.push_back("the entries name " + shared::Listed(said) + ", so the dataset has at least " +
                     shared::Decimal(least) + " rows, and the envelope counts " + shared::Decimal(run.RowsTotal));
}

// What the applied entries on one row ask of the application: a row gets one answer, so two
// hard expectations that need opposite answers cannot both be met; and a cell holds one value,
// so two entries that leave different values in it cannot both describe the dataset.
void Checks::sortCells(const std::vector<std::uint32_t>& keyOf) {
  const auto before = [&keyOf](const cell& a, const cell& b) {
    if (keyOf[a.entity] != keyOf[b.entity]) return keyOf[a.entity] < keyOf[b.entity];
    if (a.row != b.row) return a.row < b.row;
    if (a.field != b.field) return a.field < b.field;
    return a.entry < b.entry;
  };
  // The cells are put in runs by key, keeping their order, and only a run out of order is
  // sorted: entries mostly name the rows of each table in ascending order, mixed across a few
  // tables, so the cells cost a pass rather than a sort. No two cells have the same entry, so
  // the order is the one a sort of all of them gives.
  std::vector<std::size_t> from(keyOf.size() + 1, 0);
  for (const cell& c : cells_) ++from[keyOf[c.entity] + 1];
  for (std::size_t k = 1; k < from.size(); ++k) from[k] += from[k - 1];
  std::vector<cell> runs;
  runs.reserve(cells_.size());
  shared::AdviseHugePages(runs.data(), cells_.size() * sizeof(cell));
  runs.resize(cells_.size());
  std::vector<std::size_t> next(from.begin(), from.end() - 1);
  for (const cell& c : cells_) runs[next[keyOf[c.entity]]++] = c;
  for (std::size_t k = 0; k + 1 < from.size(); ++k) {
    const auto first = runs.begin() + static_cast<std::ptrdiff_t>(from[k]);
    const auto last = runs.begin() + static_cast<std::ptrdiff_t>(from[k + 1]);
    if (!std::is_sorted(first, last, before)) std::sort(first, last, before);
  }
  cells_.swap(runs);
}

void Checks::answers(const Tables& tables, const std::vector<std::size_t>& tableOf,
                     const std::vector<std::uint32_t>& keyOf, std::vector<std::string>& problems) {
  // A row is named by the table it stands in, whatever name the entry gives.
  const auto where = [&](const cell& c) {
    const std::size_t t = tableOf[c.entity];
    const std::string_view name = t != Tables::kNone ? tables.All()[t].Name : entities_.names[c.entity];
    std::string out = "row " + shared::Decimal(c.row);
    if (!name.empty()) out += " of " + provider::Show(name);
    return out;
  };
  const auto sameRow = [&keyOf](const cell& a, const cell& b) {
    return keyOf[a.entity] == keyOf[b.entity] && a.row == b.row;
  };
  for (std::size_t from = 0; from < cells_.size();) {
    std::size_t to = from;
    while (to < cells_.size() && sameRow(cells_[to], cells_[from])) ++to;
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
  // Names not empty, sorted and without repeats, as Tables takes them. The tables are made
  // once, for the envelope's checks and the entries' alike.
  std::vector<std::string> names;
  for (const std::string& name : named_)
    if (!name.empty()) names.push_back(name);
  const Tables tables = Tables::Of(run.Entities, run.RowsTotal, names);
  for (std::string& problem : run.Problems(tables)) problems.push_back(std::move(problem));

  // Each identifier met again after its first is one problem, as a set would find it: found
  // through the open table, which costs each identifier a look-up rather than its share of a
  // sort (the problems are sorted at the end).
  {
    const auto idOfWord = [this](std::uint64_t word) { return idOf(static_cast<std::uint32_t>(shared::TaggedValue(word))); };
    const auto hashOf = [&idOfWord](std::uint64_t word) { return shared::HashText(idOfWord(word)); };
    shared::OpenTable seen;
    seen.Reserve(idAt_.size(), hashOf);
    shared::HashesAhead hashes(seen, idAt_.size(), [this](std::size_t k) {
      return shared::HashText(idOf(static_cast<std::uint32_t>(k)));
    });
    for (std::size_t k = 0; k < idAt_.size(); ++k) {
      const std::string_view id = idOf(static_cast<std::uint32_t>(k));
      const std::uint64_t hash = hashes.Next();
      const shared::OpenTable::Spot spot =
          seen.Find(hash, [&](std::uint64_t word) { return shared::SameTag(word, hash) && idOfWord(word) == id; });
      if (spot.held)
        problems.push_back(std::string(id) + ": two entries carry this identifier");
      else
        seen.Put(spot, hash, shared::Tagged(hash, k), hashOf);
    }
  }

  if (shared::Blank(specVersion))
    problems.push_back("the manifest carries no format version, so nobody can tell how to read it");

  const std::vector<std::size_t> tableOf = placed(tables);
  const std::vector<std::uint32_t> keyOf = keys(tableOf, tables.All().size());

  // The rows applied damage stands in, each counted once: exactly the rows the envelope says
  // were mutated, since a run counts a row as mutated when an entry applied to it. The cells
  // of one row stand together once sorted.
  sortCells(keyOf);
  std::int64_t namedRows = 0;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (i == 0 || keyOf[cells_[i].entity] != keyOf[cells_[i - 1].entity] || cells_[i].row != cells_[i - 1].row)
      ++namedRows;
  }
  if (run.RowsMutated != namedRows)
    problems.push_back("the envelope says " + shared::Counted(run.RowsMutated, "row") +
                       (run.RowsMutated == 1 ? " was" : " were") + " mutated and the entries name " +
                       shared::Decimal(namedRows));

  // Without a list of entities the tables are the names the entries use, so an entry naming
  // none among several of them stands in no table at all.
  if (run.Entities.empty() && named_.contains(std::string()) && named_.size() > 2)
    problems.push_back("an entry stands in a row without naming its entity, and the entries name " +
                       shared::Decimal(static_cast<std::int64_t>(named_.size() - 1)) + " entities");
  bounds(run, tables, tableOf, problems);
  answers(tables, tableOf, keyOf, problems);
  for (std::string& problem : run.Unlisted(named_, tables)) problems.push_back(std::move(problem));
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
