/*
 * These tests pin what a user and a calling script see when a command ends: the status, the exact
 * log text and the advice. In-memory sinks stand in for the output channels, and small sinks that
 * refuse writes play a full disk and a reader that left. Advice is taken from the real command
 * records, so rewording a record's advice means changing the expected text here too.
 */
#include "cli/exit.h"

#include <gtest/gtest.h>

#include <vector>

#include "adapter/store/taken.h"
#include "tool/commands.h"

namespace rvane::cli {
namespace {

using fault::Error;
using fault::Kind;

// The sinks are declared before out because members are initialised in declaration order and out
// is built from them.
struct Channels {
  json::StringSink data, log;
  Streams out{data, &log, false};
};

// These are the statuses a kind gives when no signal says otherwise, so 129 and 131 do not appear.
TEST(Fail, StatusFollowsTheKind) {
  struct Case {
    Kind kind;
    ExitCode code;
  } cases[] = {{Kind::kRuntime, 1}, {Kind::kUsage, 2},        {Kind::kConfig, 3},
               {Kind::kExpectation, 4}, {Kind::kData, 5},     {Kind::kIO, 6},
               {Kind::kInterrupted, 130}, {Kind::kTerminated, 143}};
  for (const Case& c : cases) {
    Channels r;
    EXPECT_EQ(Fail(r.out, Error::New(c.kind, "m")), c.code) << String(c.kind);
  }
}

TEST(Fail, AFailureWithoutKindIsAnInternalDefect) {
  // Three ways to lack a usable kind: none set, explicitly unknown, and a number that matches no
  // row of the exit table. All must end in the same report and status 1, never in 0.
  for (const Error& err : {Error::Plain("plain"), Error::New(Kind::kUnknown, "plain"),
                           Error::New(static_cast<Kind>(42), "plain")}) {
    Channels r;
    EXPECT_EQ(Fail(r.out, err), 1);
    EXPECT_EQ(r.log.Text(),
              "error: internal defect: a failure reached the surface without a kind: plain\n"
              "       the exit code is a property of the failure, and this one carried none\n"
              "       allowed: every failure inside this tool sets its kind where it happens\n"
              "       try: report this together with the command that produced it\n");
  }
}

// The verb and advice are set by hand, as Fail reads both from the streams when it asks for the
// next move.
TEST(Fail, PrintsTheFullTextOnOneLineWithTheAdvice) {
  Channels r;
  r.out.verb = "generate";
  r.out.advice = tool::CommandNamed("generate")->advice;
  // The line break inside the cause comes out as U+FFFD, the bytes ef bf bd, so text from
  // elsewhere cannot split the error line and pass for a reason or advice line.
  Fail(r.out, Error::Wrap(Kind::kConfig, Error::Plain("line one\nline two"), "recipe.yaml is not valid"));
  EXPECT_EQ(r.log.Text(),
            "error: recipe.yaml is not valid: line one\xef\xbf\xbdline two\n"
            "       try: rvane validate <recipe> reports every problem the recipe has at once\n");
}

// A part that is not set leaves no blank line behind. The last two cases also show that a usage
// error without a hint gets no "try: " line, although the command is named.
TEST(Fail, PrintsTheReasonAndWhatIsAllowedOnLinesOfTheirOwn) {
  struct Case {
    Error err;
    std::string log;
  } cases[] = {
      {Error::New(Kind::kUsage, "what").Because("why").Allowing("a, b").DoInstead("this"),
       "error: what\n       why\n       allowed: a, b\n       try: this\n"},
      {Error::New(Kind::kUsage, "what").Allowing("a, b"), "error: what\n       allowed: a, b\n"},
      {Error::Wrap(Kind::kUsage, Error::Plain("cause"), "what").Because("why"), "error: what: cause\n       why\n"},
  };
  for (const Case& c : cases) {
    Channels r;
    r.out.verb = "quick";
    EXPECT_EQ(Fail(r.out, c.err), 2);
    EXPECT_EQ(r.log.Text(), c.log);
  }
}

// Each command advises as its record says; the advice of a mark or a hint comes first.
TEST(NextMove, ChoosesTakenThenHintThenKindAndCommand) {
  // The quick command's record has no text for Config failures, so the common wording with the
  // command's name filled in is expected.
  const std::string checkTheFlags = "check the flags of this command. rvane help quick lists them with what each one takes";
  const std::string checkTheDocuments =
      "check that each file is the document it is meant to be. The message above names which one and what was wrong with it";
  const std::string defect =
      "this is a defect in the tool rather than in anything you gave it. Report it with the command that caused it";
  // The first case puts the mark and a hint on an inner error inside one without a kind: the mark
  // must be found through the wrapping and win over the hint. The next case has a hint alone,
  // which wins over the command's advice for Config. The remaining cases have neither, so kind and
  // command decide.
  struct Case {
    Error err;
    std::string verb, advice;
  } cases[] = {
      {Error::Plain("x", Error::New(Kind::kIO, "taken").DoInstead("own hint").Marked(store::kErrTaken)), "generate",
       "delete it, choose another directory with --out, or add --overwrite to replace it"},
      {Error::New(Kind::kConfig, "c").DoInstead("own hint"), "generate", "own hint"},
      {Error::New(Kind::kConfig, "c"), "validate",
       "the message above is what this command found in the recipe. Change it there and run this again"},
      {Error::New(Kind::kConfig, "c"), "generate", "rvane validate <recipe> reports every problem the recipe has at once"},
      {Error::New(Kind::kConfig, "c"), "quick", checkTheFlags},
      {Error::New(Kind::kConfig, "c"), "verify", checkTheDocuments},
      {Error::New(Kind::kData, "d"), "validate", "the recipe is valid and cannot be satisfied, so change what it asks for"},
      {Error::New(Kind::kData, "d"), "corrupt",
       "the file cannot be used as it stands, so change the file or the flags describing it"},
      {Error::New(Kind::kData, "d"), "verify", checkTheDocuments},
      {Error::New(Kind::kIO, "i"), "verify", "check the path exists and that this account may read it"},
      {Error::New(Kind::kIO, "i"), "validate", "check the path exists and that this account may read it"},
      {Error::New(Kind::kIO, "i"), "generate",
       "check the path exists and that this account may read it, and write where the output goes"},
      {Error::New(Kind::kIO, "i"), "corrupt",
       "check the path exists and that this account may read it, and write where the output goes"},
      {Error::New(Kind::kInterrupted, "s"), "generate", "nothing was left behind, so the same command can simply be run again"},
      {Error::New(Kind::kTerminated, "s"), "corrupt", "nothing was left behind, so the same command can simply be run again"},
      {Error::New(Kind::kUsage, "u"), "corrupt", ""},
      {Error::New(Kind::kRuntime, "r"), "generate", defect},
      {Error::New(Kind::kExpectation, "e"), "verify", defect},
  };
  for (const Case& c : cases) {
    const Command* named = tool::CommandNamed(c.verb);
    // Stops the test on a misspelt or removed command before the pointer is used below.
    ASSERT_NE(named, nullptr) << c.verb;
    EXPECT_EQ(NextMoveFor(c.err, fault::KindOf(c.err), c.verb, named->advice), c.advice)
        << c.err.Text() << " / " << c.verb;
  }
}

TEST(Finish, AFailedDataChannelTurnsSuccessAndFailureIntoAnIoFailure) {
  // The error carries no reader-gone mark, so the streams must treat it as a real write failure.
  class Full final : public json::Sink {
    fault::Status Write(std::string_view) override { return Error::Plain("No space left on device"); }
  } full;
  // Both endings give the same status and log. With failed set, the command's own Data failure
  // would have ended in 5, and its text "own" must not appear.
  for (bool failed : {false, true}) {
    json::StringSink log;
    Streams out(full, &log, false);
    // Something has to be written for the sink to refuse it; the failure is then noticed when the
    // command finishes.
    out.emit("value");
    const ExitCode code = failed ? FinishFailed(out, Error::New(Kind::kData, "own")) : Finish(out, 0);
    EXPECT_EQ(code, 6);
    EXPECT_EQ(log.Text(),
              "error: cannot write to standard output: No space left on device\n"
              "       try: whatever the output was sent to stopped taking it, so what it received is cut short. "
              "Check the program reading it, or the room left on the disk it is written to\n");
  }
  // The counterpart with a working channel: success stays 0, and the Data failure keeps its own
  // status 5.
  Channels r;
  EXPECT_EQ(Finish(r.out, 0), 0);
  EXPECT_EQ(FinishFailed(r.out, Error::New(Kind::kData, "own")), 5);
}

// A reader that went away (head after its lines) asked for no more: the command ends with the
// status it had, and says nothing of the channel.
TEST(Finish, AReaderThatWentAwayLeavesTheStatusAsItWas) {
  // The mark on the error is what sets this sink apart from one that is full.
  class Gone final : public json::Sink {
    fault::Status Write(std::string_view) override { return Error::Plain("Broken pipe").Marked(json::kErrReaderGone); }
  } gone;
  // Success stays silent with 0, and a failure is reported just as it would be with a working
  // channel, without a word about the broken pipe.
  struct Case {
    bool failed;
    ExitCode code;
    std::string log;
  } cases[] = {
      {false, 0, ""},
      {true, 5, "error: own\n       try: the recipe is valid and cannot be satisfied, so change what it asks for\n"},
  };
  for (const Case& c : cases) {
    json::StringSink log;
    Streams out(gone, &log, false);
    out.verb = "generate";
    out.advice = tool::CommandNamed("generate")->advice;
    out.emit("value");
    EXPECT_EQ(c.failed ? FinishFailed(out, Error::New(Kind::kData, "own")) : Finish(out, 0), c.code);
    EXPECT_EQ(log.Text(), c.log);
  }
  // A command can also finish with a non-zero status and no error object. Finish must hand that 3
  // back unchanged and log nothing.
  json::StringSink log;
  Streams out(gone, &log, false);
  out.emit("report");
  EXPECT_EQ(Finish(out, 3), 3);
  EXPECT_EQ(log.Text(), "");
}

// Every status the tool ends with, the two only a signal gives included, in status order.
TEST(ExitTable, ListsElevenRowsInStatusOrder) {
  const auto table = ExitTable();
  std::vector<ExitCode> codes;
  for (const ExitEntry& e : table) codes.push_back(e.code);
  // Comparing the whole list catches a missing, added or reordered row, and it guards the fixed
  // indexes used below.
  EXPECT_EQ(codes, (std::vector<ExitCode>{0, 1, 2, 3, 4, 5, 6, 129, 130, 131, 143}));
  EXPECT_EQ(table[0].meaning, "the run succeeded");
  EXPECT_EQ(table[10].name, "TERMINATED");
  // Rows 7 and 9 are the statuses 129 and 131, whose meanings name the signal that sets them apart
  // from the other row of the same name.
  EXPECT_EQ(table[7].meaning, "stopped because the terminal or session closed (SIGHUP)");
  EXPECT_EQ(table[9].meaning, "stopped by the user (SIGQUIT, Ctrl-\\)");
}

}  // namespace
}  // namespace rvane::cli
