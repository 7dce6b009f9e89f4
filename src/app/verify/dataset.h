#pragma once
// The dataset as the manifest describes it, which is what every answer is placed on: its
// tables in order, with their row counts when the manifest gives them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/verify/promised.h"

namespace rvane::verify {

struct table {
  std::string_view name;  // empty only for the one table of an old manifest that names none
  std::int64_t rows = 0;  // 0 when not counted
};

class dataset {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The view of a manifest that passed its checks. The names point into what is kept of the
  // manifest, which must outlive the view.
  static dataset of(const Promised& promised);

  dataset(dataset&&) = default;
  dataset& operator=(dataset&&) = default;
  dataset(const dataset&) = delete;
  dataset& operator=(const dataset&) = delete;

  // The table named so, or none.
  std::size_t find(std::string_view name) const;
  // The table's place in the order; a name that is not a table counts as the first.
  std::size_t position(std::string_view name) const {
    const std::size_t at = find(name);
    return at == kNone ? 0 : at;
  }
  bool single() const { return tables.size() == 1; }

  std::vector<table> tables;
  bool counted = true;  // the rows of each table are known
  std::int64_t total = 0;  // rows of the whole dataset
  bool unnamed = false;  // one table without a name

 private:
  dataset() = default;
  std::vector<std::pair<std::string_view, std::size_t>> byName_;  // sorted, for find
};

}  // namespace rvane::verify
