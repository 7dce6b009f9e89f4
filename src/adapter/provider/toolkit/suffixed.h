#pragma once
// A seed draw keyed on a coordinate whose purpose is extended by the draw's own colon-led
// suffix (":pesel-year", ":transposed-digits"). The seed source frames the purpose and the
// suffix as one text, so a draw joins, copies and allocates nothing. Every identifier scheme
// and every mutator that draws goes through here.

#include <cstdint>
#include <string_view>

#include "domain/provider/ask.h"
#include "domain/seed/draws.h"

namespace rvane::toolkit {

// IntN of draws at the coordinate with its purpose followed by suffix.
inline std::int64_t Draw(const seed::Draws& draws, const seed::Coordinate& at, std::string_view suffix,
                         std::int64_t bound) {
  return draws.IntN(at, suffix, bound);
}

// IntN of a scheme's ask: its draws at its coordinate with the purpose followed by suffix.
inline std::int64_t Draw(const provider::Ask& ask, std::string_view suffix, std::int64_t bound) {
  return ask.Draws.IntN(ask.At, suffix, bound);
}

}  // namespace rvane::toolkit
