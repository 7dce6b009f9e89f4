#pragma once
// How a dataset streams from a producer to a writer: one table after another, each table's
// records one by one, with each child row's parent carried as an index.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "domain/dataset/ownership.h"

namespace rvane::dataset {

// One table as it streams.
struct Table {
  std::string Entity{};                // the table name
  std::vector<std::string> Columns{};  // in output order
  std::int64_t Rows = 0;               // rows planned
  std::string Parent{};                // the table whose rows own these; empty at the top
  dataset::Ownership Ownership{};

  friend bool operator==(const Table&, const Table&) = default;
};

// One row.
struct Record {
  std::vector<std::string> Values{};  // one per column
  // Whether a value is missing, not merely empty. May be shorter than Values: columns beyond
  // it are present.
  std::vector<bool> Absent{};
  std::int64_t Parent = kNoParent;  // the index of the parent row within the parent table
  // Whether an empty value was written "" in the file it was read from, which a reader such as
  // a database's CSV loader takes for an empty text where a field with nothing in it is a
  // missing value; a copy of that file keeps the quotation marks. May be shorter than Values:
  // columns beyond it were not quoted.
  std::vector<bool> QuotedEmpty{};

  // The column is below the length of Absent and marked absent.
  bool AbsentAt(std::size_t column) const { return column < Absent.size() && Absent[column]; }
  // The column is below the length of QuotedEmpty and marked there.
  bool QuotedEmptyAt(std::size_t column) const { return column < QuotedEmpty.size() && QuotedEmpty[column]; }

  friend bool operator==(const Record&, const Record&) = default;
};

// What a survey of a source file keeps of one column.
struct Sample {
  std::string Field{};
  std::vector<std::string> Values{};  // the sampled values
  std::vector<std::int64_t> Rows{};   // the 1-based row number of each sampled value
  std::int64_t NonEmpty = 0;          // values of the whole column that were not empty
  std::int64_t Empty = 0;             // and that were empty

  friend bool operator==(const Sample&, const Sample&) = default;
};

}  // namespace rvane::dataset
