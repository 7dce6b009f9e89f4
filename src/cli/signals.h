#pragma once
// The watcher that lets a signal asking the process to end stop a long write cleanly: the
// work polls its stop check between units and, once a signal came, ends with the matching
// failure, after throwing its staged files away; the command ends with 128 + the signal's
// number, as a process the signal had ended would.

#include <memory>

#include "app/generate/halt.h"
#include "cli/exit.h"
#include "fault/result.h"

namespace rvane::cli {

// The signal watcher of one long write. From watchSignals to release, the interrupt (SIGINT),
// quit (SIGQUIT), hang-up (SIGHUP) and terminate (SIGTERM) signals are caught, and the first
// one is recorded. The handler stays in place until release, so that a second signal, such
// as a second Ctrl-C while the run tidies up, cannot end the process half way through the
// tidying; the command releases the watch when it ends. A signal that was ignored when the
// watch began (as nohup ignores SIGHUP, or a shell SIGINT and SIGQUIT for a job in the
// background) stays ignored. One watcher at a time; destroying it releases it. It is
// generation's stop check, which the corrupt run polls too, so it is handed to either as it is.
class Halt final : public generate::Halt {
 public:
  Halt(const Halt&) = delete;
  Halt& operator=(const Halt&) = delete;
  ~Halt() override;

  // No failure while no signal arrived. After SIGINT or SIGQUIT, which a user types at the
  // terminal, the INTERRUPTED failure; after SIGTERM or SIGHUP, sent by the system or because
  // the session went away, the TERMINATED one. A signal seen before release is still reported
  // after it.
  fault::Status Stopped() const override;

  // Ends the watch: every watched signal gets back the action it had before it. Idempotent.
  void release();

 private:
  friend std::unique_ptr<Halt> WatchSignals();
  Halt() = default;

  bool watching_ = true;
  int received_ = 0;  // the signal seen, kept at release
};

// Starts watching the four signals. Starting a second watch while one runs is a defect.
std::unique_ptr<Halt> WatchSignals();

// The exit status of a failure that a watcher's stop gave: 128 + the number of the signal
// that stopped the run. 0 for any other failure.
ExitCode StoppedStatus(const fault::Error& err);

}  // namespace rvane::cli
