#pragma once
// Reads the corruption catalog built into the program: decodes its YAML, turns each entry into
// a catalog entry, builds the catalog and turns any problem into one failure.

#include <string_view>

#include "domain/catalog/catalog.h"
#include "fault/result.h"

namespace rvane::catalogyaml {

// The built-in catalog, parsed on the first call and kept for the life of the program: every
// call gives the same result, and a failure, a defect of the build, stays. Callers report a
// failure unchanged.
const fault::Result<catalog::Catalog>& Load();

// A catalog document. Every failure is RUNTIME, since a broken catalog is a defect of the
// build: a document the YAML reader refuses wraps the reader's error as its cause; otherwise
// the message lists every problem, those of the conversion first in entry order, then the
// catalog's own, sorted.
fault::Result<catalog::Catalog> Parse(std::string_view data);

}  // namespace rvane::catalogyaml
