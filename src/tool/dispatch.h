#pragma once
// Start-up and dispatch: the tool's own flags, the command named looked up in the command
// table, its flags parsed wherever they stand, and the refusals of the command line itself.

#include <functional>

#include "cli/environment.h"
#include "cli/exit.h"

namespace rvane::cli {

// The colour decision: standard error is a terminal, NO_COLOR is not set, and the last
// --no-color among the arguments (up to "--") does not turn it off.
bool decideColor(const Environment& environment);

// The parts of start-up, exposed for tests.
exitCode dispatch(Environment& environment);
// Runs work under the crash guard: anything thrown becomes the crash report and status 1.
exitCode guard(const Environment& environment, const std::function<exitCode()>& work);

}  // namespace rvane::cli
