#pragma once
// A reproducible choice of a percentage of a table's rows: the rows chosen for empty cells in
// generation and the rows chosen for damage. The rows are cut into consecutive blocks and one
// row of each block is drawn, so a share is spread evenly and known without a pass over the
// table; a share above one half is drawn as its complement.

#include <cstdint>
#include <string>

#include "domain/seed/draws.h"

namespace rvane::seed {

class Share {
 public:
  // Whether the row (0-based) is chosen; never for a negative row.
  bool Takes(std::int64_t row) const;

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
};

}  // namespace rvane::seed
