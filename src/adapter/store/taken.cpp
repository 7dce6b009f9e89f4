/*
 * Defines both failure marks; the header's extern declarations give these consts external linkage.
 */
#include "adapter/store/taken.h"

namespace rvane::store {

const fault::Sentinel kErrTaken("a file of the run is already there");
const fault::Sentinel kErrNoRoom("there is no room for the file");

}  // namespace rvane::store
