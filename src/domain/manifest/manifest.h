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
#include "domain/manifest/tables.h"
#include "shared/open_table.h"

namespace rvane::manifest {

// Why a manifest file is as large as it is, and what brings it down: said alike by a run whose
// manifest would be larger than verify reads and by verify refusing one.
inline constexpr std::string_view kSizeCause =
    "A manifest holds an entry for every defect ordered, and each entry quotes the value it damaged whole, so its "
    "size is the defects ordered times the size of each, long values included";
inline constexpr std::string_view kSizeAdvice =
    "order fewer defects: a smaller share of rows, fewer layers or fewer rows, or leave the columns of long values "
    "out of the damage";

class Manifest;

// The manifest and an empty list when nothing is wrong; otherwise a zero manifest and every
// problem, sorted ascending byte by byte. The manifest holds the defects it was given, in that
// order. An entry whose identifier is blank gets only the problem of its position: nothing
// else about it is judged, not even the rows or entities it names.
std::pair<Manifest, std::vector<std::string>> New(std::string specVersion, Run run,
                                                  std::vector<Defect> defects);

// The checks of New, an entry at a time: Add each entry in order, then Finish once. It keeps
// copies of what it needs (the identifiers, the rows and cells the entries name, the entity
// names), so an entry need only live during its Add.
class Checks {
 public:
  // A reader passes the words it could not read beside the entry they belong to.
  void Add(const Defect& defect, const Unread& unread = {});
  // Every problem of the entries added and of the envelope, sorted ascending byte by byte;
  // empty when New would build the manifest.
  std::vector<std::string> Finish(std::string_view specVersion, const Run& run);

 private:
  // A row an entry names, on its own location or a related one.
  struct named {
    std::uint32_t entity;  // the entity's number in entities_
    std::uint32_t entry;   // the entry's number in idAt_
    std::int64_t row;
    bool related;
  };
  // What an applied entry leaves in its cell and expects of its row.
  struct cell {
    std::uint32_t entity;
    std::uint32_t field;  // the field's number in fields_; kNoField for none
    std::int64_t row;
    std::uint32_t entry;
    std::uint8_t answer;  // what a hard expectation needs of the row: kAny, kRefused or kTaken
    bool hasAfter;
    // The hash of the value after in NFC, as verify tells texts apart: a held text keeps both a
    // value and its NFC form, so two values of one NFC form ask one thing of the cell.
    std::uint64_t after;
  };
  static constexpr std::uint32_t kNoField = UINT32_MAX;
  static constexpr std::uint8_t kAny = 0, kRefused = 1, kTaken = 2;

  // Names numbered in the order first met, so that a row or a cell is a few numbers; found by
  // their hash, so that entries naming many tables in any order cost each a look-up.
  struct numbered {
    std::uint32_t Of(std::string_view name);
    shared::OpenTable numbers;  // a tagged number of each name
    std::vector<std::string> names;  // by number
  };

  std::string_view idOf(std::uint32_t entry) const;
  // For each entity number, the table it stands in as verify places it (Tables::Place), or
  // Tables::kNone.
  std::vector<std::size_t> placed(const Tables& tables) const;
  // For each entity number, the number that keys its rows: that of the first entity placed on
  // the same table, so that the rows of one table are one whatever name their entries give;
  // an entity placed on none keeps its own. Keys follow the order the entries named the
  // entities in, which the sorts of the rows find cheapest.
  static std::vector<std::uint32_t> keys(const std::vector<std::size_t>& tableOf, std::size_t tables);
  void bounds(const Run& run, const Tables& tables, const std::vector<std::size_t>& tableOf,
              std::vector<std::string>& problems) const;
  // Sorts the cells by the key of their rows, then row, field and entry.
  void sortCells(const std::vector<std::uint32_t>& keyOf);
  // Over the cells sorted.
  void answers(const Tables& tables, const std::vector<std::size_t>& tableOf, const std::vector<std::uint32_t>& keyOf,
               std::vector<std::string>& problems);

  std::size_t position_ = 0;
  std::vector<std::string> problems_;
  std::string ids_;  // every identifier judged, end to end
  std::vector<std::pair<std::size_t, std::size_t>> idAt_;  // offset and size of each in ids_
  std::vector<named> rows_;
  std::vector<cell> cells_;
  numbered entities_;
  numbered fields_;
  std::set<std::string> named_;
  FewNames few_;
  std::string composed_;  // room for the NFC form of a value after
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
