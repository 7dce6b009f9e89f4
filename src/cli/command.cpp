#include "cli/command.h"

namespace rvane::cli {

const std::vector<flagLine>& commonFlags() {
  static const std::vector<flagLine> kLines = {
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

void declareFlags(FlagSet& set, const Command& c) {
  declareLines(set, commonFlags());
  declareLines(set, c.flags);
}

}  // namespace rvane::cli
