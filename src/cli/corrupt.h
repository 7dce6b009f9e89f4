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
#include "run/corrupt/corrupt.h"

namespace rvane::cli {

struct takeFlags {
  std::string out, seed, layers, rows, perRow, excludeFields, delimiter, locale;
  bool overwrite = false;
  bool dryRun = false;
  std::string manifest;

  run::corrupt::Settings settings() const;
};

// Every flag of corrupt, bound to its field, with the run's defaults, in help order: --layers,
// --rows, --out, --seed, --delimiter, --per-row, --exclude-fields, --locale, --manifest,
// --overwrite and --dry-run.
const flagTable<takeFlags>& corruptFlagTable();
takeFlags takeFlagsOf(const FlagSet& set);

// The verb's body.
exitCode corruptWith(streams& out, const parsed& given);

}  // namespace rvane::cli
