#include "adapter/store/taken.h"

namespace rvane::store {

const fault::Sentinel ErrTaken("a file of the run is already there");
const fault::Sentinel ErrNoRoom("there is no room for the file");

}  // namespace rvane::store
