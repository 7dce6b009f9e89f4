#pragma once
// The one list of commands: each command's record (cli/command.h), in help order; and the flags
// of the tool itself (--version, --license), declared once. Dispatch declares what it parses from these flag lines and
// the help prints the same lines, so the help's flag list is the parser's. The list is built
// once and kept for the life of the program.

#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/flags.h"

namespace rvane::tool {

// The commands in help order: generate, verify, corrupt, validate, quick, help.
const std::vector<cli::Command>& Commands();
// The command of that name; null for none.
const cli::Command* CommandNamed(std::string_view name);
// The command names sorted in byte order.
std::vector<std::string> CommandNames();

// The reports asked for with no command: --version and --license.
const std::vector<cli::FlagLine>& ReportFlags();

}  // namespace rvane::tool
