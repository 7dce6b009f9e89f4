/*
 * Hands tests the catalog that catalogyaml::Load returns or, after recording a test failure, an
 * empty one that outlives the call.
 */
#include "testkit/catalog.h"

#include <gtest/gtest.h>

#include "adapter/catalogyaml/load.h"

namespace rvane::testkit {

const catalog::Catalog& BuiltIn() {
  static const catalog::Catalog kNone;
  const auto& loaded = catalogyaml::Load();
  if (!loaded.ok()) {
    ADD_FAILURE() << "the built-in catalog does not load: " << loaded.error().Text();
    return kNone;
  }
  return loaded.value();
}

}  // namespace rvane::testkit
