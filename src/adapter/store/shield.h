#pragma once
// A guard that holds back the signals a process can catch while a few steps that belong
// together run, so that no signal ends the process between them: a commit's renames, a
// discard's removals. What arrived meanwhile is delivered, and acted on, when the guard ends.

#include <signal.h>

namespace rvane::store {

// Blocks, for the life of the guard, every signal but those that report a fault of the
// process's own execution (a bad memory access, an illegal instruction and the like, which
// cannot wait) and the two no process can block. Guards nest: each gives back the mask it
// found. For the command's one thread.
class Shield {
 public:
  Shield();
  ~Shield();
  Shield(const Shield&) = delete;
  Shield& operator=(const Shield&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace rvane::store
