#pragma once
// The validate command: one recipe read and every problem in it reported at once, with its key
// path, its line, what is allowed and what to try; for a recipe without any, the planner asked
// whether a run of it could be carried out and what it would write. Nothing reaches the disk.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/generate/plan.h"
#include "app/validate/validate.h"
#include "cli/command.h"
#include "cli/exit.h"
#include "cli/streams.h"
#include "fault/error.h"

namespace rvane::command::validate {

// The planner's answer for a recipe: for one that reads correctly, what a run would write or
// every refusal it would meet; for one that does not, the refusals of its fields alone.
struct whatARunWouldDo {
  std::int64_t tables = 0;
  std::int64_t rows = 0;  // of all tables together
  std::vector<rvane::generate::Note> notes;
  std::vector<rvane::generate::Implied> implied;
  // The refusals of planning told as problems of the recipe, the one a run meets first first:
  // a CONFIG one, or more than one of any kind.
  std::vector<fault::Error> wrong;
  // The one refusal, of another kind than CONFIG, of a recipe that reads correctly: a run of it
  // would stop there.
  std::optional<fault::Error> cannot;
};

// The verb's body: exactly one path to a recipe; the command takes no flags of its own.
cli::exitCode validateWith(cli::streams& out, const cli::parsed& given);

// The report on the log channel: each problem, the notes the reader could not check, and for a
// recipe without problems what the planner said of a run.
void writeReport(cli::streams& out, const rvane::validate::Report& report, const whatARunWouldDo& answer);
// The same as one compact JSON line on the data channel; the planner's notes and added rules
// are not part of it.
void writeJSONReport(cli::streams& out, const rvane::validate::Report& report, const whatARunWouldDo& answer);

// The command's record: its name, its help texts, its flags and its body.
cli::Command Record();

}  // namespace rvane::command::validate
