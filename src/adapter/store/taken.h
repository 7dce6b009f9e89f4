#pragma once
// The mark of a refusal to replace a file that is already there. The command line recognises it
// through any wrapping and advises how to get past it.

#include "fault/error.h"

namespace rvane::store {

extern const fault::Sentinel ErrTaken;  // "a file of the run is already there"

}  // namespace rvane::store
