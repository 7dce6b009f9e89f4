/*
 * Runs outside programs through the shell for the tests, with OutputLines splitting what a command
 * prints into lines and ScriptLines building on it through a temporary file that exists while the
 * script runs.
 */
#include "testkit/oracle.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace rvane::testkit {

std::vector<std::string> OutputLines(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::string> lines;
  if (!pipe) return lines;
  std::string line;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
    for (std::size_t i = 0; i < n; ++i) {
      if (buffer[i] == '\n') {
        lines.push_back(std::move(line));
        // A moved-from string holds an unspecified value, so line is emptied before the next text
        // is built in it.
        line.clear();
      } else {
        line += buffer[i];
      }
    }
  }
  // Output "a\nb" still gives b here, while "a\n" gives a alone, with no empty text after it.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

bool PythonImports(std::string_view modules) {
  const std::string command = std::string(kPython) + " -c 'import " + std::string(modules) + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

std::vector<std::string> ScriptLines(const std::string& script, const std::vector<std::string>& input,
                                     std::string_view tag) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("rvane_" + std::string(tag) + "_" + std::to_string(::getpid()) + ".txt");
  {
    // Leaving this scope closes the stream, which flushes the input before the script reads it.
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : input) out << line << '\n';
  }
  std::vector<std::string> lines = OutputLines(std::string(kPython) + " '" + script + "' '" + path.string() + "'");
  std::filesystem::remove(path);
  return lines;
}

}  // namespace rvane::testkit
