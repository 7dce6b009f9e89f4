/*
 * Joins the request's purpose and the draw's suffix in a 128-byte member buffer, or in a heap
 * string when they do not fit, and draws at the joined coordinate.
 */
#include "adapter/provider/intl/draw.h"

#include <cstring>

namespace rvane::intl {

Suffixed::Suffixed(const seed::Coordinate& at, std::string_view suffix) : at_(at) {
  const std::size_t size = at.Purpose.size() + suffix.size();
  if (size <= sizeof room_) {
    if (!at.Purpose.empty()) std::memcpy(room_, at.Purpose.data(), at.Purpose.size());
    std::memcpy(room_ + at.Purpose.size(), suffix.data(), suffix.size());
    at_.Purpose = std::string_view(room_, size);
  } else {
    spill_.reserve(size);
    spill_.append(at.Purpose).append(suffix);
    at_.Purpose = spill_;
  }
}

std::int64_t Draw(const provider::Request& request, std::string_view suffix, std::int64_t bound) {
  // Named, so that the joined text outlives the IntN call that views it.
  const Suffixed at(request.At, suffix);
  return request.Source.IntN(at.At(), bound);
}

}  // namespace rvane::intl
