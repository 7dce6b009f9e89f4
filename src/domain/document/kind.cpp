/*
 * Tells a document's kind from its top-level names and words the message for one given in the
 * wrong place. KindOf needs two names for each kind and answers only when a single kind fits;
 * Misplaced then joins what the document is, what was wanted and where it should go.
 */
#include "domain/document/kind.h"

#include <algorithm>

namespace rvane::document {

namespace {

bool has(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A new kind needs a case here and in readBy; without one the empty text ends up in the message.
std::string_view named(Kind kind) {
  switch (kind) {
    case Kind::kRecipe: return "a recipe";
    case Kind::kManifest: return "an expectation manifest";
    case Kind::kRecord: return "an application response record";
  }
  return {};
}

std::string_view readBy(Kind kind) {
  switch (kind) {
    case Kind::kRecipe:
      return "It says what a dataset is to hold, so check it with validate, or give it to generate";
    case Kind::kManifest:
      return "It says what a run damaged and what it expects of the application, so pass it to verify as the "
             "first path, before the response record";
    case Kind::kRecord:
      return "It says what an application did with the rows it was given, so pass it to verify as the second "
             "path, after the manifest";
  }
  return {};
}

}  // namespace

std::optional<Kind> KindOf(std::span<const std::string_view> names) {
  const bool manifest = has(names, "defects") && has(names, "run");
  const bool record = has(names, "rows") && has(names, "spec_version");
  const bool recipe = has(names, "entities") && has(names, "version");
  // The flags add up as integers: names with "defects", "run", "rows" and "spec_version" give 2
  // and so no kind, as does 0. Past this line exactly one flag is set, so the last return needs no
  // test.
  if (manifest + record + recipe != 1) return std::nullopt;
  if (manifest) return Kind::kManifest;
  if (record) return Kind::kRecord;
  return Kind::kRecipe;
}

std::string Misplaced(std::string_view subject, Kind is, Kind wanted) { return Misplaced(subject, is, named(wanted)); }

// The advice follows from what the document is, not from what was wanted.
std::string Misplaced(std::string_view subject, Kind is, std::string_view wanted) {
  return std::string(subject) + " is " + std::string(named(is)) + " rather than " + std::string(wanted) + ". " +
         std::string(readBy(is));
}

}  // namespace rvane::document
