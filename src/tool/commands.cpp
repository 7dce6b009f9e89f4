/*
 * Builds the command table once, on first use, and answers lookups from it. The records of the
 * other commands come first and help's own record, written here, closes the list. CommandNamed
 * hands out pointers into that one table, while CommandNames sorts a copy of the names and leaves
 * the help order alone. helpInsteadOf supplies help's advice when its flags fail to parse.
 */
#include "tool/commands.h"

#include <algorithm>

#include "command/corrupt/command.h"
#include "command/generate/command.h"
#include "command/quick/command.h"
#include "command/validate/command.h"
#include "command/verify/command.h"
#include "shared/prose.h"
#include "tool/help.h"

namespace rvane::tool {

namespace {

// The advice for a bad flag given to help: the command it was probably meant for.
std::string helpInsteadOf(const cli::FlagSet& set, const std::vector<std::string>& args) {
  // The first flag that help does not define settles the advice; flags it knows and plain words
  // are passed over.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg.size() < 2 || arg[0] != '-') continue;
    const std::size_t dashes = arg[1] == '-' ? 2 : 1;
    // The name runs from the dashes to the equals sign: in --genrators=1 that sign is at index 11,
    // so 11 - 2 = 9 letters remain, genrators.
    const std::string name = arg.substr(dashes, arg.find('=') == std::string::npos ? std::string::npos
                                                                                  : arg.find('=') - dashes);
    bool known = false;
    for (const std::string& s : set.Spellings()) known = known || s == "--" + name || s == "-" + name;
    if (known) continue;
    if (auto near = shared::Meant(name, HelpTopics())) return "rvane help " + *near;
    break;
  }
  return "rvane help help";
}

std::vector<cli::Command> buildCommands() {
  return {command::generate::Record(), command::verify::Record(), command::corrupt::Record(),
          command::validate::Record(), command::quick::Record(),
          {.name = "help",
           .summary = "Print this text, the help of one command, or what this build can generate.",
           .arguments = "[command|generators]",
           .what = "With nothing after it, prints what --help prints. A command named after it is\n"
                   "described with its flags. The word generators lists every value this build can fill\n"
                   "a field with, and the locales each can be produced in.",
           .example = "rvane help generators",
           .body = [](cli::Streams& out, const cli::Parsed& given) { return AnswerHelp(out, given.rest); },
           .insteadOf = helpInsteadOf}};
}

}  // namespace

const std::vector<cli::Command>& Commands() {
  // The table is static so that the pointers from CommandNamed stay valid after the call.
  static const std::vector<cli::Command> kTable = buildCommands();
  return kTable;
}

const cli::Command* CommandNamed(std::string_view name) {
  for (const cli::Command& c : Commands()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const cli::Command& c : Commands()) names.push_back(c.name);
  std::sort(names.begin(), names.end());
  return names;
}

const std::vector<cli::FlagLine>& ReportFlags() {
  static const std::vector<cli::FlagLine> kLines = {
      {.names = {"version"}, .isSwitch = true, .what = "Print the four version numbers this build speaks."},
      {.names = {"license"}, .isSwitch = true, .what = "Print the licenses of this tool and of everything inside it."},
  };
  return kLines;
}

}  // namespace rvane::tool
