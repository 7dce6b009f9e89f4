#pragma once
// The tables of a manifest's dataset, and the table each entry stands in: the one placement
// that the manifest's own checks and the verify comparison both go by, so that a contradiction
// the checks let through is never one verify meets, and a row the checks count as one is one
// row to verify too.
//
// A Tables holds views of names: into the envelope's entities and into the names it was given,
// both of which must outlive it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/manifest/run.h"
#include "shared/open_table.h"

namespace rvane::manifest {

// One table of the dataset.
struct Table {
  std::string_view Name;  // empty only for the one table of an old manifest that names none
  std::int64_t Rows = 0;  // 0 when the manifest does not count the rows of each table
};

class Tables {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The tables an envelope lists (listed, with rowsTotal rows in all), in its order. An
  // envelope listing none (a manifest written to 0.1) has those its entries name: named holds
  // every name they stand in that is not empty, sorted and without repeats. With none or one,
  // the dataset is one table of all rowsTotal rows; with more, one table per name, sorted,
  // whose rows are not counted.
  static Tables Of(const std::vector<Entity>& listed, std::int64_t rowsTotal, std::span<const std::string> named);

  Tables(Tables&&) = default;
  Tables& operator=(Tables&&) = default;
  Tables(const Tables&) = delete;
  Tables& operator=(const Tables&) = delete;

  // The table an entry naming entity stands in: the only table of a dataset of one, whatever
  // name the entry gives (a name the envelope does not list is refused on its own); otherwise
  // the table of exactly that name, or kNone.
  std::size_t Place(std::string_view entity) const { return Single() ? 0 : Find(entity); }
  // The table named exactly so, or kNone.
  std::size_t Find(std::string_view name) const;
  // The table's place in the order; a name that is not a table's counts as the first.
  std::size_t Position(std::string_view name) const {
    const std::size_t at = Find(name);
    return at == kNone ? 0 : at;
  }
  // The highest row number table t can have: its rows when each table is counted, else the
  // rows of the whole dataset.
  std::int64_t Bound(std::size_t t) const { return counted_ ? all_[t].Rows : total_; }

  const std::vector<Table>& All() const { return all_; }
  // The tables whose name an earlier one has, ascending.
  const std::vector<std::size_t>& Repeats() const { return repeats_; }
  bool Single() const { return all_.size() == 1; }
  bool Counted() const { return counted_; }     // the rows of each table are known
  std::int64_t Total() const { return total_; }  // rows of the whole dataset
  bool Unnamed() const { return unnamed_; }      // one table without a name

 private:
  Tables() = default;
  // Where name is held in byName_, or where it would go.
  shared::OpenTable::Spot spotOf(std::string_view name, std::uint64_t hash) const;

  std::vector<Table> all_;
  bool counted_ = true;
  std::int64_t total_ = 0;
  bool unnamed_ = false;
  // Each name's first table, for Find, a tagged place in all_: hashed, so that placing the rows
  // of a dataset of many tables costs each a look-up or two whatever order they come in.
  shared::OpenTable byName_;
  std::vector<std::size_t> repeats_;
};

}  // namespace rvane::manifest
