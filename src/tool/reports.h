#pragma once
// What the tool prints about itself on the data channel: help and the version and licence
// reports. Each printer gives the failure that stopped it, or nothing. The help texts
// themselves are in help.h. And what it says of itself on the log channel with --verbose: a
// hashing passed over.

#include <optional>
#include <string_view>

#include "cli/exit.h"
#include "cli/streams.h"
#include "domain/seed/sha256.h"
#include "fault/error.h"

namespace rvane::tool {

std::optional<fault::Error> PrintHelp(cli::Streams& out);
std::optional<fault::Error> PrintVersion(cli::Streams& out, bool json);
std::optional<fault::Error> PrintLicense(cli::Streams& out, bool json);

// A line of progress for each faster hashing that failed its check and was passed over for the
// one chosen: the bytes stay the same, the speed does not.
void NoteHashing(cli::Streams& out, const seed::Choice& choice);

}  // namespace rvane::tool
