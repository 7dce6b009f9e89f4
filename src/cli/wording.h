#pragma once
// Wording shared by several commands.

#include <cstdint>
#include <string>

namespace rvane::cli {

// "1 declaration was not checked" / "N declarations were not checked", and, when --quiet hides
// the detail lines, a pointer to how to see them.
std::string uncheckedHeadline(std::int64_t count, bool detailHidden);

// "2 entities and 1 field." and the like.
std::string understood(std::int64_t entities, std::int64_t fields);

}  // namespace rvane::cli
