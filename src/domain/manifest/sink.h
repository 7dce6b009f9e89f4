#pragma once
// Where the entries of a damage run go, one by one as the damaging writer orders them: the
// manifest JSON writer and every export take them through this one contract.

#include "domain/manifest/defect.h"
#include "fault/result.h"

namespace rvane::manifest {

// A sink keeps its first failure: from then on it writes nothing more and every Add returns
// that failure. How a sink finishes is its own (the JSON writer needs the run's envelope).
class Sink {
 public:
  virtual ~Sink() = default;
  // Takes the next entry; what of it is written is the sink's form.
  virtual fault::Status Add(const Defect& defect) = 0;
};

}  // namespace rvane::manifest
