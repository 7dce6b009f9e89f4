#pragma once
// Where the command line's text goes: the byte sinks of the JSON layer, which every output of
// the tool already writes through. A process stream is written with write(2), so that a closed
// pipe is an error (EPIPE) the caller sees, not a signal that kills the process; start-up ignores
// SIGPIPE for that reason.

#include "adapter/json/write.h"

namespace rvane::cli {

using Writer = json::Sink;
using FdWriter = json::FdSink;
using StringWriter = json::StringSink;

}  // namespace rvane::cli
