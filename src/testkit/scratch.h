#pragma once
// What the tests that write files share: a directory of their own, made fresh and unique under
// the system's temporary directory, so that two runs on one machine never meet, and removed
// with everything in it at the end; and the GoogleTest fixture that gives each test one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace rvane::testkit {

class ScratchDir {
 public:
  // A new directory named tag-XXXXXX, the Xs chosen so that the name is new. A directory that
  // cannot be made fails the test that asked for it.
  explicit ScratchDir(std::string_view tag = "rvane");
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // Removes the directory and what it holds, after giving its owner back every permission a
  // test may have taken away.
  ~ScratchDir();

  const std::filesystem::path& Path() const { return path_; }
  // The directory's path as text, without a slash at its end.
  const std::string& Dir() const { return text_; }
  // The bytes written to a file of that name in the directory, replacing what it held; its path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
  std::string text_;
};

// One fresh scratch directory for each test, named after the test, in dir_.
class Scratch : public ::testing::Test {
 protected:
  Scratch()
      : scratch_(::testing::UnitTest::GetInstance()->current_test_info()->name()), dir_(scratch_.Path()) {}

  // The bytes written to a file of that name in the directory; its path.
  std::string Write(std::string_view name, std::string_view bytes) const { return scratch_.Write(name, bytes); }

  ScratchDir scratch_;
  const std::filesystem::path dir_;
};

}  // namespace rvane::testkit
