#include "cli/signals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>

#include "fault/defect.h"
#include "fault/error.h"

namespace rvane::cli {

namespace {

// The handler may touch only what is safe in it: a lock-free atomic, sigaction and errno.
static_assert(std::atomic<int>::is_always_lock_free);

// The first signal of the current watch, 0 while none came. Written only by the handler,
// which runs at most once per watch.
std::atomic<int> arrived{0};
// Whether a watch runs; only the command's own thread reads and writes it.
bool watching = false;
// The actions the two signals had before the watch. Written while both signals are blocked,
// before the handler is installed; read by the handler and by release.
struct sigaction beforeInterrupt {};
struct sigaction beforeTerminate {};

void onSignal(int number) {
  const int saved = errno;
  int none = 0;
  arrived.compare_exchange_strong(none, number, std::memory_order_release, std::memory_order_relaxed);
  // The watch is over for both signals: the next one takes the action it had before.
  ::sigaction(SIGINT, &beforeInterrupt, nullptr);
  ::sigaction(SIGTERM, &beforeTerminate, nullptr);
  errno = saved;
}

// Both signals held back for the life of the guard, so that the handler never sees the two
// actions half changed.
class blocked {
 public:
  blocked() {
    sigset_t both;
    sigemptyset(&both);
    sigaddset(&both, SIGINT);
    sigaddset(&both, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &both, &previous_);
  }
  ~blocked() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  blocked(const blocked&) = delete;
  blocked& operator=(const blocked&) = delete;

 private:
  sigset_t previous_;
};

fault::Status stoppedBy(int number) {
  if (number == 0) return fault::Ok();
  if (number == SIGTERM) {
    return fault::Error::New(fault::Kind::Terminated,
                             "stopped by the system before the dataset was complete. No output file was left behind "
                             "and the temporary files this run made are gone");
  }
  return fault::Error::New(fault::Kind::Interrupted,
                           "stopped before the dataset was complete. No output file was left behind and the "
                           "temporary files this run made are gone");
}

}  // namespace

std::unique_ptr<halt> watchSignals() {
  if (watching) throw fault::Defect("a signal watch was started while another one runs");
  std::unique_ptr<halt> watcher(new halt());
  const blocked guard;
  arrived.store(0, std::memory_order_relaxed);
  ::sigaction(SIGINT, nullptr, &beforeInterrupt);
  ::sigaction(SIGTERM, nullptr, &beforeTerminate);
  struct sigaction catching {};
  catching.sa_handler = onSignal;
  sigemptyset(&catching.sa_mask);
  // While the handler runs the other signal waits, and then meets the restored action.
  sigaddset(&catching.sa_mask, SIGINT);
  sigaddset(&catching.sa_mask, SIGTERM);
  catching.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &catching, nullptr);
  ::sigaction(SIGTERM, &catching, nullptr);
  watching = true;
  return watcher;
}

fault::Status halt::Stopped() const {
  return stoppedBy(watching_ ? arrived.load(std::memory_order_acquire) : received_);
}

void halt::release() {
  if (!watching_) return;
  const blocked guard;
  ::sigaction(SIGINT, &beforeInterrupt, nullptr);
  ::sigaction(SIGTERM, &beforeTerminate, nullptr);
  received_ = arrived.exchange(0, std::memory_order_acquire);
  watching_ = false;
  watching = false;
}

halt::~halt() { release(); }

}  // namespace rvane::cli
