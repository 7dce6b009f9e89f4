#pragma once
// Quoting of a value inside a flag message ("%q").
#include <string>
#include <string_view>

namespace rvane::cli {
std::string quote(std::string_view text);
}
