#pragma once
// Which output forms and dialects a generate run writes. The recipe's, after the command
// line's replacements, is refused before anything is planned when this build does not write
// it, in words that say whether the name came from the recipe or from a flag and what to write
// instead; then the writers' own checks of the output settings are asked.

#include <vector>

#include "adapter/values/maker.h"
#include "domain/recipe/recipe.h"
#include "fault/result.h"
#include "run/generate/note.h"

namespace rvane::run::generate {

// Whether the recipe's output form and dialect are ones this build writes, then the writers'
// own checks of the output settings (format::Fits). A setting among overrides came from the
// command line, and its refusal names the flag that gave it. values is the maker the run draws
// with, which the writers' checks ask what each generator writes.
fault::Status UsableForm(const recipe::Recipe& recipe, const std::vector<Override>& overrides,
                         const values::Maker& values);

}  // namespace rvane::run::generate
