#include "adapter/store/taken.h"

namespace rvane::store {

const fault::Sentinel ErrTaken("a file of the run is already there");

}  // namespace rvane::store
