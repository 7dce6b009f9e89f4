#pragma once
// A read-only file built into the program: its path below the embedded folder and its bytes.

#include <string_view>

namespace rvane::embed {

struct File {
  std::string_view path;   // relative, forward slashes, such as "wordlists/en-US/cities.txt"
  std::string_view bytes;  // the whole content; may hold any byte, NUL included
};

}  // namespace rvane::embed
