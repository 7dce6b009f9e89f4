/*
 * Checks the generated file list and its lookup against the files they were built from: contents
 * must equal the bytes on disk, and a lookup must match a whole path.
 */
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "embed_fixtures.h"

namespace rvane::embed {
namespace {

// Reads in binary mode, so that no newline translation can make the disk copy differ from the
// embedded bytes.
std::string onDisk(std::string_view path) {
  std::ifstream in(std::string(RVANE_SOURCE_DIR) + "/src/embed/testdata/" + std::string(path),
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Embed, EveryFileIsHeldByteForByteAndSortedByPath) {
  const auto files = fixtures::Files();
  // Ends the test on a wrong count, since the lines below index up to files[2].
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].path, "empty.txt");
  EXPECT_EQ(files[1].path, "nested/bytes.bin");
  EXPECT_EQ(files[2].path, "plain.txt");
  for (const File& f : files) EXPECT_EQ(std::string(f.bytes), onDisk(f.path)) << f.path;
  // NUL, high bytes, quotes and backslashes survive; nothing is appended.
  EXPECT_EQ(files[1].bytes, std::string_view("\x00\xff\"\\\n\x7f\xc5\x82", 8));
  EXPECT_TRUE(files[0].bytes.empty());
}

TEST(Embed, FindNamesOnlyEmbeddedPaths) {
  ASSERT_TRUE(fixtures::Find("plain.txt").has_value());
  EXPECT_EQ(*fixtures::Find("plain.txt"), "plain text\n");
  EXPECT_FALSE(fixtures::Find("missing.txt").has_value());
  // A folder leading to an embedded file is not itself a path.
  EXPECT_FALSE(fixtures::Find("nested").has_value());
  EXPECT_FALSE(fixtures::Find("").has_value());
}

}  // namespace
}  // namespace rvane::embed
