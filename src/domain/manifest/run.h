#pragma once
// The envelope of an expectation manifest: when and how the damage run was made, what the
// dataset held, and, for a run over a file it did not make, how that file's schema was read.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rvane::manifest {

class Tables;

// The most inferred columns a manifest describes. A run over a wider file describes its first
// kColumnsDescribed columns and still counts all of them in Inference::ColumnsTotal.
inline constexpr std::int64_t kColumnsDescribed = 10000;

// One table of the dataset with its row count.
struct Entity {
  std::string Name{};
  std::int64_t Rows = 0;

  friend bool operator==(const Entity&, const Entity&) = default;
};

// What was decided about one column of a source file.
struct InferredColumn {
  std::string Field{};
  std::string Type{};
  std::string Scheme{};  // the numbering scheme identifier; may be empty
  std::string Basis{};   // why

  friend bool operator==(const InferredColumn&, const InferredColumn&) = default;
};

// Two columns found to agree with each other.
struct InferredRelation {
  std::string Field{};
  std::string With{};
  std::string Kind{};  // what agrees
  std::string Basis{};

  friend bool operator==(const InferredRelation&, const InferredRelation&) = default;
};

// How a schema was worked out from a source file.
struct Inference {
  std::string Method{};
  std::vector<InferredColumn> Columns{};  // at most kColumnsDescribed of them
  std::vector<InferredRelation> Relations{};
  std::vector<std::string> NotInferred{};  // what inference from one file does not work out
  std::int64_t ColumnsTotal = 0;           // the columns of the file, described or not
  // The lines with nothing on them left out of a file of several columns, which are no records.
  std::int64_t EmptyLinesLeftOut = 0;

  friend bool operator==(const Inference&, const Inference&) = default;
};

// Whether text is a date and time of RFC 3339 ("2024-05-01T10:00:00Z", a fraction of a second
// and an offset from UTC allowed), with a month, day and time of day that exist.
bool Instant(std::string_view text);

struct Run {
  std::string GeneratedAt{};  // when the run started, RFC 3339 to the second
  std::string Seed{};
  std::string Locale{};
  std::string CatalogVersion{};  // of the catalog the entries' identifiers come from
  std::string Recipe{};          // may be empty
  std::string Policy{};          // may be empty
  std::string Tag{};             // may be empty
  std::string Source{};          // the damaged source file; may be empty
  std::optional<manifest::Inference> Inference{};  // runs over a source file only
  std::int64_t RowsTotal = 0;                      // rows in the whole dataset
  std::int64_t RowsMutated = 0;                    // rows carrying at least one applied defect
  std::vector<Entity> Entities{};                  // every table with its rows, in the run's order

  // The envelope's problems in the fixed order of its rules, unsorted: a damage run reports
  // the first one it meets in its own envelope.
  std::vector<std::string> Problems() const;
  // The same, with the tables of this envelope made already (Tables::Of its Entities), so that
  // a reader that has them looks the names up once.
  std::vector<std::string> Problems(const Tables& tables) const;

  // The problems of the entity names entries stand in (the empty name for a row without an
  // entity) that the envelope does not list, sorted. An envelope listing no entity has none:
  // whoever needs the list refuses that on its own terms.
  std::vector<std::string> Unlisted(const std::set<std::string>& named) const;
  std::vector<std::string> Unlisted(const std::set<std::string>& named, const Tables& tables) const;

  friend bool operator==(const Run&, const Run&) = default;
};

}  // namespace rvane::manifest
