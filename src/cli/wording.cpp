#include "cli/wording.h"

namespace rvane::cli {

std::string uncheckedHeadline(std::int64_t count, bool detailHidden) {
  std::string out = count == 1 ? "1 declaration was not checked"
                               : std::to_string(count) + " declarations were not checked";
  if (detailHidden) out += ". Run without --quiet to see which.";
  return out;
}

std::string understood(std::int64_t entities, std::int64_t fields) {
  return std::to_string(entities) + (entities == 1 ? " entity and " : " entities and ") +
         std::to_string(fields) + (fields == 1 ? " field." : " fields.");
}

}  // namespace rvane::cli
