#include "cli/signals.h"

#include <signal.h>

#include <array>
#include <atomic>

#include "adapter/store/shield.h"
#include "fault/bug.h"
#include "fault/error.h"

namespace rvane::cli {

namespace {

// The handler may touch only what is safe in it: a lock-free atomic.
static_assert(std::atomic<int>::is_always_lock_free);

// The signals that ask a process to end and that a run can tidy up after.
constexpr std::array<int, 4> kWatched = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The first signal of the current watch, 0 while none came. Written only by the handler.
std::atomic<int> arrived{0};
// Whether a watch runs; only the command's own thread reads and writes it.
bool watching = false;
// The action each watched signal had before the watch, and whether the watch replaced it.
// Written while every signal is held back, before the handler is installed.
std::array<struct sigaction, kWatched.size()> before{};
std::array<bool, kWatched.size()> caught{};

// The marks that tell which signal stopped a run, through any wrapping of the failure.
const fault::Sentinel kStoppedByInterrupt("stopped by SIGINT");
const fault::Sentinel kStoppedByTerminate("stopped by SIGTERM");
const fault::Sentinel kStoppedByHangUp("stopped by SIGHUP");
const fault::Sentinel kStoppedByQuit("stopped by SIGQUIT");

struct stopping {
  int number;
  const fault::Sentinel* mark;
  fault::Kind kind;
};
constexpr std::array<stopping, kWatched.size()> kStops = {{
    {SIGINT, &kStoppedByInterrupt, fault::Kind::kInterrupted},
    {SIGTERM, &kStoppedByTerminate, fault::Kind::kTerminated},
    {SIGHUP, &kStoppedByHangUp, fault::Kind::kTerminated},
    {SIGQUIT, &kStoppedByQuit, fault::Kind::kInterrupted},
}};

// Only the first signal counts; the handler stays, so a later one changes nothing.
void onSignal(int number) {
  int none = 0;
  arrived.compare_exchange_strong(none, number, std::memory_order_release, std::memory_order_relaxed);
}

fault::Status stoppedBy(int number) {
  for (const stopping& s : kStops) {
    if (s.number != number) continue;
    if (s.kind == fault::Kind::kTerminated) {
      return fault::Error::New(fault::Kind::kTerminated,
                               "stopped by the system before the dataset was complete. No output file was left behind "
                               "and the temporary files this run made are gone")
          .Marked(*s.mark);
    }
    return fault::Error::New(fault::Kind::kInterrupted,
                             "stopped before the dataset was complete. No output file was left behind and the "
                             "temporary files this run made are gone")
        .Marked(*s.mark);
  }
  return fault::Ok();
}

}  // namespace

std::unique_ptr<Halt> WatchSignals() {
  if (watching) throw fault::Bug("a signal watch was started while another one runs");
  std::unique_ptr<Halt> watcher(new Halt());
  // Held back while the actions change, so that the handler never sees them half changed.
  const store::Shield shield;
  arrived.store(0, std::memory_order_relaxed);
  struct sigaction catching {};
  catching.sa_handler = onSignal;
  sigemptyset(&catching.sa_mask);
  for (int number : kWatched) sigaddset(&catching.sa_mask, number);
  catching.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kWatched.size(); ++i) {
    ::sigaction(kWatched[i], nullptr, &before[i]);
    caught[i] = before[i].sa_handler != SIG_IGN;
    if (caught[i]) ::sigaction(kWatched[i], &catching, nullptr);
  }
  watching = true;
  return watcher;
}

fault::Status Halt::Stopped() const {
  return stoppedBy(watching_ ? arrived.load(std::memory_order_acquire) : received_);
}

void Halt::release() {
  if (!watching_) return;
  const store::Shield shield;
  for (std::size_t i = 0; i < kWatched.size(); ++i) {
    if (caught[i]) ::sigaction(kWatched[i], &before[i], nullptr);
  }
  received_ = arrived.exchange(0, std::memory_order_acquire);
  watching_ = false;
  watching = false;
}

Halt::~Halt() { release(); }

ExitCode StoppedStatus(const fault::Error& err) {
  for (const stopping& s : kStops) {
    if (fault::Carries(err, *s.mark)) return 128 + s.number;
  }
  return 0;
}

}  // namespace rvane::cli
