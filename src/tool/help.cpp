/*
 * Builds the help texts as strings and hands them to the output streams. The Render functions only
 * return text; PrintHelp, PrintCommandHelp and AnswerHelp emit it. AnswerHelp picks among the
 * general help, the help of one command, the generator table and a refusal. The tables share one
 * pattern: collect the cells of a column, measure the widest in characters, then pad each cell to
 * that width, with parallel vectors tied together by index.
 */
#include "tool/help.h"

#include <algorithm>

#include "adapter/values/maker.h"
#include "command/generate/generate.h"
#include "shared/prose.h"
#include "shared/utf8.h"
#include "tool/reports.h"

namespace rvane::tool {

namespace {

// Measures in characters, as Padded does: "żółw" counts 4 although it takes 7 bytes, and a byte
// count here would widen its whole column. An empty list gives 0, and padding to 0 adds nothing.
std::size_t widest(const std::vector<std::string>& texts) {
  std::size_t most = 0;
  for (const std::string& t : texts) most = std::max(most, shared::CountRunes(t));
  return most;
}

std::string withoutTrailingBlanks(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string joinedBlocks(const std::vector<std::string>& blocks) { return shared::Joined(blocks, "\n\n"); }

// What a generator produces: its value type, and the identifier scheme behind it with the
// countries it is limited to.
std::string producedBy(const values::Maker& maker, const std::string& generator) {
  const std::optional<recipe::FieldType> type = maker.TypeOf(generator);
  // A generator without a type leaves the text empty, and a scheme is still appended to it.
  std::string text = type ? std::string(recipe::Text(*type)) : std::string();
  const std::optional<std::string> scheme = maker.SchemeOf(generator);
  if (!scheme) return text;
  // With type T, scheme S and countries A and B the result is "T (S, A, B only)"; with no
  // countries it is "T (S)".
  const std::vector<std::string> countries = maker.CountriesOf(generator);
  if (countries.empty()) return text + " (" + *scheme + ")";
  return text + " (" + *scheme + ", " + shared::Joined(countries) + " only)";
}

// The flags of the tool with no command: the reports, then the common flags.
std::vector<cli::FlagLine> topFlags() {
  // A copy, so that appending the common flags leaves the shared list of report flags as it was.
  std::vector<cli::FlagLine> lines = ReportFlags();
  lines.insert(lines.end(), cli::CommonFlags().begin(), cli::CommonFlags().end());
  return lines;
}

// Fixed text, not derived from the command table: a command or flag renamed there has to be
// renamed here too.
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

std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t length = shared::CountRunes(text);
  // The comparison guards an unsigned subtraction: width 3 and length 5 would wrap to a huge count
  // instead of giving -2.
  if (length < width) out.append(width - length, ' ');
  return out;
}

std::string RenderFlagList(std::string_view heading, const std::vector<cli::FlagLine>& lines) {
  std::vector<std::string> shown;
  // The printed form of each flag is kept because it is needed twice, for the width and for the
  // line; shown[i] belongs to lines[i].
  for (const cli::FlagLine& l : lines) shown.push_back(l.Shown());
  const std::size_t width = widest(shown);
  std::string out(heading);
  // The line feed comes before each entry, so an empty list yields the bare heading and the text
  // has no final line feed. Three blanks follow even the widest flag.
  for (std::size_t i = 0; i < lines.size(); ++i) out += "\n  " + Padded(shown[i], width) + "   " + lines[i].what;
  return out;
}

std::string RenderCommands() {
  std::vector<std::string> heads;
  for (const cli::Command& c : Commands()) heads.push_back(c.name + " " + c.arguments);
  const std::size_t width = widest(heads);
  std::string out = "Commands:";
  for (std::size_t i = 0; i < heads.size(); ++i) {
    // Index i names the same command in heads and in the table, since heads was filled in table
    // order.
    out += "\n  " + Padded(heads[i], width) + "   " + Commands()[i].summary;
  }
  out +=
      "\n\n  A run writes nothing until it has succeeded, so a run that fails or is"
      "\n  stopped leaves the output directory as it found it, and an existing file"
      "\n  stops the run rather than being overwritten.";
  return out;
}

std::string RenderExitCodes() {
  std::vector<std::string> lines;
  for (const cli::ExitEntry& e : cli::ExitTable()) {
    std::string code = std::to_string(e.code);
    // Right-aligns the code in three characters: "0" gets two blanks in front, "143" none. The
    // condition keeps the unsigned subtraction from wrapping for a longer code.
    code.insert(0, code.size() < 3 ? 3 - code.size() : 0, ' ');
    // Names are padded to a fixed 12, not to a measured width. "INTERRUPTED" has 11 characters and
    // so gets two blanks before its meaning; a name longer than 12 would push its own meaning to
    // the right.
    lines.push_back("  " + code + "  " + Padded(e.name, 12) + " " + std::string(e.meaning));
  }
  return shared::Joined(lines, "\n");
}

std::string UsageLine(const cli::Command& c) {
  std::string line = c.name;
  // Only the command's own flags count. A command that takes just the common ones, such as
  // validate, shows no "[flags]".
  if (!c.flags.empty()) line += " [flags]";
  if (!c.arguments.empty()) line += " " + c.arguments;
  return line;
}

std::string RenderCommandHelp(const cli::Command& c) {
  std::vector<std::string> blocks = {c.summary, c.what};
  // Optional blocks are left out when empty; pushing an empty one would print surplus blank lines.
  if (!c.input.empty()) blocks.push_back(c.input);
  blocks.push_back("Usage:\n  rvane " + UsageLine(c));
  blocks.push_back("Example:\n  " + c.example);
  if (!c.flags.empty()) blocks.push_back(RenderFlagList("Flags of " + c.name + ":", c.flags));
  // The common flags stand last in the help of each command, and the tests compare the end of the
  // text with them.
  blocks.push_back(RenderFlagList("Flags of the tool, accepted before or after the command:", cli::CommonFlags()));
  return joinedBlocks(blocks);
}

std::string RenderHelp() {
  return joinedBlocks({
      "rvane produces test data together with a manifest that says how the system under test should react to it.",
      exampleBlock(),
      "Usage:\n  rvane <command> [arguments]\n  rvane --version\n  rvane --license",
      RenderCommands(),
      RenderFlagList("Flags:", topFlags()),
      "Channels:\n"
      "  Data goes to standard output. The log goes to standard error. A run that\n"
      "  fails writes nothing to standard output, except validate --json, which\n"
      "  prints its report of the problems there and ends with their status.",
      "Exit codes:\n" + RenderExitCodes(),
  });
}

std::string RenderGenerators() {
  // What a generator is does not depend on the locale or the seed: the columns ask each locale.
  const values::Maker maker = command::generate::RecipeChecker();
  const std::vector<std::string> names = maker.Names();
  const std::vector<std::string> locales = values::Locales();
  std::vector<std::string> produces;
  for (const std::string& name : names) produces.push_back(producedBy(maker, name));
  // The column headings take part in the width, so a column of short cells still lines up under
  // its heading.
  const std::size_t nameWidth = std::max(widest(names), shared::CountRunes("generator"));
  const std::size_t producesWidth = std::max(widest(produces), shared::CountRunes("produces"));

  std::string header = "  " + Padded("generator", nameWidth) + "   " + Padded("produces", producesWidth);
  // A locale column is as wide as the locale's name, which is why the cells below are padded to
  // the length of that name.
  for (const std::string& locale : locales) header += "   " + locale;
  header += "   settings";
  std::vector<std::string> rows = {withoutTrailingBlanks(header)};
  std::vector<std::string> refusals;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string row = "  " + Padded(names[i], nameWidth) + "   " + Padded(produces[i], producesWidth);
    for (const std::string& locale : locales) {
      // One answer serves both the mark in the table and, when it is a refusal, the line
      // explaining it below.
      const fault::Status can = maker.CanProduce(names[i], locale);
      row += "   " + Padded(can.ok() ? "yes" : "no", shared::CountRunes(locale));
      if (!can.ok()) refusals.push_back("  " + names[i] + " in " + locale + ": " + can.error().Text());
    }
    // The settings are the last column and are not padded. A generator with none would leave the
    // column gap at the end of the row, so the trailing blanks are cut.
    row += "   " + shared::Joined(maker.SettingsOf(names[i]));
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
  // The heading of the reasons appears only when at least one cell says no.
  if (!refusals.empty()) {
    text += "\n\nWhere a column says no, this build has nothing to draw from:\n" + shared::Joined(refusals, "\n");
  }
  return text;
}

std::optional<fault::Error> PrintHelp(cli::Streams& out) {
  // The result is empty on each call; the signature is that of the other report printers,
  // PrintVersion and PrintLicense.
  out.emit(RenderHelp());
  return std::nullopt;
}

cli::ExitCode PrintCommandHelp(cli::Streams& out, const cli::Command& c) {
  out.emit(RenderCommandHelp(c));
  return cli::Finish(out, cli::kCodeOK);
}

std::vector<std::string> HelpTopics() {
  std::vector<std::string> topics = CommandNames();
  // Not a command, so it is added by hand. A further topic needs an entry here, which makes it an
  // allowed word and a possible suggestion, and a branch in AnswerHelp that prints it.
  topics.emplace_back("generators");
  return topics;
}

cli::ExitCode AnswerHelp(cli::Streams& out, const std::vector<std::string>& subjects) {
  if (subjects.empty()) {
    out.emit(RenderHelp());
    return cli::Finish(out, cli::kCodeOK);
  }
  // Tested before any word is looked up, so two unknown words get this refusal as well. The
  // suggestion repeats the first word unchecked: "help quick generate" leads to "rvane help
  // quick".
  if (subjects.size() > 1) {
    return cli::Fail(out, fault::Error::Refusal(fault::Kind::kUsage, "help describes one command at a time",
                                           "each command has its own flags and its own answer",
                                           "one command name, or nothing at all", "rvane help " + subjects[0]));
  }
  const std::string& word = subjects[0];
  // Comes before the command lookup, so this word means the generator table whatever the command
  // table holds.
  if (word == "generators") {
    out.emit(RenderGenerators());
    return cli::Finish(out, cli::kCodeOK);
  }
  if (const cli::Command* named = CommandNamed(word)) return PrintCommandHelp(out, *named);
  const std::vector<std::string> known = HelpTopics();
  // Empty when no topic is close enough: "qucik" finds "quick", while "zzzzzzzz" finds nothing and
  // the advice falls back to plain "rvane help".
  const std::optional<std::string> near = shared::Meant(word, known);
  return cli::Fail(
      out, fault::Error::Refusal(fault::Kind::kUsage, "no help for " + word,
                                 "help describes a command this build has, or the generators it can fill a field with",
                                 shared::Joined(known), near ? "rvane help " + *near : "rvane help"));
}

}  // namespace rvane::tool
