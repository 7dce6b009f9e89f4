#pragma once
// The second half of Read: reading a file whose status was already taken. Split out so that a
// test can change the file between the two halves, as another process would. Internal.

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "adapter/store/reader.h"
#include "fault/result.h"

namespace rvane::boundedfile {

fault::Result<std::string> ReadAfterStatus(store::ReadFile& file, const struct stat& status, std::size_t limit, std::size_t spare);

}  // namespace rvane::boundedfile
