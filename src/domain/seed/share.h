#pragma once
// A reproducible choice of a percentage of a table's rows: the rows chosen for empty cells in
// generation and the rows chosen for damage. The rows are cut into consecutive blocks and one
// row of each block is drawn, so a share is spread evenly and known without a pass over the
// table; a share above one half is drawn as its complement.
//
// A share remembers the last block it was asked about, so that the rows of one block, asked in
// turn as a run asks them, cost a comparison or two and the block's draw is made once. The
// memory is the share's own, a copy starting from what the original had.

#include <cstdint>
#include <string>

#include "domain/seed/draws.h"

namespace rvane::seed {

class Share {
 public:
  // Whether the row (0-based) is chosen; never for a negative row. Rows may be asked in any
  // order; asked in order, only the first row asked of each block draws.
  bool Takes(std::int64_t row) const;

  // The first row from row on that Takes; -1 when none up to the largest row. Rows below 0
  // count from 0. Left unflipped, a share finds it without asking each row.
  std::int64_t NextTaken(std::int64_t row) const;

  // How many of the rows 0 to rows - 1 are chosen; always the count of Takes over them.
  std::int64_t Within(std::int64_t rows) const;

 private:
  friend class Draws;
  Share(Draws draws, const Coordinate& at, std::int64_t part, bool flipped);

  bool picked(std::int64_t row) const;
  std::int64_t place(std::int64_t block) const;

  Draws draws_;
  // The texts of the coordinate the share was made with, kept so that it outlives them.
  std::string entity_;
  std::string field_;
  std::string purpose_;
  std::int64_t part_;  // parts per 10000 actually drawn, 0 to 5000
  bool flipped_;       // drawn as the complement of the asked share
  // The last block asked about: its rows from_ to last_ (none while from_ > last_), cut at the
  // largest row, and its picked row, -1 when that lies past the largest row.
  mutable std::int64_t from_ = 1;
  mutable std::int64_t last_ = 0;
  mutable std::int64_t pickedRow_ = -1;
};

}  // namespace rvane::seed
