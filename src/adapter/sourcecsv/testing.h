#pragma once
// What the source reader's tests share: the test kit's scratch directory, files written into it
// byte for byte, and every record a file gives read out whole.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adapter/sourcecsv/file.h"
#include "testkit/scratch.h"

namespace rvane::sourcecsv::testing {

using Rows = std::vector<std::vector<std::string>>;

using Scratch = rvane::testkit::Scratch;

// The header and every record of the reading pass, or the failure's text when it fails.
struct Read {
  Rows rows;
  std::string failed;
};

inline Read ReadAll(File& file) {
  Read out;
  out.rows.push_back(file.Table().Columns);
  dataset::Record record;
  for (;;) {
    fault::Result<bool> next = file.Next(record);
    if (!next.ok()) {
      out.failed = next.error().Text();
      return out;
    }
    if (!*next) return out;
    out.rows.push_back(record.Values);
  }
}

}  // namespace rvane::sourcecsv::testing
