/*
 * Builds a four-byte stop set for the scans.
 */
#include "shared/stops.h"

namespace rvane::shared {

Stops Stops::Of(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
  Stops s;
  const unsigned char given[4] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) {
    // Both forms must agree: bytewise scans read table, sixteen-byte scans read bytes.
    s.table[given[i]] = 1;
    s.bytes[i] = given[i];
  }
  return s;
}

}  // namespace rvane::shared
