#pragma once
// The built-in catalog document as this build's reader read it when the program was built,
// written out as code by rvane_cataloggen, so that a run builds its catalog without reading the
// YAML again. The generator reads the document through Load, as a run would without it.

#include <optional>
#include <string>
#include <vector>

#include "domain/catalog/catalog.h"

namespace rvane::catalogyaml {

// What catalog::New is given: the header and every entry, in identifier order.
struct CompiledDocument {
  std::string Version{};
  std::string Status{};
  std::vector<catalog::Entry> Entries{};
};

// The document as it was read at build time; nothing when the reader refused it or it holds a
// value code cannot give back exactly, so that Load reads it and words the refusal as it would.
std::optional<CompiledDocument> Compiled();

}  // namespace rvane::catalogyaml
