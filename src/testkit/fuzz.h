#pragma once
// What the libFuzzer targets share: stopping the run with what went wrong, which the fuzzer
// then reports with the input that did it, and a directory of the process's own for the files
// a reader is given. Fuzz targets only.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace rvane::testkit {

// Prints "target: what" and aborts.
[[noreturn]] inline void Broken(const char* target, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", target, what.c_str());
  std::abort();
}

// A fresh directory under the temporary one, removed with everything in it when the process
// ends normally. The tests' ScratchDir reports through GoogleTest, which no fuzz target links.
class FuzzDir {
 public:
  explicit FuzzDir(const char* target) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string("rvane-") + target + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) Broken(target, "cannot make a scratch directory");
    dir_ = pattern;
  }
  ~FuzzDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  FuzzDir(const FuzzDir&) = delete;
  FuzzDir& operator=(const FuzzDir&) = delete;

  // The path of name inside the directory.
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

}  // namespace rvane::testkit
