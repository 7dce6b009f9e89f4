#pragma once
// The watcher that lets an interrupt or a terminate signal stop a long write cleanly: the work
// polls its stop check between units and, once a signal came, ends with the matching failure.

#include <memory>

#include "app/generate/halt.h"
#include "fault/result.h"

namespace rvane::cli {

// The stop check a long write polls between its units: generation's own, so that the watcher
// can be handed to the work as it is. The one that never stops serves planning, the survey of a
// source file and schema inference.
using generate::Halt;
using generate::NeverStops;

// The signal watcher of one long write. From watchSignals to release, the first interrupt
// (SIGINT) or terminate signal (SIGTERM) is recorded, and both signals go back at once to the
// action they had before the watch, so that a second one takes the system's default action
// and ends the process. One watcher at a time; destroying it releases it.
class halt final : public Halt {
 public:
  halt(const halt&) = delete;
  halt& operator=(const halt&) = delete;
  ~halt() override;

  // No failure while no signal arrived; after SIGTERM the TERMINATED failure, after SIGINT
  // the INTERRUPTED one. A signal seen before release is still reported after it.
  fault::Status Stopped() const override;

  // Ends the watch: both signals get back the actions they had before it. Idempotent.
  void release();

 private:
  friend std::unique_ptr<halt> watchSignals();
  halt() = default;

  bool watching_ = true;
  int received_ = 0;  // the signal seen, kept at release
};

// Starts watching SIGINT and SIGTERM. Starting a second watch while one runs is a defect.
std::unique_ptr<halt> watchSignals();

}  // namespace rvane::cli
