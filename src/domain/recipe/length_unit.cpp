#include "domain/recipe/length_unit.h"

#include "fault/utf8.h"

namespace rvane::recipe {

std::int64_t LengthUnit::Count(std::string_view value) const {
  if (text_ == kBytes) return static_cast<std::int64_t>(value.size());
  return static_cast<std::int64_t>(fault::CountRunes(value));
}

}  // namespace rvane::recipe
