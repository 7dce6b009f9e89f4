#pragma once
// The help texts: the documents of every command and flag, the general help, the help of one
// command, the table of value generators, and the help command that chooses among them. The
// documents are fixed tables built once and kept for the life of the program.

#include <string>
#include <string_view>
#include <vector>

#include "cli/exit.h"
#include "cli/flags.h"
#include "cli/streams.h"

namespace rvane::cli {

// One documented command.
struct commandDoc {
  std::string name;
  std::string summary;
  std::string arguments;
  std::string what;     // a paragraph
  std::string input;    // an extra paragraph; only verify has one
  std::string example;  // one command line
  std::vector<flagDoc> flags;  // its own, in printed order
};

// The report flags, then the flags every command accepts.
const std::vector<flagDoc>& flagDocs();
const std::vector<flagDoc>& crossCuttingFlagDocs();
// The six commands in help order.
const std::vector<commandDoc>& commandDocs();

// The help lines of the flags generate and corrupt share.
std::string manifestFlagHelp();
std::string overwriteFlagHelp();

// The text followed by blanks up to width characters (not bytes); longer texts as they are.
std::string padded(std::string_view text, std::size_t width);
// "Heading" and one padded line per flag.
std::string renderFlagList(std::string_view heading, const std::vector<flagDoc>& docs);
// "Commands:" with one padded line per command, and the promise every run keeps.
std::string renderCommands();
// One line per exit status: code, name, meaning; no final line feed.
std::string renderExitCodes();
// The name, "[flags]" when the command has flags of its own, and its arguments.
std::string usageLine(const commandDoc& doc);
std::string renderCommandHelp(const commandDoc& doc);
// The general help.
std::string renderHelp();
// The table of value generators, with the locales of the built-in word lists as columns and
// the reason of every "no" below it.
std::string renderGenerators();

// The body of the help command, given its positional arguments; the command's status.
exitCode answerHelp(streams& out, const std::vector<std::string>& subjects);

}  // namespace rvane::cli
