/*
 * The flag lines shared by the commands are kept here, and a command's complete flag set is
 * declared from them plus its own lines.
 */
#include "cli/command.h"

namespace rvane::cli {

const std::vector<FlagLine>& CommonFlags() {
  // Built on the first call and kept until the process ends, so the returned reference stays valid
  // for callers that hold on to it.
  static const std::vector<FlagLine> kLines = {
      {.names = {"json"},
       .isSwitch = true,
       .what = "Print machine readable output. Supported by --version, --license, validate and generate. One report "
               "at a time."},
      {.names = {"no-color"}, .isSwitch = true, .what = "Turn color off even when the output is a terminal."},
      {.names = {"quiet"}, .isSwitch = true, .what = "Print only warnings and failures on the log channel."},
      {.names = {"verbose"}, .isSwitch = true, .what = "Print progress detail of long runs on the log channel."},
      {.names = {"h", "help"}, .isSwitch = true, .what = "Print this text."},
  };
  return kLines;
}

void DeclareFlags(FlagSet& set, const Command& c) {
  DeclareLines(set, CommonFlags());
  DeclareLines(set, c.flags);
}

}  // namespace rvane::cli
