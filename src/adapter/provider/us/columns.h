#pragma once
// The postal register's lines as columns, what its indexes are built from; and the columns of
// the built-in list as this build read them when the program was built, written out as code by
// rvane_postalgen, so that a run builds its register without reading the list's lines again.
//
// Columns are views: of the storage of the columns read from lines, which outlives them, or of
// the program's own data.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/provider/corpus/corpus.h"
#include "fault/result.h"

namespace rvane::us {

// A column of texts: their bytes one after another, and where each starts in them, with one
// more bound where the last ends.
struct TextColumn {
  std::string_view bytes{};
  std::span<const std::uint32_t> bounds{};

  std::size_t size() const { return bounds.empty() ? 0 : bounds.size() - 1; }
  std::string_view operator[](std::size_t at) const {
    return {bytes.data() + bounds[at], bounds[at + 1] - bounds[at]};
  }
  friend bool operator==(const TextColumn& a, const TextColumn& b) {
    return a.bytes == b.bytes && std::ranges::equal(a.bounds, b.bounds);
  }
};

// Each column's distinct texts, numbered in the order they first appear among the entries;
// views of storage the columns do not own.
struct PostalColumns {
  TextColumn codes{};                        // one per entry
  TextColumn names{};                        // the distinct place names
  std::span<const std::uint32_t> nameOf{};   // one per entry: its place name, in names
  TextColumn regions{};                      // the distinct regions
  std::span<const std::uint32_t> regionOf{};  // one per entry: its region, in regions

  friend bool operator==(const PostalColumns& a, const PostalColumns& b) {
    return a.codes == b.codes && a.names == b.names && std::ranges::equal(a.nameOf, b.nameOf) &&
           a.regions == b.regions && std::ranges::equal(a.regionOf, b.regionOf);
  }
};

// The columns of lines, holding what they view.
struct ReadColumns {
  std::string codes{}, names{}, regions{};  // the bytes of each column's texts
  std::vector<std::uint32_t> codeBounds{0}, nameBounds{0}, regionBounds{0};
  std::vector<std::uint32_t> nameOf{}, regionOf{};

  PostalColumns view() const {
    return {{codes, codeBounds}, {names, nameBounds}, nameOf, {regions, regionBounds}, regionOf};
  }
};

// The columns of the lines "code|place|region", in their order; an error naming the first line
// that does not split into exactly three fields.
fault::Result<ReadColumns> ColumnsOf(const corpus::List& lines);

// The columns of the built-in list as they were read at build time; nothing when the list was
// missing or refused, so that a run reads it and says why as it would.
std::optional<PostalColumns> Compiled();

}  // namespace rvane::us
