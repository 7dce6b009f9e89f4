#pragma once
// The response record: the answers the user's own test wrote down after the application under
// test read a dataset, and the rules that make a record usable for the verify comparison.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/response/row.h"
#include "domain/response/storage.h"
#include "shared/prose.h"

namespace rvane::response {

// The largest record file read: 16 GiB. A record is read as it arrives and only what the
// manifest's rows need is kept of it, so the bound is no longer what memory holds; it keeps
// a record that never ends (a device, a runaway writer) from being read for ever, with room
// for every row of the largest damaged run generate writes here answered with what it holds.
inline constexpr std::size_t kMaxSize = std::size_t{16} << 30;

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

// The record's problems gathered a row at a time, for a reader that does not keep the rows:
// Record::Problems says the same of a whole record. Which rows answer one row twice is for the
// caller to find; it names each repeat in Twice, in the order of the record.
class Checks {
 public:
  // A row, in the order of the record; its texts need not outlive the call.
  void Add(const Row& row);
  // A row numbered above 0 whose entity text and number an earlier row had.
  void Twice(const Row& row);
  // Every problem, sorted, for a record of that version that has a list of rows or not.
  std::vector<std::string> Said(std::string_view specVersion, bool hasRows) const;

 private:
  shared::Grouped grouped_;
  std::map<std::int64_t, std::int64_t> unnumbered_;  // number 0 or below: how many rows carry it
  std::int64_t numberless_ = 0;                        // rows that give no number at all
};

}  // namespace rvane::response
