/*
 * Recounts a plan's rows from its tables at each call.
 */
#include "app/generate/plan.h"

namespace rvane::generate {

// A plan without tables gives 0.
std::int64_t Plan::TotalRows() const {
  std::int64_t total = 0;
  for (const dataset::Table& table : Entities) total += table.Rows;
  return total;
}

}  // namespace rvane::generate
