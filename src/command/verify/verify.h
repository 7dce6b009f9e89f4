#pragma once
// The run of verify: an expectation manifest read as it arrives, keeping of each entry only what
// the comparison reads, then the application's response record, each row placed as it is read,
// and the two compared. It prints nothing; the command says the report.

#include <string>

#include "adapter/store/reader.h"
#include "app/verify/report.h"
#include "fault/result.h"

namespace rvane::command::verify {

// The report of comparing the manifest at manifestPath with the record at responsePath, both
// read through reader; the
// refusal of the first document that cannot be read, the manifest first, so that a wrong
// manifest is reported even when the record is wrong too.
fault::Result<rvane::verify::Report> Compare(const std::string& manifestPath, const std::string& responsePath,
                                             store::Reader& reader);

}  // namespace rvane::command::verify
