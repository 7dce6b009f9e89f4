#pragma once
// The help texts, rendered from the command table (commands.h): the general help, the help of
// one command with the flag lines its parser declares, the table of value generators, and the
// help command that chooses among them.

#include <string>
#include <string_view>
#include <vector>

#include "cli/exit.h"
#include "cli/flags.h"
#include "cli/streams.h"
#include "tool/commands.h"

namespace rvane::tool {

// The text followed by blanks up to width characters (not bytes); longer texts as they are.
std::string Padded(std::string_view text, std::size_t width);
// "Heading" and one padded line per flag.
std::string RenderFlagList(std::string_view heading, const std::vector<cli::FlagLine>& lines);
// "Commands:" with one padded line per command, and the promise every run keeps.
std::string RenderCommands();
// One line per exit status: code, name, meaning; no final line feed.
std::string RenderExitCodes();
// The name, "[flags]" when the command has flags of its own, and its arguments.
std::string UsageLine(const cli::Command& c);
// Its texts, its own flags and then the common ones.
std::string RenderCommandHelp(const cli::Command& c);
// The general help.
std::string RenderHelp();
// The table of value generators, with the locales of the built-in word lists as columns and
// the reason of every "no" below it.
std::string RenderGenerators();

// The help of one command; the command's status.
cli::ExitCode PrintCommandHelp(cli::Streams& out, const cli::Command& c);
// What help can describe: every command's name, then "generators".
std::vector<std::string> HelpTopics();
// The body of the help command, given its positional arguments; the command's status.
cli::ExitCode AnswerHelp(cli::Streams& out, const std::vector<std::string>& subjects);

}  // namespace rvane::tool
