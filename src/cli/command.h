#pragma once
// The record of one command: its name, its help texts, its own flags, the body that runs it
// and its advice after a failure. Each command's folder builds its own; the tool's list of
// commands (tool/commands.h) holds them in help order, dispatch declares what it parses from
// their flag lines and the help prints the same lines, so the help's flag list is the parser's.

#include <functional>
#include <string>
#include <vector>

#include "cli/advice.h"
#include "cli/exit.h"
#include "cli/flags.h"
#include "cli/streams.h"

namespace rvane::cli {

// The switches every command accepts.
struct CrossCutting {
  bool json = false;
  bool quiet = false;
  bool verbose = false;
};

// What a command's body receives once its flags are parsed.
struct Parsed {
  const FlagSet& set;              // its own flags, read with On and ValueOf
  std::vector<std::string> rest;   // positional arguments, in order
  CrossCutting flags;              // merged: given before or after the command
};

// One command.
struct Command {
  std::string name{};
  std::string summary{};    // its line in the general help
  std::string arguments{};  // "<recipe>"
  std::string what{};       // a paragraph
  std::string input{};      // an extra paragraph; only verify has one
  std::string example{};    // one command line
  // Its own flags, in printed order; every command takes commonFlags besides.
  std::vector<FlagLine> flags{};
  std::function<ExitCode(Streams&, const Parsed&)> body{};
  // The advice for a bad flag, when the command words its own; null for the common wording.
  std::function<std::string(const FlagSet&, const std::vector<std::string>&)> insteadOf{};
  // Whether --json gives the command's output as JSON; for the others it is a warning.
  bool json = false;
  // What it advises after a failure where commands differ.
  Advice advice{};
};

// The flags every command takes, before or after it: --json, --no-color, --quiet, --verbose
// and -h/--help.
const std::vector<FlagLine>& CommonFlags();

// The common flags and the command's own, declared in set as dispatch parses them.
void DeclareFlags(FlagSet& set, const Command& c);

}  // namespace rvane::cli
