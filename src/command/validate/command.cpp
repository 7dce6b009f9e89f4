/*
 * Turns the one path on the command line into a report and an exit status. Body checks the
 * argument count and validateRecipeAt does the rest: catalogue, recipe bytes, Check, then one of
 * the two writers, and last the status. Both writers take the same report and answer and decide
 * nothing about the status, which comes from the outcome's failure. Record ties Body to the verb
 * and its help.
 */
#include "command/validate/command.h"

#include <string>

#include "adapter/catalogyaml/load.h"
#include "adapter/json/write.h"
#include "adapter/store/disk.h"
#include "cli/wording.h"
#include "command/recipes/recipes.h"
#include "domain/recipe/recipe.h"
#include "shared/text.h"

namespace rvane::command::validate {

namespace {

// Each step that fails ends the command before the next begins, so a report is printed only once
// Check has returned an outcome.
cli::ExitCode validateRecipeAt(cli::Streams& out, const std::string& path, const cli::CrossCutting& flags) {
  const auto& described = catalogyaml::Load();
  if (!described.ok()) return cli::Fail(out, described.error());
  const recipes::RecipeBytes file = recipes::ReadRecipeOrSay(out, path, store::TheSystem());
  // ReadRecipeOrSay has already printed why there are no bytes, so only its status is passed on; a
  // cli::Fail here would tell the reason twice.
  if (!file.bytes) return file.status;
  const fault::Result<Outcome> found = Check(path, *file.bytes, described.value());
  // An error here means there is no outcome to report. Problems found in the recipe arrive
  // differently, as found->failure inside a successful result.
  if (!found.ok()) return cli::Fail(out, found.error());
  if (flags.json) {
    WriteJSONReport(out, found->report, found->answer);
  } else {
    WriteReport(out, found->report, found->answer);
  }
  // The failure comes after the report, since its text may be no more than a count such as "3
  // problems in shop.yaml", which the lines above it explain.
  if (!found->failure.ok()) return cli::FinishFailed(out, found->failure.error());
  return cli::Finish(out, cli::kCodeOK);
}

}  // namespace

void WriteReport(cli::Streams& out, const rvane::validate::Report& report, const WhatARunWouldDo& answer) {
  recipes::WriteProblems(out, report.Problems);
  recipes::WriteUnchecked(out, report.Unchecked);
  // Check fills the counts, notes and implied rules only when nothing was refused, so going on
  // here would announce a run of 0 rows in 0 tables.
  if (!report.Problems.empty()) return;
  if (answer.cannot) {
    // The failure itself follows as the command's own, with its status.
    out.note(report.Name + " reads correctly, and a run of it would not be carried out");
    return;
  }
  for (const rvane::generate::Note& n : answer.notes) out.warn(n.Where + ": " + n.What);
  for (const rvane::generate::Implied& i : answer.implied) out.detail(recipes::ImpliedLine(i));
  out.note(report.Name + " can be used. Understood " + cli::Understood(report.Entities, report.Fields));
  out.note("A run of it would write " + cli::Counted(answer.rows, "row") + " in " + cli::Counted(answer.tables, "table") + ".");
}

// The document is gathered in memory and emitted only once the flush succeeds, so no half document
// reaches the data channel. The arrays are written even when empty, while "allowed", "hint",
// "line" and "unrunnable" are left out when there is nothing to say.
void WriteJSONReport(cli::Streams& out, const rvane::validate::Report& report, const WhatARunWouldDo& answer) {
  json::StringSink sink;
  json::Writer doc(sink);
  doc.BeginObject();
  doc.Member("recipe", report.Name);
  doc.Key("usable");
  // Check leaves a lone refusal out of the report's problems, so answer.cannot has to be looked at
  // too: a recipe with no problems can still be unusable.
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
  recipes::WriteWarnings(doc, answer.notes, answer.lines);
  if (answer.cannot) doc.Member("unrunnable", answer.cannot->Text());
  doc.EndObject();
  // A document that cannot be encoded counts as a failed write of the data channel.
  if (const fault::Status& done = doc.Flush(); !done.ok()) {
    out.keepDataErr(done.error());
    return;
  }
  out.emit(sink.Text());  // emit ends the line
}

cli::ExitCode Body(cli::Streams& out, const cli::Parsed& given) {
  // Must stand before given.rest[0] is read below, which would be out of range with no argument;
  // two or more paths are refused instead of dropping the extra ones.
  if (given.rest.size() != 1) {
    return cli::Fail(out,
                fault::Error::Refusal(fault::Kind::kUsage, "validate needs exactly one recipe to read",
                                      "it checks one file at a time, so that the report says which file it is about",
                                      "one path to a recipe", "rvane validate recipe.yaml"));
  }
  return validateRecipeAt(out, given.rest[0], given.flags);
}

// Designated initialisers have to follow the order in which cli::Command declares its members, so
// a new entry goes in at its declared place.
cli::Command Record() {
  return {.name = "validate",
          .summary = "Read a recipe and report every problem it has.",
          .arguments = "<recipe>",
          .what = "Reports every problem at once rather than stopping at the first, and lists\n"
                  "separately what it did not check. A passing recipe says what would be generated,\n"
                  "not that the data exists. With --json the report is one JSON document on standard\n"
                  "output, printed for a recipe with problems too, and the run still ends with the\n"
                  "status of the problems.",
          .example = "rvane validate --json recipe.yaml",
          .body = [](cli::Streams& out, const cli::Parsed& given) { return Body(out, given); },
          .json = true,
          .advice = {.config = "the message above is what this command found in the recipe. Change it there and "
                               "run this again",
                     .data = std::string(recipes::kCannotBeSatisfied),
                     .onlyReads = true}};
}

}  // namespace rvane::command::validate
