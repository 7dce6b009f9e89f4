/*
 * A command's outcome becomes an exit status and, on failure, a printed report. The Finish
 * functions first settle whether the command's data reached standard output, and a failure there
 * takes precedence over the command's own result unless the reader went away. Fail then finds the
 * kind of the error, looks up its status in ExitTable and prints the advice NextMoveFor picks.
 * ReportCrash stands apart and writes straight to standard error.
 */
#include "cli/exit.h"

#include <array>

#include "adapter/store/taken.h"
#include "cli/signals.h"

namespace rvane::cli {

using fault::Kind;

// Two kinds have two rows each, Terminated (129 and 143) and Interrupted (130 and 131). The false
// in the last field takes 129 and 131 out of the lookup by kind; without it, a Terminated failure
// would match 129 first.
std::span<const ExitEntry> ExitTable() {
  static constexpr std::array<ExitEntry, 11> kTable = {{
      {kCodeOK, "OK", "the run succeeded", Kind::kUnknown},
      {kCodeRuntime, "RUNTIME", "a tool failure that belongs nowhere else", Kind::kRuntime},
      {kCodeUsage, "USAGE", "wrong invocation syntax or an unknown flag", Kind::kUsage},
      {kCodeConfig, "CONFIG",
       "a document this run was given is not valid: a recipe, a policy, a manifest or a response record",
       Kind::kConfig},
      {kCodeExpectation, "EXPECTATION",
       "data was produced, but the application under test did not behave as the manifest says",
       Kind::kExpectation},
      {kCodeData, "DATA", "the recipe is valid, but it cannot be satisfied", Kind::kData},
      {kCodeIO, "IO", "a read or a write failed", Kind::kIO},
      {kCodeHangUp, "TERMINATED", "stopped because the terminal or session closed (SIGHUP)", Kind::kTerminated,
       false},
      {kCodeInterrupted, "INTERRUPTED", "stopped by the user (SIGINT, Ctrl-C)", Kind::kInterrupted},
      {kCodeQuit, "INTERRUPTED", "stopped by the user (SIGQUIT, Ctrl-\\)", Kind::kInterrupted, false},
      {kCodeTerminated, "TERMINATED", "stopped by the system (SIGTERM)", Kind::kTerminated},
  }};
  return kTable;
}

namespace {

const ExitEntry* codeFor(Kind kind) {
  // The OK row carries kUnknown, so without this check a failure of no known kind would find it
  // and exit with 0.
  if (kind == Kind::kUnknown) return nullptr;
  for (const ExitEntry& e : ExitTable()) {
    if (e.kind == kind && e.byKind) return &e;
  }
  return nullptr;
}

// The advice a command that words none of its own gives after a refusal of what it was given.
std::string checkTheFlags(std::string_view verb) {
  return "check the flags of this command. rvane help " + std::string(verb) +
         " lists them with what each one takes";
}

// done, when not empty, is what the command has already put in place, which the failure leaves
// standing.
fault::Error stdoutFailure(const fault::Error& held, std::string_view done = {}) {
  // The hint attached below is what NextMoveFor prefers over the general advice for an IO failure,
  // which speaks of paths and would not help with standard output.
  const std::string check = "Check the program reading it, or the room left on the disk it is written to";
  if (!done.empty()) {
    return fault::Error::Wrap(Kind::kIO, held, "cannot write to standard output")
        .DoInstead("nothing needs running again: the run is done and its files are in place, " + std::string(done) +
                   ", and only what it prints here is cut short. " + check);
  }
  return fault::Error::Wrap(Kind::kIO, held, "cannot write to standard output")
      .DoInstead("whatever the output was sent to stopped taking it, so what it received is cut short. " + check);
}

}  // namespace

// The order of the checks is the order of precedence: a store mark, then the error's own hint,
// then the kind. The command's advice is consulted for the Config, Data and IO kinds.
std::string NextMoveFor(const fault::Error& err, Kind kind, std::string_view verb, const Advice& advice) {
  // Checked before the hint, so an error that carries both the mark and a hint gets this text.
  if (fault::Carries(err, store::kErrTaken)) {
    return "delete it, choose another directory with --out, or add --overwrite to replace it";
  }
  if (fault::Carries(err, store::kErrNoRoom)) {
    return "the disk, a quota or the limit on how large a file may grow (ulimit -f) stopped the write, and nothing "
           "was left behind. Make room or raise the limit, or write elsewhere with --out";
  }
  // An empty hint counts as none and falls through to the advice by kind.
  if (std::string hint = fault::InsteadOf(err); !hint.empty()) return hint;
  switch (kind) {
    // A refusal of how the tool was called says what to do when anything is worth saying.
    case Kind::kUsage:
      return {};
    case Kind::kConfig:
      return advice.config.empty() ? checkTheFlags(verb) : advice.config;
    case Kind::kData:
      return advice.data.empty() ? checkTheFlags(verb) : advice.data;
    case Kind::kIO:
      if (advice.onlyReads) return "check the path exists and that this account may read it";
      return "check the path exists and that this account may read it, and write where the output goes";
    case Kind::kInterrupted:
    case Kind::kTerminated:
      return "nothing was left behind, so the same command can simply be run again";
    default:
      // Runtime and Expectation failures without a hint also end up here.
      return "this is a defect in the tool rather than in anything you gave it. Report it with the "
             "command that caused it";
  }
}

ExitCode Fail(Streams& out, const fault::Error& err) {
  const fault::Error* first = fault::FirstFault(&err);
  const Kind kind = first != nullptr ? first->kind() : Kind::kUnknown;
  const ExitEntry* row = codeFor(kind);
  // Besides an error with no kind, this catches a kind value the table has no row for, which
  // leaves row null.
  if (row == nullptr || first == nullptr) {
    out.report("internal defect: a failure reached the surface without a kind: " + err.Text(),
               "the exit code is a property of the failure, and this one carried none",
               "every failure inside this tool sets its kind where it happens",
               "report this together with the command that produced it");
    return kCodeRuntime;
  }
  out.report(err.Text(), first->Why(), first->Allowed(), NextMoveFor(err, kind, out.verb, out.advice));
  // A run a signal stopped ends as the signal would have ended it, whichever of them it was.
  if (const ExitCode stopped = StoppedStatus(err); stopped != 0) return stopped;
  return row->code;
}

// For example, a command that worked but whose output hit a full disk ends with 6 instead of 0.
ExitCode Finish(Streams& out, ExitCode code) {
  // Flushing comes before the check, since writing what is still held back can itself fail and
  // that failure has to show in dataErr.
  out.flushBatch();
  if (out.dataErr() && !out.readerGone()) return Fail(out, stdoutFailure(*out.dataErr()));
  return code;
}

ExitCode FinishDone(Streams& out, ExitCode code, std::string_view done) {
  out.flushBatch();
  if (out.dataErr() && !out.readerGone()) return Fail(out, stdoutFailure(*out.dataErr(), done));
  return code;
}

// When the data channel failed, err is neither printed nor used for the status: a Data failure
// that would give 5 gives 6.
ExitCode FinishFailed(Streams& out, const fault::Error& err) {
  out.flushBatch();
  if (out.dataErr() && !out.readerGone()) return Fail(out, stdoutFailure(*out.dataErr()));
  return Fail(out, err);
}

// The result of the write is dropped, as there is no further channel to report it on; the status
// is 1 with or without a standard error.
ExitCode ReportCrash(const Environment& environment, std::string_view caught) {
  if (environment.Stderr != nullptr) {
    (void)environment.Stderr->Write(
        "error: internal defect: the run stopped unexpectedly\n       " + Plain(caught) +
        "\n       try: report this together with the command that produced it\n");
  }
  return kCodeRuntime;
}

}  // namespace rvane::cli
