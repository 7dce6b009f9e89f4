/*
 * Checks the help in two ways: by running the tool in process with string sinks as its output
 * channels, which covers dispatch, exit status and the split between the channels, and by calling
 * the Render functions directly. Many expected texts are written out in full. A change to a
 * summary, a flag description, an exit code or the order of commands therefore has to be made here
 * as well.
 */
#include "tool/help.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "shared/prose.h"
#include "tool/dispatch.h"

namespace rvane::tool {
namespace {

struct Outcome {
  int code;
  std::string out, err;
};

// The arguments leave out the program name: the first one is already the command or flag. The
// sinks live in this function, so their texts are taken into the Outcome before it returns.
Outcome run(std::vector<std::string> args) {
  json::StringSink out, err;
  cli::Environment env;
  env.Args = std::move(args);
  env.Stdout = &out;
  env.Stderr = &err;
  const int code = Run(env);
  return {code, out.Text(), err.Text()};
}

std::string lastLine(const std::string& text) {
  // Drops the line feed that ends the output, since otherwise the search below would find that one
  // and return an empty line. "a\nb\n" becomes "a\nb" and gives "b". With no other line feed, npos
  // + 1 wraps to 0 and the whole body is the last line.
  const std::string body = text.substr(0, text.size() - 1);
  return body.substr(body.rfind('\n') + 1);
}

// Every flag the parser of a command takes stands in the command's help, and every flag the help
// lists is taken: a flag line printed as the parser does not read it, or the other way round,
// fails here.
TEST(Help, EveryDeclaredFlagIsDocumentedAndNoOther) {
  for (const cli::Command& c : Commands()) {
    cli::FlagSet parsedBy(c.name);
    // Fills the set the way the parser declares its flags, which gives the test a second source to
    // hold the help text against.
    cli::DeclareFlags(parsedBy, c);
    const std::string text = RenderCommandHelp(c);
    std::vector<std::string> documented;
    for (const std::vector<cli::FlagLine>* lines : {&c.flags, &cli::CommonFlags()}) {
      for (const cli::FlagLine& l : *lines) {
        // The line feed and two blanks in front and the blank behind tie the match to the start of
        // a flag line, so a flag merely mentioned in a description does not count.
        EXPECT_NE(text.find("\n  " + l.Shown() + " "), std::string::npos) << c.name << ": " << l.Shown();
        for (const std::string& s : l.Spellings()) documented.push_back(s);
      }
    }
    // The two lists are compared element by element, so the collected spellings need the order in
    // which the parser returns its own. Being a list and not a set, it also shows a flag that is
    // documented twice.
    std::sort(documented.begin(), documented.end());
    EXPECT_EQ(documented, parsedBy.Spellings()) << c.name;
  }
  // The top-level flags, as the refusal of a run with no command lists them.
  std::vector<std::string> documented;
  for (const std::vector<cli::FlagLine>* lines : {&ReportFlags(), &cli::CommonFlags()}) {
    for (const cli::FlagLine& l : *lines) {
      for (const std::string& s : l.Spellings()) documented.push_back(s);
    }
  }
  std::sort(documented.begin(), documented.end());
  // "-h" comes last because '-' sorts before 'h', which puts each "--" spelling ahead of it.
  EXPECT_EQ(shared::Joined(documented), "--help, --json, --license, --no-color, --quiet, --verbose, --version, -h");
}

// Four refusals: a word close to the extra topic, one close to a command, one close to nothing,
// and two words at once. They differ in the "try" line, which shows where the suggestion came
// from.
TEST(Help, AnswersOfTheHelpCommand) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{"help", "genrators"}, 2,
       "error: no help for genrators\n"
       "       help describes a command this build has, or the generators it can fill a field with\n"
       "       allowed: corrupt, generate, help, quick, validate, verify, generators\n"
       "       try: rvane help generators\n"},
      {{"help", "qucik"}, 2,
       "error: no help for qucik\n"
       "       help describes a command this build has, or the generators it can fill a field with\n"
       "       allowed: corrupt, generate, help, quick, validate, verify, generators\n"
       "       try: rvane help quick\n"},
      {{"help", "zzzzzzzz"}, 2,
       "error: no help for zzzzzzzz\n"
       "       help describes a command this build has, or the generators it can fill a field with\n"
       "       allowed: corrupt, generate, help, quick, validate, verify, generators\n       try: rvane help\n"},
      {{"help", "quick", "generate"}, 2,
       "error: help describes one command at a time\n       each command has its own flags and its own answer\n"
       "       allowed: one command name, or nothing at all\n       try: rvane help quick\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = run(c.args);
    // The label reads the second argument, so each case needs at least two.
    EXPECT_EQ(o.code, c.code) << c.args[1];
    EXPECT_EQ(o.err, c.err);
    // A refusal belongs on the error channel alone; a program reading standard output must receive
    // nothing.
    EXPECT_EQ(o.out, "");
  }
}

