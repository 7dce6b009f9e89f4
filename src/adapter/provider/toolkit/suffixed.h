#pragma once
// A seed draw keyed on a coordinate whose purpose is extended by the draw's own colon-led
// suffix (":pesel-year", ":transposed-digits"), with the joined purpose built in place so that
// a draw allocates nothing in the common case. Every identifier scheme and every mutator that
// draws goes through here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "domain/provider/request.h"
#include "domain/seed/source.h"

namespace rvane::toolkit {

// The coordinate with its purpose followed by suffix. The coordinate views the joined text
// held in this object, so it lives no longer than this object; a purpose too long for the room
// here spills into a string.
class Suffixed {
 public:
  Suffixed(const seed::Coordinate& at, std::string_view suffix);
  Suffixed(const Suffixed&) = delete;
  Suffixed& operator=(const Suffixed&) = delete;

  const seed::Coordinate& At() const { return at_; }

 private:
  static constexpr std::size_t room = 160;

  seed::Coordinate at_;
  std::string spill_;
  char room_[room];  // left unset: only the joined bytes are read
};

// IntN of source at the coordinate with its purpose followed by suffix.
std::int64_t Draw(const seed::Source& source, const seed::Coordinate& at, std::string_view suffix,
                  std::int64_t bound);

// IntN of a scheme's request: its source at its coordinate with the purpose followed by suffix.
std::int64_t Draw(const provider::Request& request, std::string_view suffix, std::int64_t bound);

}  // namespace rvane::toolkit
