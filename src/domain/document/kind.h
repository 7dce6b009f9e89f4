#pragma once
// The three documents this build reads, told apart by the names of their top-level members, so
// that a document given to a command that does not read it is named as what it is, with the
// command that does. Each reader asks with the names it read, on its failure path only.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rvane::document {

enum class Kind { kRecipe, kManifest, kRecord };

// The kind the names of a document's top-level members say it is: a manifest has "defects" and
// "run", a response record "rows" and "spec_version", a recipe "entities" and "version"; none
// when they say none of these, or more than one. Names are compared as written.
std::optional<Kind> KindOf(std::span<const std::string_view> names);

// "<subject> is an expectation manifest rather than a recipe. It says what a run damaged and
// what it expects of the application, so pass it to verify as the first path, before the
// response record": what the document is, what it says and which command reads it.
std::string Misplaced(std::string_view subject, Kind is, Kind wanted);
// The same where what was wanted is no document of these three, named as a message names it
// ("a CSV file of records").
std::string Misplaced(std::string_view subject, Kind is, std::string_view wanted);

}  // namespace rvane::document
