/*
 * Draws at a coordinate whose purpose is extended by a suffix: the constructor joins the two texts
 * in room_, or in spill_ when they do not fit, and points the copied coordinate's purpose at the
 * result.
 */
#include "adapter/provider/toolkit/suffixed.h"

#include <algorithm>

namespace rvane::toolkit {

Suffixed::Suffixed(const seed::Coordinate& at, std::string_view suffix) : at_(at) {
  const std::size_t size = at.Purpose.size() + suffix.size();
  if (size <= room) {
    // std::copy, not memcpy: an empty view may hold a null pointer.
    char* end = std::copy(at.Purpose.begin(), at.Purpose.end(), room_);
    std::copy(suffix.begin(), suffix.end(), end);
    at_.Purpose = std::string_view(room_, size);
  } else {
    spill_.reserve(size);
    spill_.append(at.Purpose).append(suffix);
    at_.Purpose = spill_;
  }
}

std::int64_t Draw(const seed::Source& source, const seed::Coordinate& at, std::string_view suffix,
                  std::int64_t bound) {
  // Kept as a named local because the coordinate's purpose views storage inside it, which must
  // last through IntN.
  const Suffixed joined(at, suffix);
  return source.IntN(joined.At(), bound);
}

std::int64_t Draw(const provider::Request& request, std::string_view suffix, std::int64_t bound) {
  return Draw(request.Source, request.At, suffix, bound);
}

}  // namespace rvane::toolkit
