/*
 * Decides whether the output form and dialect of a recipe, with overrides already applied, can be
 * written. The name checks come first and build their own refusals, whose wording depends on
 * whether an override touched the setting. What passes them goes to format::Fits, whose answer is
 * returned unchanged.
 */
#include "run/generate/form.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "adapter/format/choose.h"
#include "adapter/values/maker.h"
#include "domain/dataset/vocabulary.h"
#include "shared/prose.h"

namespace rvane::run::generate {

namespace {

// An exact, case-sensitive match: "CSV" is not "csv".
bool holds(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

fault::Status UsableForm(const recipe::Recipe& recipe, const std::vector<Override>& overrides,
                         const values::Maker& values) {
  // Looks at the setting's name alone. The refused value itself is read from the recipe, which
  // already holds the replacement.
  auto fromFlag = [&](std::string_view setting) {
    for (const Override& o : overrides) {
      if (o.Setting == setting) return true;
    }
    return false;
  };
  auto origin = [&](std::string_view setting) {
    return std::string(fromFlag(setting) ? "the command line asks for " : "the recipe asks for ");
  };
  // What to write instead, where the refused name came from: the name it most likely misspells,
  // or else any of them.
  auto instead = [&](std::string_view setting, std::string_view flag, std::string_view key,
                     std::span<const std::string_view> known, const std::string& typed) {
    const std::string names = shared::Joined(known);
    // A close misspelling gets the same advice from either place, as "postgres" gives "postgresql
    // in place of postgres". The longer text is the fallback when no known name is near, and only
    // there does it matter that a flag's user is pointed to the flag and a recipe's author to the
    // key.
    if (fromFlag(setting)) return shared::MeantOr(typed, known, "give " + std::string(flag) + " one of " + names);
    return shared::MeantOr(typed, known,
                           "write one of " + names + " as " + std::string(key) + " under output in the recipe, or give " +
                               std::string(flag));
  };
  const std::string& form = recipe.Output.Format;
  if (form == "sql") {
    const std::string& dialect = recipe.Output.Dialect;
    // An empty dialect is caught before the lookup below, which would otherwise refuse it as an
    // unknown name and quote nothing.
    if (dialect.empty()) {
      return fault::Error::New(fault::Kind::kConfig,
                               "the sql form writes statements for one database, and neither the recipe nor the "
                               "command line says which")
          .DoInstead("add --dialect with one of " + shared::Joined(dataset::Dialects()) +
                     ", or a dialect: line under output in the recipe");
    }
    // The dialect is looked at only under sql; with another form a stray dialect passes this
    // function's own checks.
    if (!holds(dataset::Dialects(), dialect)) {
      return fault::Error::New(fault::Kind::kConfig, "this build writes sql for " + shared::Joined(dataset::Dialects()) +
                                                        ", and " + origin("output.dialect") +
                                                        shared::Shorten(dialect))
          .DoInstead(instead("output.dialect", "--dialect", "dialect", dataset::Dialects(), dialect));
    }
  } else if (!form.empty() && !holds(dataset::Forms(), form)) {
    // An empty form does not come here: it counts as not chosen and goes on to the writers'
    // checks.
    return fault::Error::New(fault::Kind::kConfig, "this build writes " + shared::Joined(dataset::Forms()) + ", and " +
                                                      origin("output.format") + shared::Shorten(form))
        .DoInstead(instead("output.format", "--format", "format", dataset::Forms(), form));
  }
  // Reached only with a known or empty form, and for sql a known dialect.
  return format::Fits(recipe, values);
}

}  // namespace rvane::run::generate
