/*
 * Orders collected problems by key path and then by wording; Allowed, Hint and Line never
 * influence the order.
 */
#include "domain/recipe/problem.h"

#include <algorithm>

namespace rvane::recipe {

void SortProblems(std::vector<Problem>& problems) {
  std::stable_sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) {
    if (a.Where != b.Where) return a.Where < b.Where;
    return a.What < b.What;
  });
}

}  // namespace rvane::recipe
