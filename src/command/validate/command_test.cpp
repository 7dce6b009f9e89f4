/*
 * Pins the exact text of the two report writers, for people on the log channel and for programs on
 * the data channel. Reports and answers are built by hand, so neither the recipe reader nor the
 * planner runs here. The fixtures withProblems, clean and planned go through reported, which runs
 * one writer over in-memory sinks and returns what each channel received. Whole strings are
 * compared, so a change of wording, member order or line ending shows up as a failure.
 */
#include "command/validate/command.h"

#include <gtest/gtest.h>

#include "adapter/json/write.h"

namespace rvane::command::validate {
namespace {

rvane::validate::Report withProblems() {
  rvane::validate::Report r;
  r.Name = "shop.yaml";
  r.Entities = 2;
  r.Fields = 5;
  r.Problems = {
      {"entities.a.count", "the number of rows is below zero", "zero or more", "", 5},
      {"policy.rows", "policy.rows says \"10\"", "", "write a percentage", 0},
      // The syntax problems say their line in the text, so a whole-file problem is its text alone.
      {"", "line 3: a tab stands where YAML wants blanks", "", "indent with blanks", 3},
  };
  // A single note, so that the headline is tested in the singular, "1 part of the recipe is".
  r.Unchecked = {{"output.dialect", "sqlserver", "not checked against a server"}};
  return r;
}

// No problems and no notes, with counts of one so that the singular wording "1 entity and 1 field"
// is covered. Tests add to the copy they get.
rvane::validate::Report clean() {
  rvane::validate::Report r;
  r.Name = "ok.yaml";
  r.Entities = 1;
  r.Fields = 1;
  return r;
}

// An answer with one warning and one implied rule. Its lines map stays empty, so a test that wants
// a line number beside the warning has to fill it in.
WhatARunWouldDo planned() {
  WhatARunWouldDo a;
  a.tables = 1;
  a.rows = 1;
  a.notes = {{"output.delimiter", "the json form has no delimiter"}};
  a.implied = {{"person", recipe::Rule{"pesel", recipe::RuleKind::kMatches, {"birth", "sex"}}}};
  return a;
}

// What each channel received, held as strings of its own so that it outlives the sinks inside
// reported.
struct written {
  std::string data, log;
};

// Picks the writer as the command does for its --json flag, but ends no command, so the failure
// line that would follow a report is not in the result.
written reported(const rvane::validate::Report& report, const WhatARunWouldDo& answer, bool json,
                 cli::Verbosity level = cli::Verbosity::kLevelNormal) {
  json::StringSink data, log;
  cli::Streams out(data, &log, false);
  out.level = level;
  if (json) {
    WriteJSONReport(out, report, answer);
  } else {
    WriteReport(out, report, answer);
  }
  return {data.Text(), log.Text()};
}

TEST(ValidateReport, EachProblemWithItsPathAndLineThenTheUncheckedAndNothingMore) {
  // The answer is deliberately a full one: its warning, implied rule and counts must all be
  // missing from the text below, which proves that problems end the report.
  const written w = reported(withProblems(), planned(), false);
  EXPECT_EQ(w.data, "");
  EXPECT_EQ(w.log,
            "error: entities.a.count (line 5): the number of rows is below zero\n"
            "       allowed: zero or more\n"
            "error: policy.rows: policy.rows says \"10\"\n"
            "       try: write a percentage\n"
            "error: line 3: a tab stands where YAML wants blanks\n"
            "       try: indent with blanks\n"
            "warning: 1 part of the recipe is not checked or not carried out\n"
            "       output.dialect: sqlserver - not checked against a server\n");
}

TEST(ValidateReport, ARecipeWithoutProblemsAtEachVerbosity) {
  struct Case {
    cli::Verbosity level;
    std::string want;
  } cases[] = {
      {cli::Verbosity::kLevelNormal,
       "warning: output.delimiter: the json form has no delimiter\n"
       "       person: pesel follows birth and sex, though no rule says so\n"
       "ok.yaml can be used. Understood 1 entity and 1 field.\n"
       "A run of it would write 1 row in 1 table.\n"},
      // The warnings stay; the detail lines and the notes go.
      {cli::Verbosity::kLevelQuiet, "warning: output.delimiter: the json form has no delimiter\n"},
  };
  for (const Case& c : cases) {
    const written w = reported(clean(), planned(), false, c.level);
    EXPECT_EQ(w.log, c.want);
    EXPECT_EQ(w.data, "");
  }
  // Notes about unchecked parts do not make a recipe unusable: the headline is followed by the
  // closing lines at normal verbosity. At quiet the details are dropped, and the headline itself
  // says how to see them. The default answer gives the plural of zero, "0 rows in 0 tables".
  rvane::validate::Report noted = clean();
  noted.Unchecked = {{"a", "b", "c"}, {"d", "e", "f"}};
  EXPECT_EQ(reported(noted, WhatARunWouldDo{}, false, cli::Verbosity::kLevelQuiet).log,
            "warning: 2 parts of the recipe are not checked or not carried out. Run without --quiet to see which.\n");
  EXPECT_EQ(reported(noted, WhatARunWouldDo{}, false).log,
            "warning: 2 parts of the recipe are not checked or not carried out\n"
            "       a: b - c\n"
            "       d: e - f\n"
            "ok.yaml can be used. Understood 1 entity and 1 field.\n"
            "A run of it would write 0 rows in 0 tables.\n");
}

// At quiet the log is empty, since the sentence is a note and the refusal's own text is not
// printed by WriteReport. The command prints that afterwards.
TEST(ValidateReport, ARunThatWouldNotBeCarriedOutSaysSoAndLeavesTheFailureToTheCommand) {
  WhatARunWouldDo stopped;
  stopped.cannot = fault::Error::New(fault::Kind::kData, "a is unique and can take 2 different values");
  EXPECT_EQ(reported(clean(), stopped, false).log, "ok.yaml reads correctly, and a run of it would not be carried out\n");
  EXPECT_EQ(reported(clean(), stopped, false, cli::Verbosity::kLevelQuiet).log, "");
}

TEST(ValidateReport, JSONMembersInOrderAndTheEmptyOnesLeftOut) {
  // The default answer shows that "tables", "rows" and "warnings" are present with zeros and an
  // empty array even when nothing was planned. The empty log shows that JSON mode does not repeat
  // the problems as text.
  const written problems = reported(withProblems(), WhatARunWouldDo{}, true);
  EXPECT_EQ(problems.log, "");
  EXPECT_EQ(problems.data,
            "{\"recipe\":\"shop.yaml\",\"usable\":false,\"entities\":2,\"fields\":5,\"problems\":["
            "{\"where\":\"entities.a.count\",\"what\":\"the number of rows is below zero\",\"allowed\":\"zero or "
            "more\",\"line\":5},"
            "{\"where\":\"policy.rows\",\"what\":\"policy.rows says \\\"10\\\"\",\"hint\":\"write a percentage\"},"
            "{\"where\":\"\",\"what\":\"line 3: a tab stands where YAML wants blanks\",\"hint\":\"indent with "
            "blanks\",\"line\":3}],"
            "\"unchecked\":[{\"where\":\"output.dialect\",\"what\":\"sqlserver\",\"reason\":\"not checked against a "
            "server\"}],\"tables\":0,\"rows\":0,\"warnings\":[]}\n");

  // The planner's warnings are part of the document, at the line of their key when the recipe
  // has it; the rules it added are not.
  WhatARunWouldDo noted = planned();
  // Only "output" has a line while the warning stands at "output.delimiter", so the expected
  // "line":7 comes from the nearest key that holds it.
  noted.lines = {{"output", 7}};
  EXPECT_EQ(reported(clean(), noted, true).data,
            "{\"recipe\":\"ok.yaml\",\"usable\":true,\"entities\":1,\"fields\":1,\"problems\":[],\"unchecked\":[],"
            "\"tables\":1,\"rows\":1,\"warnings\":[{\"where\":\"output.delimiter\",\"what\":\"the json form has no "
            "delimiter\",\"line\":7}]}\n");

  // No problem is listed, yet "usable" is false: the refusal alone decides it, and its text
  // becomes the last member, "unrunnable".
  WhatARunWouldDo stopped;
  stopped.cannot = fault::Error::New(fault::Kind::kData, "a is unique");
  EXPECT_EQ(reported(clean(), stopped, true).data,
            "{\"recipe\":\"ok.yaml\",\"usable\":false,\"entities\":1,\"fields\":1,\"problems\":[],\"unchecked\":[],"
            "\"tables\":0,\"rows\":0,\"warnings\":[],\"unrunnable\":\"a is unique\"}\n");
}

TEST(ValidateReport, JSONTextsEscapedAsEveryOutputOfTheTool) {
  rvane::validate::Report r = clean();
  r.Name = "<a&b>.yaml";
  r.Problems = {{"k\u2028", "bad \xff byte\u2029", "", "", 0}};
  EXPECT_EQ(reported(r, WhatARunWouldDo{}, true).data,
            "{\"recipe\":\"\\u003ca\\u0026b\\u003e.yaml\",\"usable\":false,\"entities\":1,\"fields\":1,\"problems\":["
            "{\"where\":\"k\\u2028\",\"what\":\"bad \xEF\xBF\xBD byte\\u2029\"}],\"unchecked\":[],\"tables\":0,"
            "\"rows\":0,\"warnings\":[]}\n");
}

}  // namespace
}  // namespace rvane::command::validate
