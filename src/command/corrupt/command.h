#pragma once
// The corrupt command: a CSV file the user already has, its settings refused before the file is
// touched, then opened and its columns worked out, and either the report of what a real run
// would choose and write (--dry-run) or the damaged copy and its manifest written together.
// Everything it prints goes to the log channel.

#include <string>

#include "cli/command.h"
#include "cli/exit.h"
#include "cli/flags.h"
#include "cli/streams.h"
#include "command/corrupt/corrupt.h"

namespace rvane::command::corrupt {

struct Flags {
  std::string out, seed, layers, rows, perRow, excludeFields, delimiter, locale;
  bool overwrite = false;
  bool dryRun = false;
  std::string manifest;

  Settings settings() const;
};

// Every flag of corrupt, bound to its field, with the run's defaults, in help order: --layers,
// --rows, --out, --seed, --delimiter, --per-row, --exclude-fields, --locale, --manifest,
// --overwrite and --dry-run.
const cli::FlagTable<Flags>& BoundFlags();
Flags FlagsOf(const cli::FlagSet& set);

// The verb's body.
cli::ExitCode Body(cli::Streams& out, const cli::Parsed& given);

// The command's record: its name, its help texts, its flags and its body.
cli::Command Record();

}  // namespace rvane::command::corrupt
