#pragma once
// The corruption catalog built into the program, loaded once for every test that needs it.

#include "domain/catalog/catalog.h"

namespace rvane::testkit {

// The built-in catalog. One that does not load fails the test that first asked for it, and
// is then an empty catalog.
const catalog::Catalog& BuiltIn();

}  // namespace rvane::testkit
