#pragma once
// What the tool prints about itself on the data channel: help and the version and licence
// reports. Each printer gives the failure that stopped it, or nothing. The help texts
// themselves are in help.h.

#include <optional>
#include <string_view>

#include "cli/exit.h"
#include "cli/streams.h"
#include "fault/error.h"

namespace rvane::tool {

std::optional<fault::Error> printHelp(cli::streams& out);
std::optional<fault::Error> printVersion(cli::streams& out, bool json);
std::optional<fault::Error> printLicense(cli::streams& out, bool json);

}  // namespace rvane::tool
