#pragma once
// The marks of two failures of the output files that the command line recognises through any
// wrapping and advises how to get past: a file that is already there, and a write the disk or
// a limit on file size stopped.

#include "fault/error.h"

namespace rvane::store {

extern const fault::Sentinel kErrTaken;   // "a file of the run is already there"
extern const fault::Sentinel kErrNoRoom;  // "there is no room for the file"

}  // namespace rvane::store
