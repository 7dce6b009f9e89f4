#pragma once
// How the build-time generators write what they made: only when it differs from what the file
// already holds, so that an unchanged input rebuilds nothing that depends on the output.

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

namespace rvane::embed {

// Writes content to path unless the file already holds exactly it. Gives the exit status of the
// generator named tool: 0, or 1 after a line on standard error when the file cannot be written.
inline int WriteIfChanged(const std::string& path, const std::string& content, std::string_view tool) {
  if (std::ifstream old(path, std::ios::binary); old) {
    if (std::string(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()) == content) return 0;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  if (!out) {
    std::cerr << tool << ": cannot write " << path << "\n";
    return 1;
  }
  return 0;
}

}  // namespace rvane::embed
