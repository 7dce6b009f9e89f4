/*
 * Turns child counts into running totals and finds a row's parent by binary search over them.
 * OwnershipOf sets the row count to the last total and Cut can only lower it, which is what lets
 * ParentOf check the row against that count alone before searching.
 */
#include "domain/dataset/ownership.h"

#include "shared/text.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "fault/bug.h"

namespace rvane::dataset {

namespace {

}  // namespace

std::int64_t Ownership::ParentOf(std::int64_t row) const {
  if (row < 0 || row >= rows_) return kNoParent;
  // A row equal to an end belongs to a later parent, hence upper_bound: with ends {0, 3, 3, 5},
  // row 3 passes both 3s and gives index 3.
  const auto it = std::upper_bound(ends_.begin(), ends_.end(), row);
  if (it == ends_.end()) return kNoParent;  // unreachable while rows_ is at most the last end
  return static_cast<std::int64_t>(it - ends_.begin());
}

Ownership Ownership::Cut(std::int64_t rows) const {
  Ownership cut = *this;
  cut.rows_ = std::clamp<std::int64_t>(rows, 0, rows_);
  return cut;
}

Ownership OwnershipOf(const std::vector<std::int64_t>& counts) {
  Ownership owned;
  owned.ends_.reserve(counts.size());
  std::int64_t total = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const std::int64_t count = counts[i];
    if (count < 0) {
      throw fault::Bug("ownership: parent row " + shared::Decimal(static_cast<std::int64_t>(i)) +
                          " has a negative number of children (" + shared::Decimal(count) + ")");
    }
    // Compares with the room left, because adding first could overflow a signed integer, which is
    // undefined.
    if (count > std::numeric_limits<std::int64_t>::max() - total) {
      throw fault::Bug("ownership: more child rows than a 64-bit count holds");
    }
    total += count;
    owned.ends_.push_back(total);
  }
  owned.rows_ = total;
  return owned;
}

}  // namespace rvane::dataset
