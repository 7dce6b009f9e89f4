#pragma once
// What a generate run records about itself: the settings the command line decided, the recipe
// settings it replaced, and the run note written beside the data as run-note.json. The three
// lists of the note (tables, not done, overrides) also make the command line's JSON plan.

#include <optional>
#include <string>
#include <vector>

#include "adapter/json/write.h"
#include "adapter/manifestexport/export.h"
#include "app/generate/plan.h"
#include "domain/recipe/recipe.h"
#include "fault/result.h"

namespace rvane::command::generate {

// A recipe setting replaced by a flag.
struct Override {
  std::string Setting{};     // "setting": the key path, such as "seed" or "output.dir"
  std::string FromRecipe{};  // "from_recipe": empty when the recipe did not set it
  std::string FromFlag{};    // "from_flag"

  friend bool operator==(const Override&, const Override&) = default;
};

// What the command line decides for a write.
struct Settings {
  std::string Into = ".";  // the output directory
  bool Replace = false;    // existing files of the same names are replaced
  std::optional<manifestexport::Form> Manifest{};  // the extra manifest form, or none
  std::vector<Override> Overrides{};  // in the order they were applied
  // Files the run reads (its recipe) that must never become one of its outputs, whatever
  // name reaches them.
  std::vector<std::string> Reads{};

  // A manifest form was asked for and the recipe orders no damage, so there is nothing to
  // export.
  bool FormUnused(const recipe::Recipe& recipe) const;
};

// The settings of a write of the recipe: into its output.dir, or the working directory when it
// names none; every other setting as Settings has it.
Settings SettingsFor(const recipe::Recipe& recipe);

// Points the recipe's output at dir and gives the override that records it.
Override MoveDir(recipe::Recipe& recipe, std::string dir);

// The recipe settings a command line replaces, each set only when its flag was given, even
// with an empty value.
struct Replacements {
  std::optional<std::string> Seed{};
  std::optional<std::string> Dir{};
  std::optional<std::string> Format{};
  std::optional<std::string> Dialect{};
};

// Replaces the recipe settings given (seed, output.dir, output.format, output.dialect, in that
// order) and records each replacement as given. A form or dialect is read from its word as
// FormGiven and DialectGiven read it, and refused as they refuse it.
fault::Result<std::vector<Override>> Replace(recipe::Recipe& recipe, const Replacements& given);

// Whether a problem the recipe reader found lies in a setting given replaces. Such a setting is
// checked as it is given (Replace), so the recipe's own value, which the run never uses,
// refuses nothing. A recipe whose sql form names no dialect is completed by a given dialect,
// and a recipe's form is replaced by a given form.
bool Replaced(const recipe::Problem& problem, const recipe::Recipe& read, const Replacements& given);

// One planned table as the note shows it.
struct NoteTable {
  std::string Entity{};
  std::int64_t Rows = 0;
  std::vector<std::string> Columns{};
  std::string Parent{};  // left out of the JSON when empty

  friend bool operator==(const NoteTable&, const NoteTable&) = default;
};

// Something the run will not do as asked: a key path and a sentence.
struct NoteEntry {
  std::string Where{};
  std::string What{};

  friend bool operator==(const NoteEntry&, const NoteEntry&) = default;
};

std::vector<NoteTable> Tables(const rvane::generate::Plan& plan);
// The plan's notes as they stand, then each unchecked item of the recipe with its what, " - "
// and its reason.
std::vector<NoteEntry> NotDone(const rvane::generate::Plan& plan, const std::vector<recipe::Unchecked>& unchecked);

// The three lists written as JSON arrays (empty ones as []), each after its member name.
void WriteTables(json::Writer& out, const std::vector<NoteTable>& tables);
void WriteNotDone(json::Writer& out, const std::vector<NoteEntry>& entries);
void WriteOverrides(json::Writer& out, const std::vector<Override>& overrides);

struct RunNote {
  std::string Tool{};
  std::string Catalog{};
  std::string Manifest{};
  std::string RecipeVersion{};
  std::string Seed{};
  std::string Locale{};
  std::string Tag{};  // left out when empty
  std::vector<NoteTable> Tables{};
  std::vector<NoteEntry> NotDone{};
  std::vector<Override> Overrides{};
  std::string SyntheticData{};
};

// The sentence every run note carries about what its values are.
extern const std::string_view kSyntheticSentence;

// The note of a run of the recipe (after overrides) with that plan and those overrides.
RunNote NoteOf(const recipe::Recipe& recipe, const rvane::generate::Plan& plan, const std::vector<Override>& overrides);

// The note as run-note.json holds it: indented by two spaces, members in order, one closing
// line feed. A failure is the RUNTIME "cannot write the run note".
fault::Result<std::string> Encode(const RunNote& note);

// The notes a run adds for output settings the chosen form does not read, in a fixed order.
std::vector<rvane::generate::Note> UnreadSettings(const recipe::Recipe& recipe);

}  // namespace rvane::command::generate
