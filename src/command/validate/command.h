#pragma once
// The validate command: one recipe read and every problem in it reported at once, with its key
// path, its line, what is allowed and what to try; for a recipe without any, the planner asked
// whether a run of it could be carried out and what it would write. Nothing reaches the disk.

#include "app/validate/validate.h"
#include "cli/command.h"
#include "cli/exit.h"
#include "cli/streams.h"
#include "command/validate/validate.h"

namespace rvane::command::validate {

// The verb's body: exactly one path to a recipe; the command takes no flags of its own.
cli::ExitCode Body(cli::Streams& out, const cli::Parsed& given);

// The report on the log channel: each problem, the notes the reader could not check, and for a
// recipe without problems what the planner said of a run.
void WriteReport(cli::Streams& out, const rvane::validate::Report& report, const WhatARunWouldDo& answer);
// The same as one compact JSON line on the data channel, the planner's warnings under
// "warnings"; the rules the planner added are not part of it.
void WriteJSONReport(cli::Streams& out, const rvane::validate::Report& report, const WhatARunWouldDo& answer);

// The command's record: its name, its help texts, its flags and its body.
cli::Command Record();

}  // namespace rvane::command::validate
