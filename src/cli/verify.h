#pragma once
// The verify command: an expectation manifest set beside an application's response record,
// with the disagreements told on the log channel and the exit status a test pipeline acts on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/verify/report.h"
#include "cli/exit.h"
#include "cli/streams.h"

namespace rvane::cli {

// The verb's entry: given holds the positional arguments left after flag parsing.
exitCode verifyWith(streams& out, const std::vector<std::string>& given);

// The road of the command: read both documents, compare, say the report, end with 4 when any
// finding is hard and 0 otherwise.
exitCode compareAt(streams& out, const std::string& manifestPath, const std::string& responsePath);

// Prints a report on the log channel: hard findings as failures, soft ones and unsettled
// entries as warnings, and, when the run fails, a closing line counting what failed it.
void say(streams& out, const verify::Report& report);

// The kind alone, or the kind, ". " and the detail with its first character raised.
std::string followedBy(std::string_view kind, std::string_view detail);

// "row 4, email: " or, when the dataset has several tables, "row 4 of orders, email: ";
// nothing for row 0, a finding about a whole table.
std::string placeOf(bool several, std::string_view entity, std::int64_t row, std::string_view field);

}  // namespace rvane::cli
