#pragma once
// Reads expectation-manifest.json back for the verify command: bounded in size, told apart from
// the files people confuse with it, checked by the manifest rules and by its format version.

#include <cstddef>
#include <string>

#include "domain/manifest/manifest.h"
#include "fault/result.h"

namespace rvane::manifestjson {

// The largest manifest file Load reads: 48 MiB.
inline constexpr std::size_t MaxSize = 50331648;

// The manifest in the file at path. Member names match without regard to letter case and
// members this build does not know are passed over, but a value of the wrong JSON type is
// refused. Failures: IO when the file cannot be read; DATA when it is larger than MaxSize or grew
// past it while read; CONFIG when it is not a manifest (an export, a response record, no JSON),
// breaks the manifest rules (every problem named), or is written to another major version.
fault::Result<manifest::Manifest> Load(const std::string& path);

}  // namespace rvane::manifestjson
