#include "cli/wording.h"

#include "fault/text.h"

namespace rvane::cli {

std::string uncheckedHeadline(std::int64_t count, bool detailHidden) {
  std::string out = count == 1 ? "1 declaration was not checked"
                               : fault::Decimal(count) + " declarations were not checked";
  if (detailHidden) out += ". Run without --quiet to see which.";
  return out;
}

std::string understood(std::int64_t entities, std::int64_t fields) {
  return fault::Decimal(entities) + (entities == 1 ? " entity and " : " entities and ") +
         fault::Decimal(fields) + (fields == 1 ? " field." : " fields.");
}

}  // namespace rvane::cli
