#pragma once
// How a dataset streams from a producer to a writer: one table after another, each table's
// records one by one, with each child row's parent carried as an index.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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
  // The bytes of the line the record was read from, without its line end, when a CSV writer
  // with the delimiter it was read with writes Values and QuotedEmpty back as exactly these;
  // empty otherwise. A view into the reader, which holds it until the next record: a writer
  // with that delimiter copies it in place of writing the values, and whoever changes a value
  // empties it. A record read only to be copied may come with its Line and the Values of an
  // earlier record.
  std::string_view Line{};

  // The column is below the length of Absent and marked absent.
  bool AbsentAt(std::size_t column) const { return column < Absent.size() && Absent[column]; }

  // Line is left out: it says where the record was read from, not what it holds, and a record
  // kept past its reader's next record views bytes that are gone.
  friend bool operator==(const Record& a, const Record& b) {
    return a.Values == b.Values && a.Absent == b.Absent && a.Parent == b.Parent && a.QuotedEmpty == b.QuotedEmpty;
  }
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
