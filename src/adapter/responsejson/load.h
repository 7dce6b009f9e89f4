#pragma once
// The response-record reader: the file read strictly, retried leniently only to let a newer
// minor version of the format through, and refused otherwise with a message saying what to fix.

#include <array>
#include <string>
#include <string_view>

#include "domain/response/record.h"
#include "fault/result.h"

namespace rvane::responsejson {

// The usable record at path: IO when the file cannot be read, DATA when it is larger than
// response::kMaxSize or grew while being read, CONFIG for everything about its content.
fault::Result<response::Record> Load(const std::string& path);

// The three lines of a small record, as the verify help shows it; with an entity, every row
// names it.
std::array<std::string, 3> Example(std::string_view entity);

}  // namespace rvane::responsejson
