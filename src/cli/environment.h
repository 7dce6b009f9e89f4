#pragma once
// What the process was given: its arguments, its two output streams and the few facts of its
// surroundings that decide how it prints. Nothing else is read at start.

#include <string>
#include <vector>

#include "adapter/json/write.h"

namespace rvane::cli {

struct Environment {
  std::vector<std::string> Args;  // without the program name
  json::Sink* Stdout = nullptr;   // the JSON layer's byte sinks, which every output writes through
  json::Sink* Stderr = nullptr;   // null when there is no standard error
  bool StderrIsTerminal = false;  // a character device; unknown counts as not
  bool NoColorRequested = false;  // NO_COLOR set to a non-empty value
};

// Builds the environment of this process. Also ignores SIGPIPE, so that writing to a closed
// standard output fails with EPIPE, which the command then takes as a reader that had enough
// (the run stops writing and ends with its own status) instead of being killed mid-way,
// and SIGXFSZ, so that a write past the file-size limit (ulimit -f) fails with EFBIG and the
// run ends as any failed write does, tidied up, rather than killed with its files left behind.
Environment FromProcess(int argc, char** argv);

}  // namespace rvane::cli
