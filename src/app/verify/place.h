#pragma once
// Placing a response record on the dataset: every answer set on one row of one table, or the
// record refused with every reason it cannot be placed at once.

#include <cstdint>
#include <vector>

#include "domain/manifest/tables.h"
#include "domain/response/record.h"
#include "fault/result.h"

namespace rvane::verify {

// One placed answer: its row number and the position of its row in the record.
struct answer {
  std::int64_t number;
  std::uint32_t at;
};

// The placed answers of each table, ascending by number, one per row.
struct placed {
  std::vector<std::vector<answer>> tables;  // indexed like the tables of the dataset

  // The answer for the row of table t numbered number, or null.
  const answer* find(std::size_t t, std::int64_t number) const;
  std::int64_t count() const;
};

// The answers placed, or a CONFIG failure naming every reason the record does not fit.
fault::Result<placed> place(const manifest::Tables& data, const response::Record& actual);

}  // namespace rvane::verify
