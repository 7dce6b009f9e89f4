#pragma once
// The postal register's lines as columns, what its indexes are built from; and the columns of
// the built-in list as this build read them when the program was built, written out as code by
// rvane_postalgen, so that a run builds its register without reading the list's lines again.
//
// Columns are views: of the lines they were read from, which outlive them, or of the program's
// own data.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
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

// A column's texts packed into bytes: each text's length in base 128, low digits first, the high
// bit of each byte but the last set, then the text's bytes. Unpacked gives the texts back.
std::string packed(const std::vector<std::string_view>& texts);
std::vector<std::string_view> unpacked(std::span<const unsigned char> bytes);

// The columns of the built-in list as they were read at build time; nothing when the list was
// missing or refused, so that a run reads it and says why as it would.
std::optional<postalColumns> compiled();

}  // namespace rvane::us
