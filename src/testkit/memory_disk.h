#pragma once
// A disk for tests and fuzz targets held wholly in memory: directories and files, made, written,
// renamed and removed as the system's disk does them and answering with the errno it would, so
// that a run writes its outputs and a test reads them back without a file on a real disk. The
// root "/" is there from the start and is the working directory; a path is read lexically
// (there are no links). Temporary names are numbered 1, 2, 3, ..., so that two runs of one seed
// take the same paths. Header only, so that a fuzz target can use it without the test framework.
//
// A file is its own node: a descriptor and a file opened for reading keep the node they opened
// through a rename or a removal, as on a real disk, and read its bytes as they are at each read.
// Opening a directory for reading is refused with EISDIR at once, where the system's disk opens
// it and refuses the first read.

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "adapter/store/disk.h"
#include "adapter/store/paths.h"
#include "testkit/fake_reader.h"

namespace rvane::testkit {

class MemoryDisk : public store::Disk {
 public:
  MemoryDisk() { nodes_["/"] = made(S_IFDIR | 0755); }

  int Status(const std::string& path, struct stat& status) override { return Look(path, status); }
  int Open(const std::string& path, Opening, std::unique_ptr<store::ReadFile>& file) override {
    const auto at = nodes_.find(clean(path));
    if (at == nodes_.end()) return missingOrNotDir(path);
    if (S_ISDIR(at->second->mode)) return EISDIR;
    file = std::make_unique<openFile>(at->second);
    return 0;
  }
  int Look(const std::string& path, struct stat& status) override {
    const auto at = nodes_.find(clean(path));
    if (at == nodes_.end()) return missingOrNotDir(path);
    statusOf(*at->second, status);
    return 0;
  }
  int MakeDir(const std::string& path, mode_t mode) override {
    const std::string at = clean(path);
    if (nodes_.count(at) != 0) return EEXIST;
    if (const int code = parentUsable(at); code != 0) return code;
    nodes_[at] = made(S_IFDIR | (mode & 07777));
    return 0;
  }
  int Create(store::Step, const std::string& path, mode_t mode, int& fd) override {
    const std::string at = clean(path);
    if (nodes_.count(at) != 0) return EEXIST;
    if (const int code = parentUsable(at); code != 0) return code;
    auto file = made(S_IFREG | (mode & 07777));
    nodes_[at] = file;
    fd = ++lastFd_;
    open_[fd] = std::move(file);
    return 0;
  }
  int Write(int fd, const std::string&, std::string_view bytes) override {
    const auto at = open_.find(fd);
    if (at == open_.end()) return EBADF;
    at->second->bytes.append(bytes);
    return 0;
  }
  int Finish(int fd, const std::string&, mode_t mode) override {
    const auto at = open_.find(fd);
    if (at == open_.end()) return EBADF;
    at->second->mode = S_IFREG | (mode & 07777);
    return 0;
  }
  int Close(int fd) override { return open_.erase(fd) == 1 ? 0 : EBADF; }
  int Rename(store::Step, const std::string& from, const std::string& to) override { return moved(from, to, true); }
  int RenameNoReplace(store::Step, const std::string& from, const std::string& to) override {
    return moved(from, to, false);
  }
  int Remove(const std::string& path) override {
    const auto at = nodes_.find(clean(path));
    if (at == nodes_.end()) return missingOrNotDir(path);
    if (S_ISDIR(at->second->mode)) return EISDIR;
    nodes_.erase(at);
    return 0;
  }
  int RemoveDir(const std::string& dir) override {
    const std::string at = clean(dir);
    const auto node = nodes_.find(at);
    if (node == nodes_.end()) return missingOrNotDir(dir);
    if (!S_ISDIR(node->second->mode)) return ENOTDIR;
    if (at == "/") return EBUSY;
    if (holdsAnything(at)) return ENOTEMPTY;
    nodes_.erase(node);
    return 0;
  }
  int SyncDir(const std::string& dir) override {
    const auto at = nodes_.find(clean(dir.empty() ? "." : dir));
    if (at == nodes_.end()) return missingOrNotDir(dir);
    return S_ISDIR(at->second->mode) ? 0 : ENOTDIR;
  }
  std::string WorkingDir() override { return "/"; }
  std::uint32_t Number() override { return ++counted_; }

  // The bytes of the file at path; nullptr when no file is there.
  const std::string* Bytes(const std::string& path) const {
    const auto at = nodes_.find(clean(path));
    if (at == nodes_.end() || S_ISDIR(at->second->mode)) return nullptr;
    return &at->second->bytes;
  }
  // Every path there, in order, the root left out: a directory with a slash at its end.
  std::string Tree() const {
    std::string listed;
    for (const auto& [path, node] : nodes_) {
      if (path == "/") continue;
      listed += path + (S_ISDIR(node->mode) ? "/\n" : "\n");
    }
    return listed;
  }

