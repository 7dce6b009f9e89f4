/*
 * Turns the words of --format and --dialect into output settings and refuses unusable ones with
 * advice on what to give. The form must be settled in the output before DialectGiven runs, because
 * an unknown dialect is judged by it, and UsableForm belongs after both.
 */
#include "command/generate/form.h"

#include <span>
#include <string_view>

#include "adapter/format/choose.h"
#include "shared/prose.h"

namespace rvane::command::generate {

namespace {

// What to give instead of a name a flag gave: the name it most likely misspells, or else any of
// them.
std::string instead(std::string_view flag, std::span<const std::string_view> known, const std::string& typed) {
  // For example, jsno gives "json in place of jsno", while xml, close to no known name, gives the
  // whole list.
  return shared::MeantOr(typed, known, "give " + std::string(flag) + " one of " + shared::Joined(known));
}

}  // namespace

fault::Result<std::optional<dataset::Form>> FormGiven(const std::string& typed) {
  // Returned before parsing, so that a flag not given is not refused as an unknown word.
  if (typed.empty()) return std::optional<dataset::Form>{};
  if (const std::optional<dataset::Form> form = dataset::ParseForm(typed)) return form;
  return fault::Error::New(fault::Kind::kConfig, "this build writes " + shared::Joined(dataset::Forms()) +
                                                    ", and the command line asks for " + shared::Shorten(typed))
      .DoInstead(instead("--format", dataset::Forms(), typed));
}

fault::Status DialectGiven(recipe::Output& output, const std::string& typed) {
  // Cleared even for the empty text, so calling this drops any dialect the recipe set. Afterwards
  // at most one of the two fields is filled, and a refusal leaves both empty.
  output.Dialect.reset();
  output.DialectUnread.clear();
  if (typed.empty()) return fault::Ok();
  output.Dialect = dataset::ParseDialect(typed);
  if (output.Dialect) return fault::Ok();
  // With csv, oracle is kept as unread and the call succeeds; with sql, the same word is refused.
  if (output.WrittenForm() != dataset::Form::kSQL) {
    output.DialectUnread = typed;
    return fault::Ok();
  }
  return fault::Error::New(fault::Kind::kConfig, "this build writes sql for " + shared::Joined(dataset::Dialects()) +
                                                    ", and the command line asks for " + shared::Shorten(typed))
      .DoInstead(instead("--dialect", dataset::Dialects(), typed));
}

fault::Status UsableForm(const recipe::Recipe& recipe, const values::Maker& values) {
  // Asked before the writers' checks, so a missing dialect is answered with the flag and the
  // recipe line that supply it.
  if (recipe.Output.WrittenForm() == dataset::Form::kSQL && !recipe.Output.Dialect) {
    return fault::Error::New(fault::Kind::kConfig,
                             "the sql form writes statements for one database, and neither the recipe nor the "
                             "command line says which")
        .DoInstead("add --dialect with one of " + shared::Joined(dataset::Dialects()) +
                   ", or a dialect: line under output in the recipe");
  }
  return format::Fits(recipe, values);
}

}  // namespace rvane::command::generate
