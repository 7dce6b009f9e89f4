/*
 * Hands all callers one shared, stateless stop check.
 */
#include "app/generate/halt.h"

namespace rvane::generate {

namespace {

class neverStops final : public Halt {
 public:
  fault::Status Stopped() const override { return fault::Ok(); }
};

}  // namespace

const Halt& NeverStops() {
  // Static, so the returned reference outlives the call.
  static const neverStops kNever;
  return kNever;
}

}  // namespace rvane::generate
