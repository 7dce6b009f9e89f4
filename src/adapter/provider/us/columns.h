#pragma once
// The postal register's lines as columns, what its indexes are built from.
//
// Columns are views of the lines they were read from, which outlive them.

#include <cstdint>
#include <string_view>
#include <vector>

#include "adapter/provider/corpus/corpus.h"
#include "fault/result.h"

namespace rvane::us {

// Each column's distinct texts, numbered in the order they first appear among the entries.
struct postalColumns {
  std::vector<std::string_view> codes{};    // one per entry
  std::vector<std::string_view> names{};    // the distinct place names
  std::vector<std::uint32_t> nameOf{};      // one per entry: its place name, in names
  std::vector<std::string_view> regions{};  // the distinct regions
  std::vector<std::uint32_t> regionOf{};    // one per entry: its region, in regions

  friend bool operator==(const postalColumns&, const postalColumns&) = default;
};

// The columns of the lines "code|place|region", in their order; an error naming the first line
// that does not split into exactly three fields.
fault::Result<postalColumns> columnsOf(const corpus::List& lines);

}  // namespace rvane::us
