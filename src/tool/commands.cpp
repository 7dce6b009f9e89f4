#include "tool/commands.h"

#include <algorithm>

#include "adapter/responsejson/load.h"
#include "cli/corrupt.h"
#include "cli/generate.h"
#include "cli/quick.h"
#include "cli/validate.h"
#include "cli/verify.h"
#include "shared/prose.h"
#include "tool/help.h"

namespace rvane::tool {

namespace {

// The advice for a bad flag given to help: the command it was probably meant for.
std::string helpInsteadOf(const cli::FlagSet& set, const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg.size() < 2 || arg[0] != '-') continue;
    const std::size_t dashes = arg[1] == '-' ? 2 : 1;
    const std::string name = arg.substr(dashes, arg.find('=') == std::string::npos ? std::string::npos
                                                                                  : arg.find('=') - dashes);
    bool known = false;
    for (const std::string& s : set.Spellings()) known = known || s == "--" + name || s == "-" + name;
    if (known) continue;
    if (auto near = shared::Meant(name, helpTopics())) return "rvane help " + *near;
    break;
  }
  return "rvane help help";
}

std::string verifyInput() {
  std::string text =
      "The response is a JSON file your own test writes after the application has read the data,\n"
      "with one entry for each row it took or refused. A row is numbered within its table, the\n"
      "first record after the header being 1:";
  for (const std::string& line : responsejson::Example("")) text += "\n  " + line;
  text +=
      "\nA row left out is reported as never answered, which fails the run. A dataset of several\n"
      "tables names the table of each row in \"entity\". The optional code, message, stored and\n"
      "warnings each let the report say more about what the application did.\n"
      "A damaged value that should be taken, taken and shown in \"stored\" as held otherwise\n"
      "than it was sent, is a disagreement (the value sent or its NFC form counts as kept, any\n"
      "other form as a change; null says the field holds NULL); without \"stored\", what is\n"
      "held is not examined. Rows refused although nothing\n"
      "was done to them make one warning a table, which never fails the run on its own. Hard\n"
      "disagreements print as \"error:\" and fail the run, soft ones as \"warning:\"; a row never\n"
      "answered is always hard. A line about a damaged value begins with its catalog entry and\n"
      "its place, and ends with what was sent and what is held, where the two files say:\n"
      "  error: L2.string.exceeds_maxlength at row 5, last_name: accepted although it should\n"
      "  have been rejected. ... Sent \"Kowalskaaaaa\", held \"Kowalska\"\n"
      "A row taken whose \"stored\" does not name the damaged field leaves that entry\n"
      "unsettled, and the line names the fields \"stored\" holds. The report ends with a line\n"
      "counting the hard findings, the soft ones and the unsettled entries (--quiet leaves it\n"
      "out, with the other notes, and keeps the labelled lines).\n"
      "The whole format is described in docs/application-response.md.";
  return text;
}

std::vector<cli::Command> buildCommands() {
  std::vector<cli::Command> table;
  table.push_back(cli::Command
      {"generate", "Produce the dataset a recipe describes.", "<recipe>",
       "Reads a recipe, produces its records and writes them as CSV, JSON or SQL statements\n"
       "beside a note of what the run made. Nothing appears under its final name until the whole\n"
       "run has succeeded, so a failed or stopped run leaves nothing behind. With --verbose the\n"
       "log channel shows each table's progress and how long it took. The layers of damage a\n"
       "policy can name, what each needs of the data and which this build applies, are in\n"
       "docs/recipe.md.",
       "", "rvane generate --out ./data recipe.yaml",
       cli::linesOf(cli::generateFlagTable()),
       [](cli::streams& out, const cli::parsed& given) { return cli::generateWith(out, given); }, nullptr, true});
  table.push_back(cli::Command{"verify", "Compare a manifest against what your application did.", "<manifest> <response>",
                  "Reads a run's manifest and a record of what the application did with the data, and\n"
                  "reports where they disagree. It is the only command that fails because of the\n"
                  "application rather than itself.",
                  verifyInput(), "rvane verify expectation-manifest.json response.json", {},
                  [](cli::streams& out, const cli::parsed& given) { return cli::verifyWith(out, given.rest); }, nullptr});
  table.push_back(cli::Command
      {"corrupt", "Damage a file this tool did not make.", "<file>",
       "Reads a comma separated file, works out what its columns hold from the values, and\n"
       "writes them back damaged beside a manifest of what should happen to each defect. What\n"
       "could not be worked out is listed rather than guessed. The layers --layers takes, what\n"
       "each needs of the file and which this build applies, are in docs/recipe.md.",
       "", "rvane corrupt --layers L2,L3 --rows 5% contacts.csv",
       cli::linesOf(cli::corruptFlagTable()),
       [](cli::streams& out, const cli::parsed& given) { return cli::corruptWith(out, given); }, nullptr});
  table.push_back(cli::Command{"validate", "Read a recipe and report every problem it has.", "<recipe>",
                  "Reports every problem at once rather than stopping at the first, and lists\n"
                  "separately what it did not check. A passing recipe says what would be generated,\n"
                  "not that the data exists. With --json the report is one JSON document on standard\n"
                  "output, printed for a recipe with problems too, and the run still ends with the\n"
                  "status of the problems.",
                  "", "rvane validate --json recipe.yaml", {},
                  [](cli::streams& out, const cli::parsed& given) { return cli::validateWith(out, given); }, nullptr, true});
  table.push_back(cli::Command
      {"quick", "Produce values, with no recipe and nothing written.", "<generator>",
       "Writes values of the named kind one to a line. It is the only command whose runs differ:\n"
       "without a seed it draws a new one every time, while naming a seed makes it repeatable.",
       "", "rvane quick pesel --count 10 --gender female",
       cli::quickFlagLines(), [](cli::streams& out, const cli::parsed& given) { return cli::quickWith(out, given); }, nullptr});
  table.push_back(cli::Command{"help", "Print this text, the help of one command, or what this build can generate.",
                  "[command|generators]",
                  "With nothing after it, prints what --help prints. A command named after it is\n"
                  "described with its flags. The word generators lists every value this build can fill\n"
                  "a field with, and the locales each can be produced in.",
                  "", "rvane help generators", {},
                  [](cli::streams& out, const cli::parsed& given) { return answerHelp(out, given.rest); }, helpInsteadOf});
  return table;
}

}  // namespace

const std::vector<cli::Command>& commands() {
  static const std::vector<cli::Command> kTable = buildCommands();
  return kTable;
}

const cli::Command* commandNamed(std::string_view name) {
  for (const cli::Command& c : commands()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

std::vector<std::string> commandNames() {
  std::vector<std::string> names;
  for (const cli::Command& c : commands()) names.push_back(c.name);
  std::sort(names.begin(), names.end());
  return names;
}

const std::vector<cli::flagLine>& reportFlags() {
  static const std::vector<cli::flagLine> kLines = {
      {.names = {"version"}, .isSwitch = true, .what = "Print the four version numbers this build speaks."},
      {.names = {"license"}, .isSwitch = true, .what = "Print the licenses of this tool and of everything inside it."},
  };
  return kLines;
}

}  // namespace rvane::tool
