/*
 * Makes, fills and removes one uniquely named directory, where an empty path_ marks a failed
 * constructor and tells the destructor to leave the disk alone.
 */
#include "testkit/scratch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace rvane::testkit {

ScratchDir::ScratchDir(std::string_view tag) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(tag) + "-XXXXXX")).string();
  // mkdtemp writes the chosen letters over the Xs in pattern, so pattern is the real path from
  // here on.
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "no scratch directory " << pattern << ": " << std::strerror(errno);
    return;
  }
  path_ = pattern;
  text_ = pattern;
}

ScratchDir::~ScratchDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // A directory is opened up before the increment descends into it. Symlinks are left out
    // because permissions follows them and would change the target, perhaps outside this
    // directory.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = (path_ / name).string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out.good()) << "could not write " << path;
  return path;
}

}  // namespace rvane::testkit
