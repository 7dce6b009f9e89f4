#pragma once
// What the recipe reader reports: things wrong in a recipe, each at its key path, and things
// it could not check. Both are collected and returned together, never raised one at a time.

#include <cstdint>
#include <string>
#include <vector>

namespace rvane::recipe {

// One thing wrong in a recipe.
struct Problem {
  // The key path: keys from the top joined by ".", "[" + index + "]" for a list entry, such as
  // "entities.customer.fields.email.max_length"; empty for the whole file.
  std::string Where{};
  std::string What{};
  std::string Allowed{};
  std::string Hint{};
  std::int64_t Line = 0;  // 1-based; 0 when unknown

  friend bool operator==(const Problem&, const Problem&) = default;
};

// One thing the reader could not check.
struct Unchecked {
  std::string Where{};
  std::string What{};
  std::string Reason{};

  friend bool operator==(const Unchecked&, const Unchecked&) = default;
};

// Sorts in place, stably, by Where in byte order and then by What in byte order.
void SortProblems(std::vector<Problem>& problems);

}  // namespace rvane::recipe
