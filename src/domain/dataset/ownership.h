#pragma once
// Which parent row owns each row of a child table, kept as running totals so that a writer
// finds the parent of any row by binary search without a list per row.

#include <cstdint>
#include <vector>

namespace rvane::dataset {

// The parent index of a row that has none.
inline constexpr std::int64_t kNoParent = -1;

// Parent i owns the rows from Ends()[i - 1] (0 for the first parent) to Ends()[i] - 1; a parent
// without children has the same end as the one before it. Rows() rows are covered, which is
// the last end unless the ownership was cut. The default ownership covers no row.
class Ownership {
 public:
  Ownership() = default;

  // For parent row i, one past the index of its last child row.
  const std::vector<std::int64_t>& Ends() const { return ends_; }
  // The number of child rows covered.
  std::int64_t Rows() const { return rows_; }

  // The parent index of row: kNoParent when row is below 0 or not below Rows(), otherwise the
  // first parent i with Ends()[i] greater than row.
  std::int64_t ParentOf(std::int64_t row) const;

  // The same ownership covering at most the first rows rows (Rows() becomes the smaller of the
  // two, never below 0); the ends are kept. A dry run writes one row per table with it.
  Ownership Cut(std::int64_t rows) const;

  friend bool operator==(const Ownership&, const Ownership&) = default;

 private:
  friend Ownership OwnershipOf(const std::vector<std::int64_t>& counts);
  std::vector<std::int64_t> ends_;
  std::int64_t rows_ = 0;
};

// The ownership from the number of children of each parent row, in parent order. A negative
// count, or a total beyond the largest int64, is a programming fault (the planner bounds every
// count) and throws fault::Bug rather than wrapping round.
Ownership OwnershipOf(const std::vector<std::int64_t>& counts);

}  // namespace rvane::dataset