TEST(Help, EveryWayOfAskingGivesTheSameText) {
  const Outcome general = run({"--help"});
  EXPECT_EQ(general.code, 0);
  EXPECT_EQ(general.err, "");
  EXPECT_EQ(run({"-h"}).out, general.out);
  EXPECT_EQ(run({"help"}).out, general.out);
  for (const cli::Command& c : Commands()) {
    const Outcome asked = run({"help", c.name});
    EXPECT_EQ(asked.code, 0) << c.name;
    // The added line feed is the one the output stream puts after a text; the Render functions
    // return none.
    EXPECT_EQ(asked.out, RenderCommandHelp(c) + "\n");
    // The help flag wins over missing arguments: "verify --help" names neither manifest nor
    // response and still prints the help.
    EXPECT_EQ(run({c.name, "--help"}).out, asked.out) << c.name;
    EXPECT_EQ(run({c.name, "-h"}).out, asked.out) << c.name;
  }
  EXPECT_EQ(run({"help", "generators"}).out, RenderGenerators() + "\n");
}

TEST(Help, GeneralHelpBlocksAndItsLastLine) {
  const std::string text = RenderHelp();
  EXPECT_TRUE(text.starts_with("rvane produces test data together with a manifest that says how the system under "
                               "test should react to it.\n\nExamples:\n  rvane quick pesel\n"));
  EXPECT_TRUE(text.ends_with("\n  143  TERMINATED   stopped by the system (SIGTERM)"));
  // The same last line once more, now taken from real output, where the final line feed has been
  // added.
  EXPECT_EQ(lastLine(run({"--help"}).out), "  143  TERMINATED   stopped by the system (SIGTERM)");
  EXPECT_NE(text.find("\n\nUsage:\n  rvane <command> [arguments]\n  rvane --version\n  rvane --license\n\n"),
            std::string::npos);
  // The widest flags of this list have 10 characters, such as "--no-color", so "--verbose" with 9
  // gets one blank of padding and three of gap.
  EXPECT_NE(text.find("\n  --verbose    Print progress detail of long runs on the log channel.\n"), std::string::npos);
  EXPECT_NE(text.find("\n  --quiet      Print only warnings and failures on the log channel.\n"), std::string::npos);
}

TEST(Help, CommandListAndExitCodesArePadded) {
  const std::string commands = RenderCommands();
  // "verify <manifest> <response>" is the widest head with 28 characters; "generate <recipe>" has
  // 17 and so gets 11 blanks of padding before the gap of three.
  EXPECT_TRUE(commands.starts_with(
      "Commands:\n"
      "  generate <recipe>              Produce the dataset a recipe describes.\n"
      "  verify <manifest> <response>   Compare a manifest against what your application did.\n"));
  EXPECT_TRUE(commands.ends_with("\n\n  A run writes nothing until it has succeeded, so a run that fails or is\n"
                                 "  stopped leaves the output directory as it found it, and an existing file\n"
                                 "  stops the run rather than being overwritten."));
  const std::string codes = RenderExitCodes();
  EXPECT_TRUE(codes.starts_with("    0  OK           the run succeeded\n    1  RUNTIME      a tool failure"));
  EXPECT_NE(codes.find("\n    6  IO           a read or a write failed\n"
                       "  129  TERMINATED   stopped because the terminal or session closed (SIGHUP)\n"
                       "  130  INTERRUPTED  stopped by the user (SIGINT, Ctrl-C)\n"
                       "  131  INTERRUPTED  stopped by the user (SIGQUIT, Ctrl-\\)\n"
                       "  143  TERMINATED   stopped by the system (SIGTERM)"),
            std::string::npos)
      << codes;
}

