#pragma once
// Lexical path arithmetic for the output directory and the companions of each file: joining,
// cleaning and taking paths apart by their slashes, without looking at the disk. Internal.

#include <string>
#include <string_view>

namespace rvane::store::paths {

// The shortest path naming the same file by lexical rules alone: repeated slashes become one,
// "." elements go, an element followed by ".." goes with it, ".." right after the root goes,
// trailing slashes go; the empty path becomes ".".
std::string Clean(std::string_view path);

// dir and name joined with one slash and cleaned; an empty dir leaves name alone (cleaned).
std::string Join(std::string_view dir, std::string_view name);

// The last element of path, trailing slashes ignored; "." for the empty path, "/" for the root.
std::string Base(std::string_view path);

// All of path but its last element, cleaned; "." when path has no slash.
std::string Dir(std::string_view path);

}  // namespace rvane::store::paths
