#pragma once
// Start-up and dispatch: the tool's own flags, the command named looked up in the command
// table, its flags parsed wherever they stand, and the refusals of the command line itself.

#include <functional>

#include "cli/environment.h"
#include "cli/exit.h"

namespace rvane::tool {

// The colour decision: standard error is a terminal, NO_COLOR is not set, and the last
// --no-color among the arguments (up to "--") does not turn it off.
bool DecideColor(const cli::Environment& environment);

// The parts of start-up, exposed for tests.
cli::ExitCode Dispatch(cli::Environment& environment);
// Runs one command under the crash guard and gives the exit status.
int Run(cli::Environment& environment);
// Runs work under the crash guard: anything thrown becomes the crash report and status 1.
cli::ExitCode Guard(const cli::Environment& environment, const std::function<cli::ExitCode()>& work);

}  // namespace rvane::tool