 private:
  struct entry {
    mode_t mode;
    std::string bytes;
    ino_t inode;
  };

  // A file opened for reading: it reads its node as the node is at each read.
  class openFile final : public CursorFile {
   public:
    explicit openFile(std::shared_ptr<entry> file) : file_(std::move(file)) {}
    int Status(struct stat& status) override {
      statusOf(*file_, status);
      return 0;
    }
    // Through a view of the bytes as they are now, made afresh for each read.
    int ReadAt(char* into, std::size_t size, off_t at, std::size_t& got) override {
      if (at < 0) return EINVAL;
      return BytesFile(file_->bytes, file_->inode).ReadAt(into, size, at, got);
    }
    int Close() override { return 0; }

   private:
    std::shared_ptr<entry> file_;
  };

  static void statusOf(const entry& file, struct stat& status) {
    status = {};
    status.st_mode = file.mode;
    status.st_size = static_cast<off_t>(file.bytes.size());
    status.st_dev = 1;
    status.st_ino = file.inode;
    status.st_nlink = 1;
  }
  std::shared_ptr<entry> made(mode_t mode) { return std::make_shared<entry>(entry{mode, {}, ++lastInode_}); }
  // The path made absolute against the root, the working directory, and cleaned.
  static std::string clean(const std::string& path) { return store::paths::Join("/", path); }

  // Why a path that is not there cannot be reached: a file on its way (ENOTDIR) or nothing
  // (ENOENT).
  int missingOrNotDir(const std::string& path) const {
    for (std::string up = store::paths::Dir(clean(path)); up != "/"; up = store::paths::Dir(up)) {
      const auto at = nodes_.find(up);
      if (at != nodes_.end()) return S_ISDIR(at->second->mode) ? ENOENT : ENOTDIR;
    }
    return ENOENT;
  }
  // 0 when the directory path is made in is there.
  int parentUsable(const std::string& path) const {
    const std::string up = store::paths::Dir(path);
    const auto at = nodes_.find(up);
    if (at == nodes_.end()) return missingOrNotDir(up);
    return S_ISDIR(at->second->mode) ? 0 : ENOTDIR;
  }
  // Whether anything lies under the directory dir.
  bool holdsAnything(const std::string& dir) const {
    const std::string prefix = dir == "/" ? dir : dir + "/";
    const auto after = nodes_.upper_bound(prefix);
    return after != nodes_.end() && after->first.compare(0, prefix.size(), prefix) == 0;
  }

  // rename(2), replacing what is at to or, when replacing is false, refusing with EEXIST.
  int moved(const std::string& fromPath, const std::string& toPath, bool replacing) {
    const std::string from = clean(fromPath), to = clean(toPath);
    const auto source = nodes_.find(from);
    if (source == nodes_.end()) return missingOrNotDir(fromPath);
    if (const int code = parentUsable(to); code != 0) return code;
    if (from == to) return replacing ? 0 : EEXIST;
    const bool isDir = S_ISDIR(source->second->mode);
    if (isDir && to.compare(0, from.size() + 1, from + "/") == 0) return EINVAL;
    if (const auto target = nodes_.find(to); target != nodes_.end()) {
      if (!replacing) return EEXIST;
      const bool targetDir = S_ISDIR(target->second->mode);
      if (isDir && !targetDir) return ENOTDIR;
      if (!isDir && targetDir) return EISDIR;
      if (targetDir && holdsAnything(to)) return ENOTEMPTY;
      nodes_.erase(target);
    }
    std::shared_ptr<entry> moving = source->second;
    nodes_.erase(source);
    if (isDir) {
      // Everything under the directory moves with it.
      const std::string prefix = from + "/";
      std::map<std::string, std::shared_ptr<entry>> under;
      for (auto at = nodes_.lower_bound(prefix); at != nodes_.end() && at->first.compare(0, prefix.size(), prefix) == 0;) {
        under[to + at->first.substr(from.size())] = at->second;
        at = nodes_.erase(at);
      }
      nodes_.merge(under);
    }
    nodes_[to] = std::move(moving);
    return 0;
  }

  std::map<std::string, std::shared_ptr<entry>> nodes_;
  std::map<int, std::shared_ptr<entry>> open_;
  int lastFd_ = 2;
  ino_t lastInode_ = 0;
  std::uint32_t counted_ = 0;
};

}  // namespace rvane::testkit
