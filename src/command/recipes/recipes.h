#pragma once
// What the commands that read a recipe share: reading the file, printing what the reader could
// not check, the line of an agreement the planner added, and the warning about output files
// already in the way.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/json/write.h"
#include "adapter/store/reader.h"
#include "app/generate/plan.h"
#include "cli/exit.h"
#include "cli/streams.h"
#include "adapter/store/reader.h"
#include "domain/recipe/problem.h"
#include "fault/result.h"

namespace rvane::command::recipes {

// The advice after a recipe that reads correctly and cannot be satisfied, which generate and
// validate give alike.
inline constexpr std::string_view kCannotBeSatisfied =
    "the recipe is valid and cannot be satisfied, so change what it asks for";

// The bytes of a recipe file, read through reader, at most one byte more than the recipe reader
// takes, so that a larger file reaches the reader too long and is refused there with its size
// problem. Failures to open, examine or read are plain errors carrying the system's reason; a
// directory's carries boundedfile::kErrDirectory, a device's boundedfile::kErrDevice.
fault::Result<std::string> ReadRecipe(const std::string& path, store::Reader& reader);

// The bytes of the recipe at path, or, when there are none, the status a command ends with
// once this has said why: the fixed report of a directory or a device (status 6), or the IO failure
// "cannot read <path>" around the system's reason.
struct RecipeBytes {
  std::optional<std::string> bytes;
  cli::ExitCode status = cli::kCodeOK;
};
RecipeBytes ReadRecipeOrSay(cli::Streams& out, const std::string& path, store::Reader& reader);

// The headline and one detail line per note the recipe reader could not check; nothing for
// none.
void WriteUnchecked(cli::Streams& out, const std::vector<recipe::Unchecked>& notes);

// "entities.a.count (line 5): the number of rows is below zero": a problem as validate and
// generate print it. A problem of the whole file is its text alone: the syntax problems say
// their line in the text.
std::string ProblemLine(const recipe::Problem& p);

// Each problem as its refusal block: problemLine, then its allowed and try lines. The one
// rendering validate, generate and generate's dry run print a recipe's problems with.
void WriteProblems(cli::Streams& out, const std::vector<recipe::Problem>& problems);

// A refusal of the planner as a problem of the recipe. A refusal about one key (its message the
// key path, wrapping the reason) stands at that key with its line; any other stands at no key,
// its whole text the problem.
recipe::Problem ProblemOf(const fault::Error& refusal, const std::map<std::string, std::int64_t, std::less<>>& lines);

// The refusal of the planner with the line of the key it is about, when it is about one, for a
// command that ends with it as its failure: its text is problemLine of problemOf, and its
// reason, allowed values and hint are the refusal's own.
fault::Error AtItsLine(const fault::Error& refusal, const std::map<std::string, std::int64_t, std::less<>>& lines);

// The line of the key, or of the nearest key that holds it (an entry of a list has none of its
// own); 0 when the recipe has none of them.
std::int64_t LineOf(std::string_view key, const std::map<std::string, std::int64_t, std::less<>>& lines);

// The member "warnings": each warning of the plan as the text report says it, with its key path
// ("where"), the line of that key when there is one ("line") and its text ("what"). validate's
// report and the plan of generate give it alike.
void WriteWarnings(json::Writer& doc, const std::vector<rvane::generate::Note>& notes,
                   const std::map<std::string, std::int64_t, std::less<>>& lines);

// "person: pesel follows birth and sex, though no rule says so".
std::string ImpliedLine(const rvane::generate::Implied& implied);

}  // namespace rvane::command::recipes
