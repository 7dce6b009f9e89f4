#pragma once
// How a command ends: the exit status of each failure kind, the advice line printed with a
// failure, and the report of a crash. Every command returns a status made by one of these.

#include <span>
#include <string>
#include <string_view>

#include "cli/advice.h"
#include "cli/environment.h"
#include "cli/streams.h"
#include "fault/error.h"

namespace rvane::cli {

using ExitCode = int;

inline constexpr ExitCode kCodeOK = 0;
inline constexpr ExitCode kCodeRuntime = 1;
inline constexpr ExitCode kCodeUsage = 2;
inline constexpr ExitCode kCodeConfig = 3;
inline constexpr ExitCode kCodeExpectation = 4;
inline constexpr ExitCode kCodeData = 5;
inline constexpr ExitCode kCodeIO = 6;
inline constexpr ExitCode kCodeHangUp = 129;
inline constexpr ExitCode kCodeInterrupted = 130;
inline constexpr ExitCode kCodeQuit = 131;
inline constexpr ExitCode kCodeTerminated = 143;

struct ExitEntry {
  ExitCode code;
  std::string_view name;
  std::string_view meaning;
  fault::Kind kind;
  // Whether a failure of the kind ends with this status when no signal says otherwise; false
  // for the statuses only a signal gives (129 for SIGHUP, 131 for SIGQUIT).
  bool byKind = true;
};

// The eleven rows, in status order; the help prints them.
std::span<const ExitEntry> ExitTable();

// The command succeeded with code, unless writing its data failed: then that IO failure. A
// reader that went away asked for no more, so the command then ends with code, saying nothing.
ExitCode Finish(Streams& out, ExitCode code);
// finish for a command whose work is done whatever happens to its data: done says what is in
// place ("a.csv and run-note.json in out"), and a failure to write the data says so, so that
// nobody runs the command again or deletes what it made.
ExitCode FinishDone(Streams& out, ExitCode code, std::string_view done);
// The command failed with err, unless writing its data failed first: then that IO failure. A
// reader that went away leaves err to decide.
ExitCode FinishFailed(Streams& out, const fault::Error& err);
// Reports a failure that reached the command line, a refusal with its reason and what is
// allowed on lines of their own; its status follows its kind.
ExitCode Fail(Streams& out, const fault::Error& err);
// The three-line crash report, straight to standard error; status 1.
ExitCode ReportCrash(const Environment& environment, std::string_view caught);

// The advice of the "try: " line for a failure of the command verb, which advises as given.
std::string NextMoveFor(const fault::Error& err, fault::Kind kind, std::string_view verb, const Advice& advice);

}  // namespace rvane::cli
