#pragma once
// The verify command: an expectation manifest set beside an application's response record,
// with the disagreements told on the log channel and the exit status a test pipeline acts on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/verify/report.h"
#include "cli/command.h"
#include "cli/exit.h"
#include "cli/streams.h"

namespace rvane::command::verify {

// The verb's entry: given holds the positional arguments left after flag parsing.
cli::ExitCode Body(cli::Streams& out, const std::vector<std::string>& given);

// The road of the command: the run compares the two documents, then the report is said, and
// the command ends with 4 when any finding is hard and 0 otherwise.
cli::ExitCode CompareAt(cli::Streams& out, const std::string& manifestPath, const std::string& responsePath);

// Prints a report on the log channel: hard findings as failures, soft ones and unsettled
// entries as warnings, each line led by the catalog identifier of its entry and closed by the
// values sent and held where the documents give them; then the notes, and last a line counting
// the hard findings, the soft ones and the unsettled entries.
void Say(cli::Streams& out, const rvane::verify::Report& report);

// "2 hard findings, 0 soft findings and 1 unsettled entry, so this run fails".
std::string ClosingCount(std::int64_t hard, std::int64_t soft, std::int64_t unsettled);

// The text, then, when either is known, ". Sent \"...\", held \"...\"" with each value
// shortened and quoted, leaving out the one not known. Two that would read alike are quoted
// from where they differ (provider::ShowApart), and say how many characters they begin with
// alike; a NULL held is written NULL.
std::string WithValues(std::string_view text, const rvane::verify::Values& values);

// What leads a line about an entry: "L2.string.empty at " and its place, "L2.string.empty: "
// for an entry with no row, and the place alone for a finding about a whole table, which has
// no entry.
std::string HeadOf(bool several, std::string_view mutator, std::string_view entity, std::int64_t row,
                   std::string_view field);

// The kind alone, or the kind, ". " and the detail with its first character raised.
std::string FollowedBy(std::string_view kind, std::string_view detail);

// "row 4, email: " or, when the dataset has several tables, "row 4 of orders, email: ";
// "row 4: " for an entry that names no field; nothing for row 0, a finding about a whole table.
std::string PlaceOf(bool several, std::string_view entity, std::int64_t row, std::string_view field);

// The command's record: its name, its help texts, its flags and its body.
cli::Command Record();

}  // namespace rvane::command::verify
