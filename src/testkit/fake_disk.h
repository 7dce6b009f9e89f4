#pragma once
// A disk for tests and fuzz targets: the system's own, except that a chosen step fails with a
// chosen errno before it runs, and that the numbers in temporary names can be counted rather
// than drawn, so that two runs of one seed take the same paths. Header only, so that a fuzz
// target can use it without the test framework.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "adapter/store/disk.h"

namespace rvane::testkit {

class FakeDisk final : public store::SystemDisk {
 public:
  // Decides, before a step runs on path, whether it fails: 0 lets it run, any other value is
  // the errno it fails with instead. An empty one lets every step run.
  using Failing = std::function<int(store::Step step, const std::string& path)>;

  void Fail(Failing failing) { failing_ = std::move(failing); }
  // From now on the numbers are 1, 2, 3, ...
  void Count() { counting_ = true; }

  int Look(const std::string& path, struct stat& status) override {
    return refused(store::Step::kLook, path, [&] { return SystemDisk::Look(path, status); });
  }
  int MakeDir(const std::string& path, mode_t mode) override {
    return refused(store::Step::kMakeDir, path, [&] { return SystemDisk::MakeDir(path, mode); });
  }
  int Create(store::Step step, const std::string& path, mode_t mode, int& fd) override {
    return refused(step, path, [&] { return SystemDisk::Create(step, path, mode, fd); });
  }
  int Write(int fd, const std::string& path, std::string_view bytes) override {
    return refused(store::Step::kWrite, path, [&] { return SystemDisk::Write(fd, path, bytes); });
  }
  int Finish(int fd, const std::string& path, mode_t mode) override {
    return refused(store::Step::kSyncFile, path, [&] { return SystemDisk::Finish(fd, path, mode); });
  }
  int Rename(store::Step step, const std::string& from, const std::string& to) override {
    return refused(step, to, [&] { return SystemDisk::Rename(step, from, to); });
  }
  int RenameNoReplace(store::Step step, const std::string& from, const std::string& to) override {
    return refused(step, to, [&] { return SystemDisk::RenameNoReplace(step, from, to); });
  }
  int Remove(const std::string& path) override {
    return refused(store::Step::kRemove, path, [&] { return SystemDisk::Remove(path); });
  }
  int RemoveDir(const std::string& dir) override {
    return refused(store::Step::kRemove, dir, [&] { return SystemDisk::RemoveDir(dir); });
  }
  int SyncDir(const std::string& dir) override {
    const std::string path = dir.empty() ? "." : dir;
    return refused(store::Step::kSyncDir, path, [&] { return SystemDisk::SyncDir(path); });
  }
  std::uint32_t Number() override { return counting_ ? ++counted_ : SystemDisk::Number(); }

 protected:
  int KernelNoReplace(const std::string& from, const std::string& to) override {
    return refused(store::Step::kRenameat2, to, [&] { return SystemDisk::KernelNoReplace(from, to); });
  }
  int Link(const std::string& from, const std::string& to) override {
    return refused(store::Step::kLink, to, [&] { return SystemDisk::Link(from, to); });
  }

 private:
  template <typename Run>
  int refused(store::Step step, const std::string& path, Run run) {
    if (failing_) {
      if (const int code = failing_(step, path); code != 0) return code;
    }
    return run();
  }

  Failing failing_;
  bool counting_ = false;
  std::uint32_t counted_ = 0;
};

}  // namespace rvane::testkit
