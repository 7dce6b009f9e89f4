#include "cli/validate.h"

#include <string>
#include <string_view>
#include <utility>

#include "adapter/catalogyaml/load.h"
#include "adapter/format/choose.h"
#include "adapter/json/write.h"
#include "adapter/mutators/registry.h"
#include "adapter/recipeyaml/decode.h"
#include "adapter/values/maker.h"
#include "cli/recipes.h"
#include "cli/signals.h"
#include "cli/wording.h"
#include "domain/recipe/recipe.h"
#include "run/generate/generate.h"
#include "shared/text.h"

namespace rvane::cli {

namespace {

// The planner asked about a recipe the checks passed, under the recipe's own locale and seed.
// The output form is judged before the plan, in the order generate judges them, so that both
// commands end a recipe with the same failure.
whatARunWouldDo askThePlan(const recipe::Recipe& recipe) {
  whatARunWouldDo answer;
  const values::Maker source = values::Maker::New(recipe.Locale, recipe.Seed);
  const auto prepared = [&]() -> fault::Result<run::generate::Prepared> {
    if (fault::Status fits = format::Fits(recipe, source); !fits.ok()) return std::move(fits).error();
    return run::generate::Prepare(recipe, source, generate::NeverStops());
  }();
  if (!prepared.ok()) {
    if (fault::KindOf(prepared.error()) == fault::Kind::kConfig) {
      answer.wrong = prepared.error();
    } else {
      answer.cannot = prepared.error();
    }
    return answer;
  }
  const generate::Plan& plan = prepared.value().Plan();
  answer.tables = static_cast<std::int64_t>(plan.Entities.size());
  answer.rows = plan.TotalRows();
  answer.notes = plan.Notes;
  answer.implied = plan.Implied;
  return answer;
}

// A CONFIG failure of planning becomes one more problem of the report, and the command fails
// with the count of them; any other failure is the command's failure as it comes, so that
// validate ends a recipe with the status generate would.
fault::Status alsoAskTheEngine(validate::Report& report, const recipeyaml::Decoding& read, const std::string& path,
                               whatARunWouldDo& answer) {
  answer = askThePlan(read.Recipe);
  if (answer.wrong) {
    report.Problems.push_back(problemOf(*answer.wrong, read.Lines));
    return fault::Error::New(fault::Kind::kConfig,
                             counted(static_cast<std::int64_t>(report.Problems.size()), "problem") + " in " + path);
  }
  if (answer.cannot) return *answer.cannot;
  return fault::Ok();
}

exitCode validateRecipeAt(streams& out, const std::string& path, const crossCutting& flags) {
  const recipeBytes file = readRecipeOrSay(out, path);
  if (!file.bytes) return file.status;
  const auto& described = catalogyaml::Load();
  if (!described.ok()) return fail(out, described.error());

  // The recipe is read once: the use case is handed what was read, and the planner the recipe.
  const values::Maker checking = run::generate::RecipeChecker();
  const recipeyaml::Decoding read = recipeyaml::Decode(*file.bytes).ReadBy(checking);
  const validate::Decoder decoded = [&](std::string_view) {
    return validate::Decoded{read.Recipe, read.Problems, read.Unchecked, read.Lines};
  };
  const mutators::Coverage coverage(described.value());
  validate::Checked checked = validate::Run(decoded, validate::RecipeFile{path, *file.bytes}, &checking, &coverage);

  whatARunWouldDo answer;
  fault::Status failure = checked.Failure;
  if (failure.ok()) failure = alsoAskTheEngine(checked.Report, read, path, answer);

  if (flags.json) {
    writeJSONReport(out, checked.Report, answer);
  } else {
    writeReport(out, checked.Report, answer);
  }
  if (!failure.ok()) return finishFailed(out, failure.error());
  return finish(out, kCodeOK);
}

}  // namespace

void writeReport(streams& out, const validate::Report& report, const whatARunWouldDo& answer) {
  for (const recipe::Problem& p : report.Problems) out.report(problemLine(p), "", p.Allowed, p.Hint);
  writeUnchecked(out, report.Unchecked);
  if (!report.Problems.empty()) return;
  if (answer.cannot) {
    // The failure itself follows as the command's own, with its status.
    out.note(report.Name + " reads correctly, and a run of it would not be carried out");
    return;
  }
  for (const generate::Note& n : answer.notes) out.warn(n.Where + ": " + n.What);
  for (const generate::Implied& i : answer.implied) out.detail(impliedLine(i));
  out.note(report.Name + " can be used. Understood " + understood(report.Entities, report.Fields));
  out.note("A run of it would write " + counted(answer.rows, "row") + " in " + counted(answer.tables, "table") + ".");
}

void writeJSONReport(streams& out, const validate::Report& report, const whatARunWouldDo& answer) {
  json::StringSink sink;
  json::Writer doc(sink);
  const auto text = [&doc](std::string_view key, std::string_view value) {
    doc.Key(key);
    doc.String(value);
  };
  doc.BeginObject();
  text("recipe", report.Name);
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
    text("where", p.Where);
    text("what", p.What);
    if (!p.Allowed.empty()) text("allowed", p.Allowed);
    if (!p.Hint.empty()) text("hint", p.Hint);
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
    text("where", n.Where);
    text("what", n.What);
    text("reason", n.Reason);
    doc.EndObject();
  }
  doc.EndArray();
  doc.Key("tables");
  doc.Int(answer.tables);
  doc.Key("rows");
  doc.Int(answer.rows);
  if (answer.cannot) text("unrunnable", answer.cannot->Text());
  doc.EndObject();
  // A document that cannot be encoded counts as a failed write of the data channel.
  if (const fault::Status& done = doc.Flush(); !done.ok()) {
    out.keepDataErr(done.error());
    return;
  }
  out.emit(sink.Text());  // emit ends the line
}

exitCode validateWith(streams& out, const parsed& given) {
  if (given.rest.size() != 1) {
    return fail(out,
                fault::Error::Refusal(fault::Kind::kUsage, "validate needs exactly one recipe to read",
                                      "it checks one file at a time, so that the report says which file it is about",
                                      "one path to a recipe", "rvane validate recipe.yaml"));
  }
  return validateRecipeAt(out, given.rest[0], given.flags);
}

}  // namespace rvane::cli
