#include "command/validate/validate.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "adapter/format/choose.h"
#include "adapter/mutators/registry.h"
#include "adapter/recipeyaml/decode.h"
#include "adapter/values/maker.h"
#include "app/generate/prepare.h"
#include "cli/wording.h"
#include "command/generate/generate.h"
#include "command/recipes/recipes.h"
#include "domain/recipe/recipe.h"

namespace rvane::command::validate {

namespace {

// The planner asked about a recipe, under the recipe's own locale and seed. One that reads
// correctly is planned whole, and every refusal a run could meet is gathered: the output form
// first, judged before the plan in the order generate judges them, so that both commands end a
// recipe with the same failure. One with problems has only its fields judged, each by its own
// declaration, since its tables and relations are not what the recipe meant.
WhatARunWouldDo askThePlan(const recipe::Recipe& recipe, const catalog::Catalog& described, bool readsCorrectly) {
  WhatARunWouldDo answer;
  const values::Maker maker = values::Maker::New(recipe.Locale, recipe.Seed);
  if (!readsCorrectly) {
    answer.wrong = rvane::generate::FieldRefusals(recipe, maker);
    return answer;
  }
  std::vector<fault::Error> refused;
  if (fault::Status fits = format::Fits(recipe, maker); !fits.ok()) refused.push_back(std::move(fits).error());
  for (fault::Error& e : rvane::generate::Refusals(recipe, maker)) refused.push_back(std::move(e));
  std::optional<command::generate::Prepared> prepared;
  if (refused.empty()) {
    auto made = command::generate::Prepare(recipe, maker, described, rvane::generate::NeverStops());
    if (made.ok()) {
      prepared.emplace(std::move(made).value());
      // No manifest export is asked of validate; the names of the manifest a damage run always
      // writes are checked with the data files'.
      if (fault::Status named = prepared->NamesUsable(std::nullopt); !named.ok()) refused.push_back(named.error());
    } else {
      refused.push_back(std::move(made).error());
    }
  }
  if (refused.size() == 1 && fault::KindOf(refused.front()) != fault::Kind::kConfig) {
    answer.cannot = std::move(refused.front());
    return answer;
  }
  if (!refused.empty()) {
    answer.wrong = std::move(refused);
    return answer;
  }
  const rvane::generate::Plan& plan = prepared->Plan();
  answer.tables = static_cast<std::int64_t>(plan.Entities.size());
  answer.rows = plan.TotalRows();
  answer.notes = plan.Notes;
  answer.implied = plan.Implied;
  return answer;
}

// Whether a problem at where is already told at that key or one around or under it: a field
// the reader or the checks refused is not told again by the planner.
bool toldAt(const rvane::validate::Report& report, std::string_view where) {
  if (where.empty()) return false;
  const auto under = [](std::string_view path, std::string_view prefix) {
    return path.starts_with(prefix) && (path.size() == prefix.size() || path[prefix.size()] == '.');
  };
  return std::any_of(report.Problems.begin(), report.Problems.end(), [&](const recipe::Problem& p) {
    return !p.Where.empty() && (under(where, p.Where) || under(p.Where, where));
  });
}

// The planner's refusals become problems of the report, after those it already holds, and the
// command fails with the count of them and the status of the refusal a run meets first (the
// reader's CONFIG when the recipe does not read correctly). A lone refusal of another kind is
// the command's failure as it comes, so that validate ends a recipe with the status generate
// would.
fault::Status alsoAskTheEngine(rvane::validate::Report& report, const recipeyaml::Decoding& read, const std::string& path,
                               const catalog::Catalog& described, WhatARunWouldDo& answer) {
  const bool readsCorrectly = report.Problems.empty();
  answer = askThePlan(read.Recipe, described, readsCorrectly);
  answer.lines = read.Lines;
  if (answer.cannot) return *answer.cannot;
  const fault::Kind kind = readsCorrectly && !answer.wrong.empty() ? fault::KindOf(answer.wrong.front())
                                                                   : fault::Kind::kConfig;
  for (const fault::Error& refusal : answer.wrong) {
    recipe::Problem problem = recipes::ProblemOf(refusal, read.Lines);
    if (!readsCorrectly && toldAt(report, problem.Where)) continue;
    report.Problems.push_back(std::move(problem));
  }
  if (report.Problems.empty()) return fault::Ok();
  return fault::Error::New(kind, cli::Counted(static_cast<std::int64_t>(report.Problems.size()), "problem") + " in " + path);
}

}  // namespace

fault::Result<Outcome> Check(const std::string& path, const std::string& bytes, const catalog::Catalog& described) {

  // The recipe is read once: the use case is handed what was read, and the planner the recipe.
  const values::Maker checking = command::generate::RecipeChecker();
  const recipeyaml::Decoding read = recipeyaml::Decode(bytes).ReadBy(checking);
  const rvane::validate::Decoder decoded = [&](std::string_view) {
    return rvane::validate::Decoded{read.Recipe, read.Problems, read.Unchecked, read.Lines};
  };
  const mutators::Coverage coverage(described);
  rvane::validate::Checked checked =
      rvane::validate::Run(decoded, rvane::validate::RecipeFile{path, bytes}, &checking, &coverage);

  Outcome found;
  found.failure = alsoAskTheEngine(checked.Report, read, path, described, found.answer);
  found.report = std::move(checked.Report);
  return found;
}

}  // namespace rvane::command::validate
