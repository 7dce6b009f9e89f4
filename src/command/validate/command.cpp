#include "command/validate/command.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "adapter/catalogyaml/load.h"
#include "adapter/format/choose.h"
#include "adapter/json/write.h"
#include "adapter/mutators/registry.h"
#include "adapter/recipeyaml/decode.h"
#include "adapter/values/maker.h"
#include "app/generate/prepare.h"
#include "cli/signals.h"
#include "cli/wording.h"
#include "command/generate/generate.h"
#include "command/recipes/recipes.h"
#include "domain/recipe/recipe.h"
#include "shared/text.h"

namespace rvane::command::validate {

namespace {

// The planner asked about a recipe, under the recipe's own locale and seed. One that reads
// correctly is planned whole, and every refusal a run could meet is gathered: the output form
// first, judged before the plan in the order generate judges them, so that both commands end a
// recipe with the same failure. One with problems has only its fields judged, each by its own
// declaration, since its tables and relations are not what the recipe meant.
whatARunWouldDo askThePlan(const recipe::Recipe& recipe, bool readsCorrectly) {
  whatARunWouldDo answer;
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
    auto made = command::generate::Prepare(recipe, maker, rvane::generate::NeverStops());
    if (made.ok()) {
      prepared.emplace(std::move(made).value());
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
                               whatARunWouldDo& answer) {
  const bool readsCorrectly = report.Problems.empty();
  answer = askThePlan(read.Recipe, readsCorrectly);
  if (answer.cannot) return *answer.cannot;
  const fault::Kind kind = readsCorrectly && !answer.wrong.empty() ? fault::KindOf(answer.wrong.front())
                                                                   : fault::Kind::kConfig;
  for (const fault::Error& refusal : answer.wrong) {
    recipe::Problem problem = recipes::problemOf(refusal, read.Lines);
    if (!readsCorrectly && toldAt(report, problem.Where)) continue;
    report.Problems.push_back(std::move(problem));
  }
  if (report.Problems.empty()) return fault::Ok();
  return fault::Error::New(kind, cli::counted(static_cast<std::int64_t>(report.Problems.size()), "problem") + " in " + path);
}

cli::exitCode validateRecipeAt(cli::streams& out, const std::string& path, const cli::crossCutting& flags) {
  const recipes::recipeBytes file = recipes::readRecipeOrSay(out, path);
  if (!file.bytes) return file.status;
  const auto& described = catalogyaml::Load();
  if (!described.ok()) return cli::fail(out, described.error());

  // The recipe is read once: the use case is handed what was read, and the planner the recipe.
  const values::Maker checking = command::generate::RecipeChecker();
  const recipeyaml::Decoding read = recipeyaml::Decode(*file.bytes).ReadBy(checking);
  const rvane::validate::Decoder decoded = [&](std::string_view) {
    return rvane::validate::Decoded{read.Recipe, read.Problems, read.Unchecked, read.Lines};
  };
  const mutators::Coverage coverage(described.value());
  rvane::validate::Checked checked = rvane::validate::Run(decoded, rvane::validate::RecipeFile{path, *file.bytes}, &checking, &coverage);

  whatARunWouldDo answer;
  const fault::Status failure = alsoAskTheEngine(checked.Report, read, path, answer);

  if (flags.json) {
    writeJSONReport(out, checked.Report, answer);
  } else {
    writeReport(out, checked.Report, answer);
  }
  if (!failure.ok()) return cli::finishFailed(out, failure.error());
  return cli::finish(out, cli::kCodeOK);
}

}  // namespace

void writeReport(cli::streams& out, const rvane::validate::Report& report, const whatARunWouldDo& answer) {
  for (const recipe::Problem& p : report.Problems) out.report(recipes::problemLine(p), "", p.Allowed, p.Hint);
  recipes::writeUnchecked(out, report.Unchecked);
  if (!report.Problems.empty()) return;
  if (answer.cannot) {
    // The failure itself follows as the command's own, with its status.
    out.note(report.Name + " reads correctly, and a run of it would not be carried out");
    return;
  }
  for (const rvane::generate::Note& n : answer.notes) out.warn(n.Where + ": " + n.What);
  for (const rvane::generate::Implied& i : answer.implied) out.detail(recipes::impliedLine(i));
  out.note(report.Name + " can be used. Understood " + cli::understood(report.Entities, report.Fields));
  out.note("A run of it would write " + cli::counted(answer.rows, "row") + " in " + cli::counted(answer.tables, "table") + ".");
}

void writeJSONReport(cli::streams& out, const rvane::validate::Report& report, const whatARunWouldDo& answer) {
  json::StringSink sink;
  json::Writer doc(sink);
  doc.BeginObject();
  doc.Member("recipe", report.Name);
  doc.Key("usable");
  doc.Bool(report.Usable() && !answer.cannot);
  doc.Key("entities");
  doc.Int(report.Entities);
  doc.Key("fields");
  doc.Int(report.Fields);
  doc.Key("problems");
  doc.BeginArray();
  for (const recipe::Problem& p : report.Problems) {
    doc.BeginObject();
    doc.Member("where", p.Where);
    doc.Member("what", p.What);
    if (!p.Allowed.empty()) doc.Member("allowed", p.Allowed);
    if (!p.Hint.empty()) doc.Member("hint", p.Hint);
    if (p.Line != 0) {
      doc.Key("line");
      doc.Int(p.Line);
    }
    doc.EndObject();
  }
  doc.EndArray();
  doc.Key("unchecked");
  doc.BeginArray();
  for (const recipe::Unchecked& n : report.Unchecked) {
    doc.BeginObject();
    doc.Member("where", n.Where);
    doc.Member("what", n.What);
    doc.Member("reason", n.Reason);
    doc.EndObject();
  }
  doc.EndArray();
  doc.Key("tables");
  doc.Int(answer.tables);
  doc.Key("rows");
  doc.Int(answer.rows);
  if (answer.cannot) doc.Member("unrunnable", answer.cannot->Text());
  doc.EndObject();
  // A document that cannot be encoded counts as a failed write of the data channel.
  if (const fault::Status& done = doc.Flush(); !done.ok()) {
    out.keepDataErr(done.error());
    return;
  }
  out.emit(sink.Text());  // emit ends the line
}

cli::exitCode validateWith(cli::streams& out, const cli::parsed& given) {
  if (given.rest.size() != 1) {
    return cli::fail(out,
                fault::Error::Refusal(fault::Kind::kUsage, "validate needs exactly one recipe to read",
                                      "it checks one file at a time, so that the report says which file it is about",
                                      "one path to a recipe", "rvane validate recipe.yaml"));
  }
  return validateRecipeAt(out, given.rest[0], given.flags);
}

cli::Command Record() {
  return cli::Command{"validate", "Read a recipe and report every problem it has.", "<recipe>",
                  "Reports every problem at once rather than stopping at the first, and lists\n"
                  "separately what it did not check. A passing recipe says what would be generated,\n"
                  "not that the data exists. With --json the report is one JSON document on standard\n"
                  "output, printed for a recipe with problems too, and the run still ends with the\n"
                  "status of the problems.",
                  "", "rvane validate --json recipe.yaml", {},
                  [](cli::streams& out, const cli::parsed& given) { return validateWith(out, given); }, nullptr, true};
}

}  // namespace rvane::command::validate
