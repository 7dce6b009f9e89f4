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

using exitCode = int;

inline constexpr exitCode kCodeOK = 0;
inline constexpr exitCode kCodeRuntime = 1;
inline constexpr exitCode kCodeUsage = 2;
inline constexpr exitCode kCodeConfig = 3;
inline constexpr exitCode kCodeExpectation = 4;
inline constexpr exitCode kCodeData = 5;
inline constexpr exitCode kCodeIO = 6;
inline constexpr exitCode kCodeHangUp = 129;
inline constexpr exitCode kCodeInterrupted = 130;
inline constexpr exitCode kCodeQuit = 131;
inline constexpr exitCode kCodeTerminated = 143;

struct exitEntry {
  exitCode code;
  std::string_view name;
  std::string_view meaning;
  fault::Kind kind;
  // Whether a failure of the kind ends with this status when no signal says otherwise; false
  // for the statuses only a signal gives (129 for SIGHUP, 131 for SIGQUIT).
  bool byKind = true;
};

// The eleven rows, in status order; the help prints them.
std::span<const exitEntry> exitTable();

// The command succeeded with code, unless writing its data failed: then that IO failure. A
// reader that went away asked for no more, so the command then ends with code, saying nothing.
exitCode finish(streams& out, exitCode code);
// finish for a command whose work is done whatever happens to its data: done says what is in
// place ("a.csv and run-note.json in out"), and a failure to write the data says so, so that
// nobody runs the command again or deletes what it made.
exitCode finishDone(streams& out, exitCode code, std::string_view done);
// The command failed with err, unless writing its data failed first: then that IO failure. A
// reader that went away leaves err to decide.
exitCode finishFailed(streams& out, const fault::Error& err);
// Reports a failure that reached the command line, a refusal with its reason and what is
// allowed on lines of their own; its status follows its kind.
exitCode fail(streams& out, const fault::Error& err);
// The three-line crash report, straight to standard error; status 1.
exitCode reportCrash(const Environment& environment, std::string_view caught);

// The advice of the "try: " line for a failure of the command verb, which advises as given.
std::string nextMoveFor(const fault::Error& err, fault::Kind kind, std::string_view verb, const Advice& advice);

}  // namespace rvane::cli
