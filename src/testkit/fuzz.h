#pragma once
// What the libFuzzer targets and their oracles share: the verdict of an oracle on one input,
// stopping the run with what went wrong, which the fuzzer then reports with the input that did
// it. Fuzz targets and the tests that hold their oracles only.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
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

}  // namespace rvane::testkit
