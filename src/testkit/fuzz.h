#pragma once
// What the libFuzzer targets and their oracles share: the verdict of an oracle on one input,
// stopping the run with what went wrong, which the fuzzer then reports with the input that did
// it, and a directory of the process's own for the files a reader is given. Fuzz targets and
// the tests that hold their oracles only.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace rvane::testkit {

// What an oracle made of one input: every check held (Check is empty), or the check that
// fired, named by the constant its oracle declares for it, with what it saw. An oracle that
// cannot build what it checks with (its own record, its own scratch files) fires kOwnMaking:
// a check that cannot run is a broken oracle, never a quiet pass.
struct Verdict {
  std::string_view Check;
  std::string What;

  bool Held() const { return Check.empty(); }
};

inline constexpr std::string_view kOwnMaking = "the oracle's own making";

inline Verdict Held() { return {}; }
inline Verdict Fired(std::string_view check, std::string what) { return {check, std::move(what)}; }

// Prints "target: what" and aborts.
[[noreturn]] inline void Broken(const char* target, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", target, what.c_str());
  std::abort();
}

// The verdict of a target's oracle, enforced: a fired check stops the run with its name.
inline int Enforce(const char* target, const Verdict& verdict) {
  if (!verdict.Held()) Broken(target, std::string(verdict.Check) + ": " + verdict.What);
  return 0;
}

// A fresh directory under the temporary one, removed with everything in it when the process
// ends normally. The tests' ScratchDir reports through GoogleTest, which no fuzz target links.
// Its name is the first of rvane-<target>-1, -2, ... that is free, not a random one: the paths
// a target hands its reader reach the fuzzer through the compared bytes it learns from, so a
// name drawn afresh on every run would steer two runs of one seed apart.
class FuzzDir {
 public:
  explicit FuzzDir(const char* target) {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int n = 1; dir_.empty(); ++n) {
      const std::filesystem::path candidate = base / (std::string("rvane-") + target + "-" + std::to_string(n));
      if (::mkdir(candidate.c_str(), 0700) == 0) {
        dir_ = candidate;
      } else if (errno != EEXIST || n == 10000) {
        Broken(target, "cannot make a scratch directory in " + base.string());
      }
    }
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
