#pragma once
// The text a child row uses to name its parent row: the parent's key parts joined by "-". The
// row producer keeps these texts distinct for every parent table, and the writers form the same
// text, so one function makes it for both.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rvane::generate {

// Appends one key part to the joined text begun at offset start of out: a "-" goes before the
// part only when the text since start is not empty. So A and 7 give A-7, an empty first part
// and 7 give 7, and A and an empty second part give A-.
inline void JoinKeyPart(std::string& out, std::size_t start, std::string_view part) {
  if (out.size() != start) out += '-';
  out += part;
}

// Appends the joined text of the values at the positions at, in that order; a position that
// is not below values.size() (npos for a key field with no column) adds nothing.
inline void JoinedKey(std::string& out, const std::vector<std::size_t>& at,
                      const std::vector<std::string>& values) {
  const std::size_t start = out.size();
  for (const std::size_t column : at) {
    if (column < values.size()) JoinKeyPart(out, start, values[column]);
  }
}

// The joined text of the parts, in order.
inline std::string JoinedKey(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) JoinKeyPart(out, 0, part);
  return out;
}

}  // namespace rvane::generate
