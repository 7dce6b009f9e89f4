#include "adapter/store/shield.h"

#include <pthread.h>

#include <initializer_list>

namespace rvane::store {

Shield::Shield() {
  sigset_t held;
  sigfillset(&held);
  // A fault of the process itself is raised by the instruction that made it; blocked, the
  // kernel would end the process anyway, without the handler a test or a debugger installed.
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&held, fault);
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

Shield::~Shield() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace rvane::store
