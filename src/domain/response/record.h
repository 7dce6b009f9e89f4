#pragma once
// The response record: the answers the user's own test wrote down after the application under
// test read a dataset, and the rules that make a record usable for the verify comparison.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/response/row.h"
#include "domain/response/storage.h"

namespace rvane::response {

// The largest record file read: 48 MiB.
inline constexpr std::size_t kMaxSize = 50331648;

// The version of the record format this build speaks.
inline constexpr std::string_view kFormatVersion = "0.2";

struct Record {
  std::string SpecVersion;
  // How many rows the application was given; HasRowsTotal tells whether the record says.
  std::int64_t RowsTotal = 0;
  bool HasRowsTotal = false;
  std::vector<Row> Rows;  // in file order
  bool HasRows = false;  // a present empty list differs from a missing one
  // What the rows' texts point into when the record was read from a file; shared by copies.
  std::shared_ptr<const Storage> Kept;

  // Every problem that makes the record unusable, sorted ascending byte by byte; empty for a
  // record the comparison can use. Nothing is repaired.
  std::vector<std::string> Problems() const;

  // The same content; where the texts are kept does not matter.
  friend bool operator==(const Record& a, const Record& b) {
    return a.SpecVersion == b.SpecVersion && a.RowsTotal == b.RowsTotal && a.HasRowsTotal == b.HasRowsTotal &&
           a.Rows == b.Rows && a.HasRows == b.HasRows;
  }
};

}  // namespace rvane::response
