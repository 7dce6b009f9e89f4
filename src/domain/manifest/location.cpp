/*
 * Tells whether a location names nothing, reading the offset's presence from its flag.
 */
#include "domain/manifest/location.h"

namespace rvane::manifest {

bool Location::Empty() const {
  return Entity.empty() && Row == 0 && Field.empty() && Path.empty() && !HasByteOffset &&
         Related.empty();
}

}  // namespace rvane::manifest
