#pragma once
// The stop check generation polls between units of work, so that a run can end cleanly when
// the command line is told to stop; planning and the checks take the one that never stops.

#include "fault/result.h"

namespace rvane::generate {

// Stopped never waits: no failure means go on; a failure is returned as the run's failure,
// unchanged.
class Halt {
 public:
  virtual ~Halt() = default;
  virtual fault::Status Stopped() const = 0;
};

// The check whose Stopped always answers no failure: planning, the checks of the command line
// and the dry run use it.
const Halt& NeverStops();

}  // namespace rvane::generate
