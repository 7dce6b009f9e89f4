#pragma once
// Classifying one column of a source file: the numbering scheme its sampled values prove, if
// any, and the name part its header names. Only From of schema.h calls these; the tests reach
// them here to hold each rule on its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/infer/schema.h"
#include "domain/dataset/table.h"
#include "domain/provider/scheme.h"
#include "domain/recipe/length_unit.h"

namespace rvane::infer {

// The schemes that can classify a column: those bringing identifier.check-digit, sorted by ID
// in byte order.
std::vector<const provider::Scheme*> Classifiers(
    const std::vector<const provider::Scheme*>& schemes);

// The classification for one column: by the schemes (already narrowed by Classifiers) that accept
// every sampled value, and, when none was chosen, by the name part its header names.
Classification Classify(std::string_view header, const dataset::Sample& sample,
                 const std::vector<const provider::Scheme*>& classifiers);

// The sampled values counted ("60 values"), or "the first" so many of the whole column's
// when the sample stopped short of it ("the first 1000 of 5231 values").
std::string AmountOf(const dataset::Sample& sample);

// The header lower-cased, brought to NFC, and stripped of white space and of "_-.,/":
// First_Name, first name and FIRST-NAME all fold to firstname.
std::string Fold(std::string_view header);

// The name part a header names (imię, last_name, Nachname, full name ...); none for any other
// header.
std::optional<recipe::NamePart> NamedBy(std::string_view header);

}  // namespace rvane::infer
