#pragma once
// Start-up and dispatch: the top-level flags, the verb table, each command's flags parsed
// wherever they stand, and the refusals of the command line itself.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/environment.h"
#include "cli/exit.h"
#include "cli/flags.h"
#include "cli/streams.h"

namespace rvane::cli {

// The switches every command accepts.
struct crossCutting {
  bool json = false;
  bool quiet = false;
  bool verbose = false;
};

// What a command's body receives once its flags are parsed.
struct parsed {
  const FlagSet& set;              // its own flags, read with On and ValueOf
  std::vector<std::string> rest;   // positional arguments, in order
  crossCutting flags;              // merged: given before or after the command
};

// One entry of the verb table.
struct verb {
  std::string name;
  // Declares the command's own flags.
  std::function<void(FlagSet&)> declare;
  // The body.
  std::function<exitCode(streams&, const parsed&)> body;
  // The advice for a bad flag, when the command words its own; null for the common wording.
  std::function<std::string(const FlagSet&, const std::vector<std::string>&)> insteadOf;
  // Whether --json gives the command's output as JSON; for the others it is a warning.
  bool json = false;
};

// The commands in help order: generate, verify, corrupt, validate, quick, help.
const std::vector<verb>& verbs();
// The command names sorted in byte order.
std::vector<std::string> commandNames();

// The colour decision: standard error is a terminal, NO_COLOR is not set, and the last
// --no-color among the arguments (up to "--") does not turn it off.
bool decideColor(const Environment& environment);

// The parts of start-up, exposed for tests.
exitCode dispatch(Environment& environment);
// Runs work under the crash guard: anything thrown becomes the crash report and status 1.
exitCode guard(const Environment& environment, const std::function<exitCode()>& work);

}  // namespace rvane::cli
