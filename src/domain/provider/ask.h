#pragma once
// What a scheme is asked to generate from: the run's seed source, the coordinate of the value
// and what the other fields of the row already agree on.

#include "domain/provider/agreement.h"
#include "domain/seed/draws.h"

namespace rvane::provider {

// The coordinate views texts the caller holds (see seed::Coordinate): a request lives for the
// Generate call it is made for and is not kept.
struct Ask {
  seed::Draws Draws;
  seed::Coordinate At;  // the entity, row, field and purpose of the value
  Agreement Agrees;
};

}  // namespace rvane::provider
