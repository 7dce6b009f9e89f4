#pragma once
// Which output forms and dialects a generate run writes. A form or dialect a flag names is read
// from its word here, and refused before anything is planned when this build does not write
// it, in words that say what to give instead; the recipe's own words are read by the recipe
// reader. Then the writers' own checks of the output settings are asked.

#include <optional>
#include <string>

#include "adapter/values/maker.h"
#include "domain/dataset/vocabulary.h"
#include "domain/recipe/recipe.h"
#include "fault/result.h"

namespace rvane::command::generate {

// The form --format names: none for the empty text, which writes CSV as a recipe that names no
// form does; the CONFIG refusal of a word outside dataset::Forms().
fault::Result<std::optional<dataset::Form>> FormGiven(const std::string& typed);

// Sets the dialect --dialect names in output, whose form is already the one written: none for
// the empty text. A word outside dataset::Dialects() is refused (CONFIG) when the form is sql;
// for another form, which reads no dialect, it is kept as output.DialectUnread, so that the run
// notes it as a setting the form does not read.
fault::Status DialectGiven(recipe::Output& output, const std::string& typed);

// Whether the recipe's sql form, after the command line's replacements, names its dialect, then
// the writers' own checks of the output settings (format::Fits). values is the maker the run
// draws with, which the writers' checks ask what each generator writes.
fault::Status UsableForm(const recipe::Recipe& recipe, const values::Maker& values);

}  // namespace rvane::command::generate
