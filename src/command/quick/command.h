#pragma once
// The quick command: values of one generator printed one to a line on the data channel, with
// no recipe and nothing written to disk. The command line judges what it can itself (one
// generator, the seed's length), the quick engine the count and the rest, each wording its own
// refusals.

#include <map>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/exit.h"
#include "cli/flags.h"
#include "cli/streams.h"
#include "command/quick/quick.h"

namespace rvane::command::quick {

// The command's flags as the parse left them: every one takes text.
struct Flags {
  std::string locale;     // empty: the default locale, which the engine applies
  std::string seed;       // empty: a seed is drawn
  std::string gender;
  std::string birthDate;
  std::string count;      // "1" unless given
  std::map<std::string, std::string> settings;  // one flag per generator setting, by name
};

// The command's own flags, bound to their fields, in help order: --count, --locale, --seed,
// --gender and --birth-date.
const cli::FlagTable<Flags>& BoundFlags();
// The command's flag lines: the table's, then one value flag per setting name of the engine,
// each with its line of help.
const std::vector<cli::FlagLine>& FlagLines();
// The values of those flags in a parsed set.
Flags FlagsOf(const cli::FlagSet& set);

// The verb's body.
cli::ExitCode Body(cli::Streams& out, const cli::Parsed& given);

// The values the produced ones must agree with: each of --gender and --birth-date that was
// given, even with an empty value.
std::map<std::string, std::string> BoundBy(const cli::FlagSet& set, const Flags& flags);
// Every setting flag given, its name to its text.
std::map<std::string, std::string> SettingsBy(const cli::FlagSet& set, const Flags& flags);
// Whether the parse met the flag on the command line, whatever its value.
bool IsSet(const cli::FlagSet& set, const std::string& name);

// Draws a seed when none is given, checks the request, prints its values in batches and, for a
// drawn seed, says which seed it was.
cli::ExitCode WriteValues(cli::Streams& out, Wanted wanted);

// The command's record: its name, its help texts, its flags and its body.
cli::Command Record();

}  // namespace rvane::command::quick
