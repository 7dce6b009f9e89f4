#pragma once
// What the source reader's tests share: a temporary directory that lives as long as the test,
// files written into it byte for byte, and every record a file gives read out whole.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adapter/sourcecsv/file.h"

namespace rvane::sourcecsv::testing {

using Rows = std::vector<std::vector<std::string>>;

class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "rvane-sourcecsv-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The bytes written to a file of that name in the directory; its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  std::filesystem::path dir_;
};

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