// One flag per case, ownFlags, goes with two things that must agree: "[flags]" in the usage line
// and a "Flags of" block in the help.
TEST(Help, UsageLinesAndTheBlocksOfOneCommand) {
  struct Case {
    std::string name, usage;
    bool ownFlags;
  } cases[] = {{"generate", "generate [flags] <recipe>", true},
               {"verify", "verify <manifest> <response>", false},
               {"corrupt", "corrupt [flags] <file>", true},
               {"validate", "validate <recipe>", false},
               {"quick", "quick [flags] <generator>", true},
               {"help", "help [command|generators]", false}};
  for (const Case& c : cases) {
    const cli::Command* doc = CommandNamed(c.name);
    // Stops the test at once, because the pointer is dereferenced on the following lines.
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(UsageLine(*doc), c.usage);
    const std::string text = RenderCommandHelp(*doc);
    // Matching usage and example as one string also proves that they are neighbours with exactly
    // one empty line between them.
    EXPECT_NE(text.find("\n\nUsage:\n  rvane " + c.usage + "\n\nExample:\n  " + doc->example + "\n\n"),
              std::string::npos)
        << c.name;
    // Compares presence with expectation, so a surplus block fails just as a missing one does.
    EXPECT_EQ(text.find("Flags of " + c.name + ":") != std::string::npos, c.ownFlags) << c.name;
    EXPECT_TRUE(text.ends_with(
        "Flags of the tool, accepted before or after the command:\n"
        "  --json       Print machine readable output. Supported by --version, --license, validate and generate. "
        "One report at a time.\n"
        "  --no-color   Turn color off even when the output is a terminal.\n"
        "  --quiet      Print only warnings and failures on the log channel.\n"
        "  --verbose    Print progress detail of long runs on the log channel.\n"
        "  -h, --help   Print this text."))
        << c.name;
  }
}

TEST(Help, ManifestFormsAndTheResponseExample) {
  const std::string generate = run({"help", "generate"}).out;
  EXPECT_NE(generate.find("\n  --manifest <form>   Also write the manifest in this form beside the JSON one: gherkin, "
                          "csv, markdown. Without it only the JSON is written.\n"),
            std::string::npos);
  // Compares positions, which fixes the order of the flags. A missing --dialect would give npos,
  // the largest value, and fail.
  EXPECT_LT(generate.find("--dialect <name>"), generate.find("--manifest <form>"));
  const std::string corrupt = run({"help", "corrupt"}).out;
  EXPECT_LT(corrupt.find("--locale <name>"), corrupt.find("--manifest <form>"));
  const std::string verify = run({"help", "verify"}).out;
  // The example spans several lines, and its line breaks and indentation must survive rendering
  // unchanged.
  EXPECT_NE(verify.find("\n  {\"spec_version\": \"0.2\", \"rows\": [\n"
                        "    {\"row\": 1, \"verdict\": \"rejected\", \"code\": \"ERR_CHECKSUM\"},\n"
                        "    {\"row\": 2, \"verdict\": \"accepted\"}]}\n"),
            std::string::npos);
}

// A flag list pads to the widest flag of its own list, counting characters rather than bytes.
TEST(Help, FlagListPadsByCharacters) {
  // "--żółw <x>" has 10 characters in 13 bytes. "--ab" therefore gets 6 blanks of padding and 3 of
  // gap; counting bytes would give it 12 in all.
  EXPECT_EQ(RenderFlagList("Flags:", {{.names = {"ab"}, .isSwitch = true, .what = "one"},
                                      {.names = {"żółw"}, .valueName = "x", .what = "two"}}),
            "Flags:\n  --ab         one\n  --żółw <x>   two");
}

}  // namespace
}  // namespace rvane::tool
