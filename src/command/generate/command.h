#pragma once
// The generate command: one recipe read, the command line's replacements of its settings
// applied, an unusable output form refused before anything else, then either the report of a
// dry run (nothing reaches the disk) or the dataset and its run note written all at once.

#include <set>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/exit.h"
#include "cli/flags.h"
#include "cli/streams.h"
#include "command/generate/note.h"
#include "domain/recipe/recipe.h"

namespace rvane::command::generate {

struct Flags {
  std::string out, seed, format, dialect;
  bool overwrite = false;
  bool dryRun = false;
  std::string manifest;
  std::set<std::string> given;  // the flags the command line gave, whatever their values

  // The recipe settings the flags given replace.
  Replacements replacements() const;
};

// Every flag of generate, bound to its field, in help order: --out, --seed, --format,
// --dialect, --manifest, --overwrite and --dry-run.
const cli::FlagTable<Flags>& BoundFlags();
Flags FlagsOf(const cli::FlagSet& set);

// The verb's body.
cli::ExitCode Body(cli::Streams& out, const cli::Parsed& given);

// The command's record: its name, its help texts, its flags and its body.
cli::Command Record();

}  // namespace rvane::command::generate
