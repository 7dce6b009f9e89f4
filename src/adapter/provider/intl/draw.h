#pragma once
// One seed draw of a scheme at the request's coordinate with its purpose extended by the
// draw's own colon-led suffix, built on the stack so that a draw allocates nothing.

#include <cstdint>
#include <string>
#include <string_view>

#include "domain/provider/request.h"
#include "domain/seed/source.h"

namespace rvane::intl {

// The request's coordinate with purpose + suffix, held in this object: the coordinate views
// the text here, so it lives no longer than this object.
class Suffixed {
 public:
  Suffixed(const seed::Coordinate& at, std::string_view suffix);
  Suffixed(const Suffixed&) = delete;
  Suffixed& operator=(const Suffixed&) = delete;

  const seed::Coordinate& At() const { return at_; }

 private:
  seed::Coordinate at_;
  std::string spill_;  // only for a purpose longer than room_
  char room_[128];
};

// IntN of the request's source at its coordinate with the purpose followed by suffix.
std::int64_t Draw(const provider::Request& request, std::string_view suffix, std::int64_t bound);

}  // namespace rvane::intl
