/*
 * Builds the help texts of the tool and answers the help command with them. The command and flag
 * documents are function-local statics, built on first use and then shared by const reference; the
 * command documents draw on the flag tables of generate, corrupt and quick. The render functions
 * turn them into plain strings, as blocks parted by blank lines or as columns padded to the widest
 * label. Only the last three functions write to the streams, and answerHelp picks the text that
 * fits the words given.
 */
#include "cli/help.h"

#include <algorithm>

#include "adapter/manifestexport/export.h"
#include "adapter/responsejson/load.h"
#include "adapter/values/maker.h"
#include "cli/corrupt.h"
#include "cli/dispatch.h"
#include "cli/generate.h"
#include "cli/quick.h"
#include "cli/reports.h"
#include "domain/recipe/recipe.h"
#include "shared/prose.h"
#include "shared/utf8.h"

namespace rvane::cli {

namespace {

// Counts characters as padded does; measured in bytes, a label with a two-byte letter would push
// its column out of line. An empty list gives 0.
std::size_t widest(const std::vector<std::string>& texts) {
  std::size_t most = 0;
  for (const std::string& t : texts) most = std::max(most, shared::CountRunes(t));
  return most;
}

// Needed for a table row whose generator has no settings, which would otherwise end in the blanks
// of the column gap. Tabs are kept.
std::string withoutTrailingBlanks(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string joinedBlocks(const std::vector<std::string>& blocks) { return shared::Joined(blocks, "\n\n"); }

std::string verifyInput() {
  std::string text =
      "The response is a JSON file your own test writes after the application has read the data,\n"
      "with one entry for each row it took or refused. A row is numbered within its table, the\n"
      "first record after the header being 1:";
  // Each sample line brings the line feed before it, which is why the text above ends at its colon
  // and the text below starts with a line feed.
  for (const std::string& line : responsejson::Example("")) text += "\n  " + line;
  text +=
      "\nA row left out is reported as never answered, which fails the run. A dataset of several\n"
      "tables names the table of each row in \"entity\". The optional code, message, stored and\n"
      "warnings each let the report say more about what the application did.\n"
      "A damaged value that should be taken, taken and shown in \"stored\" as held otherwise\n"
      "than it was sent, is a disagreement (the same text in NFC counts as kept); without\n"
      "\"stored\", what is held is not examined. Rows refused although nothing\n"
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

// Documents are filled by position, and the order of the calls is the order renderCommands prints.
// This runs while the static in commandDocs is being initialized, so neither it nor a flag table
// it asks for may call commandDocs: entering that initialization again is undefined behavior.
std::vector<commandDoc> buildCommandDocs() {
  std::vector<commandDoc> docs;
  docs.push_back(
      {"generate", "Produce the dataset a recipe describes.", "<recipe>",
       "Reads a recipe, produces its records and writes them as CSV, JSON or SQL statements\n"
       "beside a note of what the run made. Nothing appears under its final name until the whole\n"
       "run has succeeded, so a failed or stopped run leaves nothing behind. With --verbose the\n"
       "log channel shows each table's progress and how long it took. The layers of damage a\n"
       "policy can name, what each needs of the data and which this build applies, are in\n"
       "docs/recipe.md.",
       "", "rvane generate --out ./data recipe.yaml",
       docsOf(generateFlagTable())});
  docs.push_back({"verify", "Compare a manifest against what your application did.", "<manifest> <response>",
                  "Reads a run's manifest and a record of what the application did with the data, and\n"
                  "reports where they disagree. It is the only command that fails because of the\n"
                  "application rather than itself.",
                  verifyInput(), "rvane verify expectation-manifest.json response.json", {}});
  docs.push_back(
      {"corrupt", "Damage a file this tool did not make.", "<file>",
       "Reads a comma separated file, works out what its columns hold from the values, and\n"
       "writes them back damaged beside a manifest of what should happen to each defect. What\n"
       "could not be worked out is listed rather than guessed. The layers --layers takes, what\n"
       "each needs of the file and which this build applies, are in docs/recipe.md.",
       "", "rvane corrupt --layers L2,L3 --rows 5% contacts.csv",
       docsOf(corruptFlagTable())});
  // The empty string holds the place of the input paragraph. Without it the example would slide
  // into that place, leave the example itself empty, and still compile.
  docs.push_back({"validate", "Read a recipe and report every problem it has.", "<recipe>",
                  "Reports every problem at once rather than stopping at the first, and lists\n"
                  "separately what it did not check. A passing recipe says what would be generated,\n"
                  "not that the data exists. With --json the report is one JSON document on standard\n"
                  "output, printed for a recipe with problems too, and the run still ends with the\n"
                  "status of the problems.",
                  "", "rvane validate --json recipe.yaml", {}});
  docs.push_back(
      {"quick", "Produce values, with no recipe and nothing written.", "<generator>",
       "Writes values of the named kind one to a line. It is the only command whose runs differ:\n"
       "without a seed it draws a new one every time, while naming a seed makes it repeatable.",
       "", "rvane quick pesel --count 10 --gender female",
       [] {
         // The table's flags, then the one generator setting the help describes.
         std::vector<flagDoc> flags = docsOf(quickFlagTable());
         // quickFlagTable has no generator settings, since quickFlagLines adds them from
         // SettingNames, so this line is put in by hand. settingHelp in quick.cpp holds the same
         // wording; a change to one belongs in both.
         flags.push_back({"--pattern <pattern>", {"--pattern"},
                          "The shape of a SKU: # for a digit, ? for a capital letter, * for either, anything else as "
                          "written, such as 'SKU-??####'. Quote it, since a shell reads those three "
                          "characters. It is not a regular expression, and it is refused for a generator that "
                          "takes no pattern."});
         return flags;
       }()});
  docs.push_back({"help", "Print this text, the help of one command, or what this build can generate.",
                  "[command|generators]",
                  "With nothing after it, prints what --help prints. A command named after it is\n"
                  "described with its flags. The word generators lists every value this build can fill\n"
                  "a field with, and the locales each can be produced in.",
                  "", "rvane help generators", {}});
  return docs;
}

// Matches the exact name. The pointer leads into the static list of commandDocs, so it stays valid
// after the call and is not the caller's to free; nullptr means no such command.
const commandDoc* docOf(std::string_view name) {
  for (const commandDoc& doc : commandDocs()) {
    if (doc.name == name) return &doc;
  }
  return nullptr;
}

// What a generator produces: its value type, and the identifier scheme behind it with the
// countries it is limited to.
std::string producedBy(const values::Maker& source, const std::string& generator) {
  // Stops at the first thing missing. With type string, scheme X and the one country PL the cell
  // reads "string (X, PL only)", without countries "string (X)", and without a scheme just
  // "string".
  std::string text = source.TypeOf(generator).value_or("");
  const std::optional<std::string> scheme = source.SchemeOf(generator);
  if (!scheme) return text;
  const std::vector<std::string> countries = source.CountriesOf(generator);
  if (countries.empty()) return text + " (" + *scheme + ")";
  return text + " (" + *scheme + ", " + shared::Joined(countries) + " only)";
}

std::string exampleBlock() {
  return "Examples:\n"
         "  rvane quick pesel\n"
         "      One valid value and nothing else: the shortest thing the tool does, and the\n"
         "      only one whose runs differ, since without --seed it draws a new seed each time.\n"
         "  rvane generate recipe.yaml\n"
         "      The dataset the recipe describes, written where the recipe says, beside a\n"
         "      note of what the run made.\n"
         "  rvane validate recipe.yaml\n"
         "      Every problem of a recipe at once, each with where it is and what to do,\n"
         "      and what a run of it would write when it has none.\n"
         "  rvane corrupt --layers L2,L3 contacts.csv\n"
         "      Damage a file the tool did not make, and say beside it what should happen\n"
         "      to every defect.";
}

}  // namespace

std::string manifestFlagHelp() {
  return "Also write the manifest in this form beside the JSON one: " + shared::Joined(manifestexport::Forms()) +
         ". Without it only the JSON is written.";
}

std::string overwriteFlagHelp() {
  return "Write over files that are already there. Without it an existing file stops the run.";
}

std::string padded(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t length = shared::CountRunes(text);
  // The comparison guards an unsigned subtraction: for 7 characters and a width of 5, width -
  // length would wrap to a huge count of blanks. "ab" at width 5 gets three.
  if (length < width) out.append(width - length, ' ');
  return out;
}

// A list of its own because it is printed in two places, as the tail of flagDocs and under each
// command. The first text is the label as printed and the braces hold its separate spellings.
const std::vector<flagDoc>& crossCuttingFlagDocs() {
  static const std::vector<flagDoc> docs = {
      {"--json", {"--json"},
       "Print machine readable output. Supported by --version, --license, validate and generate. One report at a time."},
      {"--no-color", {"--no-color"}, "Turn color off even when the output is a terminal."},
      {"--quiet", {"--quiet"}, "Print only warnings and failures on the log channel."},
      {"--verbose", {"--verbose"}, "Print progress detail of long runs on the log channel."},
      {"-h, --help", {"-h", "--help"}, "Print this text."},
  };
  return docs;
}

const std::vector<flagDoc>& flagDocs() {
  static const std::vector<flagDoc> docs = [] {
    std::vector<flagDoc> all = {
        {"--version", {"--version"}, "Print the four version numbers this build speaks."},
        {"--license", {"--license"}, "Print the licenses of this tool and of everything inside it."},
    };
    for (const flagDoc& d : crossCuttingFlagDocs()) all.push_back(d);
    return all;
  }();
  return docs;
}

// Later calls return the same vector, which docOf relies on for its pointer and renderCommands for
// matching by index.
const std::vector<commandDoc>& commandDocs() {
  static const std::vector<commandDoc> docs = buildCommandDocs();
  return docs;
}

// Takes two passes, since the label column's width is known only once each label is measured. With
// "--json" and "--no-color" it is 10, so the first gets four blanks before the gap of three. Each
// line starts with its line feed, so an empty list gives the heading alone. A line feed inside a
// description would continue at the left edge.
std::string renderFlagList(std::string_view heading, const std::vector<flagDoc>& docs) {
  std::vector<std::string> shown;
  for (const flagDoc& d : docs) shown.push_back(d.shown);
  const std::size_t width = widest(shown);
  std::string out(heading);
  for (const flagDoc& d : docs) out += "\n  " + padded(d.shown, width) + "   " + d.what;
  return out;
}

std::string renderCommands() {
  std::vector<std::string> heads;
  // heads keeps the order of commandDocs, so index i below means the same command in both. The
  // head of verify is the longest with 28 characters, so that of corrupt, with 14, gets 14 blanks.
  for (const commandDoc& d : commandDocs()) heads.push_back(d.name + " " + d.arguments);
  const std::size_t width = widest(heads);
  std::string out = "Commands:";
  for (std::size_t i = 0; i < heads.size(); ++i) {
    out += "\n  " + padded(heads[i], width) + "   " + commandDocs()[i].summary;
  }
  out +=
      "\n\n  A run writes nothing until it has succeeded, so a run that fails or is"
      "\n  stopped leaves the output directory as it found it, and an existing file"
      "\n  stops the run rather than being overwritten.";
  return out;
}

std::string renderExitCodes() {
  std::vector<std::string> lines;
  for (const exitEntry& e : exitTable()) {
    std::string code = std::to_string(e.code);
    // Sets the code flush right in three columns, so 0 gets two blanks and 10 one. The size test
    // keeps the unsigned subtraction from wrapping for a longer code.
    code.insert(0, code.size() < 3 ? 3 - code.size() : 0, ' ');
    lines.push_back("  " + code + "  " + padded(e.name, 12) + " " + std::string(e.meaning));
  }
  return shared::Joined(lines, "\n");
}

std::string usageLine(const commandDoc& doc) {
  std::string line = doc.name;
  // Looks at the command's own flags only: verify has none and shows no "[flags]", though the
  // flags of the tool still apply to it.
  if (!doc.flags.empty()) line += " [flags]";
  if (!doc.arguments.empty()) line += " " + doc.arguments;
  return line;
}

std::string renderCommandHelp(const commandDoc& doc) {
  std::vector<std::string> blocks = {doc.summary, doc.what};
  // An empty block would still get its separators and print as extra blank lines, so empty parts
  // are left out. validate thus has five blocks, while verify gains its input paragraph and quick
  // its own flag list.
  if (!doc.input.empty()) blocks.push_back(doc.input);
  blocks.push_back("Usage:\n  rvane " + usageLine(doc));
  blocks.push_back("Example:\n  " + doc.example);
  if (!doc.flags.empty()) blocks.push_back(renderFlagList("Flags of " + doc.name + ":", doc.flags));
  blocks.push_back(renderFlagList("Flags of the tool, accepted before or after the command:", crossCuttingFlagDocs()));
  return joinedBlocks(blocks);
}

std::string renderHelp() {
  return joinedBlocks({
      "rvane produces test data together with a manifest that says how the system under test should react to it.",
      exampleBlock(),
      "Usage:\n  rvane <command> [arguments]\n  rvane --version\n  rvane --license",
      renderCommands(),
      renderFlagList("Flags:", flagDocs()),
      "Channels:\n"
      "  Data goes to standard output. The log goes to standard error. A run that\n"
      "  fails writes nothing to standard output, except validate --json, which\n"
      "  prints its report of the problems there and ends with their status.",
      "Exit codes:\n" + renderExitCodes(),
  });
}

std::string renderGenerators() {
  // The maker is only questioned here, not asked for a value. The table's columns come from
  // values::Locales(), not from the locale given here.
  const values::Maker source = values::Maker::New(recipe::kDefaultLocale, "help");
  const std::vector<std::string> names = source.Names();
  const std::vector<std::string> locales = values::Locales();
  std::vector<std::string> produces;
  for (const std::string& name : names) produces.push_back(producedBy(source, name));
  // The headings count towards the widths too, or "generator" would stick out over a column of
  // shorter names.
  const std::size_t nameWidth = std::max(widest(names), shared::CountRunes("generator"));
  const std::size_t producesWidth = std::max(widest(produces), shared::CountRunes("produces"));

  std::string header = "  " + padded("generator", nameWidth) + "   " + padded("produces", producesWidth);
  for (const std::string& locale : locales) header += "   " + locale;
  header += "   settings";
  std::vector<std::string> rows = {withoutTrailingBlanks(header)};
  std::vector<std::string> refusals;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string row = "  " + padded(names[i], nameWidth) + "   " + padded(produces[i], producesWidth);
    for (const std::string& locale : locales) {
      const fault::Status can = source.CanProduce(names[i], locale);
      // The cell is as wide as the locale heading its column: under a five-character locale "yes"
      // gets two blanks and "no" three.
      row += "   " + padded(can.ok() ? "yes" : "no", shared::CountRunes(locale));
      if (!can.ok()) refusals.push_back("  " + names[i] + " in " + locale + ": " + can.error().Text());
    }
    row += "   " + shared::Joined(source.SettingsOf(names[i]));
    rows.push_back(withoutTrailingBlanks(row));
  }
  std::string text =
      "Generators this build can fill a field with.\n"
      "A recipe names one like this:   pesel: { generator: pesel }\n\n" +
      shared::Joined(rows, "\n") +
      "\n\nThe locale columns are the locales this build carries word lists for, and the only\n"
      "ones a recipe or corrupt --locale may name. quick --locale may name another, and then\n"
      "only the generators that need no list can be filled.\n"
      "The settings are further keys of the field the generator takes, such as\n"
      "  code: { generator: sku, pattern: \"SKU-??####\" }";
  if (!refusals.empty()) {
    text += "\n\nWhere a column says no, this build has nothing to draw from:\n" + shared::Joined(refusals, "\n");
  }
  return text;
}

// Does not call finish, so the exit status is left to the caller.
std::optional<fault::Error> printHelp(streams& out) {
  out.emit(renderHelp());
  return std::nullopt;
}

exitCode printCommandHelp(streams& out, std::string_view name) {
  const commandDoc* doc = docOf(name);
  // answerHelp has looked the name up before it calls, so this branch is for other callers. It
  // ends as a runtime failure, where answerHelp gives a usage message with suggestions.
  if (doc == nullptr) {
    return fail(out, fault::Error::New(fault::Kind::Runtime, "no help for the command " + std::string(name)));
  }
  out.emit(renderCommandHelp(*doc));
  return finish(out, codeOK);
}

// The two tests on the number of words come first, so that below them exactly one is left to read.
// Whatever is neither generators nor a command goes to usage, with a suggestion when a known word
// is near.
exitCode answerHelp(streams& out, const std::vector<std::string>& subjects) {
  if (subjects.empty()) {
    out.emit(renderHelp());
    return finish(out, codeOK);
  }
  if (subjects.size() > 1) {
    return usage(out, {"help describes one command at a time", "each command has its own flags and its own answer",
                       "one command name, or nothing at all", "rvane help " + subjects[0]});
  }
  const std::string& word = subjects[0];
  if (word == "generators") {
    out.emit(renderGenerators());
    return finish(out, codeOK);
  }
  if (docOf(word) != nullptr) return printCommandHelp(out, word);
  std::vector<std::string> known = commandNames();
  // generators is a subject of help but no command, so it is added before the list serves both the
  // search and the printed choices.
  known.push_back("generators");
  const std::optional<std::string> near = shared::Nearest(word, known);
  return usage(out, {"no help for " + word,
                     "help describes a command this build has, or the generators it can fill a field with",
                     shared::Joined(known), near ? "rvane help " + *near : "rvane help"});
}

}  // namespace rvane::cli
