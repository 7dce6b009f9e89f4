#pragma once
// A reader for tests and fuzz targets that hands out bytes held in memory rather than files on
// a disk: each path it knows is a regular file of its own bytes, every other path is missing,
// and a read from a chosen offset on can fail with a chosen errno, as a disk that goes bad in
// the middle of a file does. Header only, so that a fuzz target can use it without the test
// framework.
//
// The reader owns the bytes; a file it opens views them, and the reader outlives the file.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "adapter/store/reader.h"

namespace rvane::testkit {

// A file whose reads go on from where the last one ended, each a ReadAt of that place.
class CursorFile : public store::ReadFile {
 public:
  int Read(char* into, std::size_t size, std::size_t& got) final {
    const int code = ReadAt(into, size, at_, got);
    if (code == 0) at_ += static_cast<off_t>(got);
    return code;
  }

 private:
  off_t at_ = 0;
};

// One string read as a regular file, from where the last read ended or from a place of its own.
// From offset failFrom on, a read fails with the errno failWith (0: never).
class BytesFile final : public CursorFile {
 public:
  explicit BytesFile(std::string_view bytes, ino_t inode = 1, off_t failFrom = 0, int failWith = 0)
      : bytes_(bytes), inode_(inode), failFrom_(failFrom), failWith_(failWith) {}

  int Status(struct stat& status) override {
    status = {};
    status.st_mode = S_IFREG | 0644;
    status.st_size = static_cast<off_t>(bytes_.size());
    status.st_dev = 1;
    status.st_ino = inode_;
    return 0;
  }
  int ReadAt(char* into, std::size_t size, off_t at, std::size_t& got) override {
    // As a disk with a bad spot: a read from it on fails, one before it stops short of it.
    if (failWith_ != 0 && at >= failFrom_) return failWith_;
    const auto from = std::min(static_cast<std::size_t>(at), bytes_.size());
    got = std::min(size, bytes_.size() - from);
    if (failWith_ != 0) got = std::min(got, static_cast<std::size_t>(failFrom_ - at));
    if (got != 0) std::memcpy(into, bytes_.data() + from, got);
    return 0;
  }
  int Close() override { return 0; }

 private:
  std::string_view bytes_;
  ino_t inode_;
  off_t failFrom_;
  int failWith_;
};

class FakeReader final : public store::Reader {
 public:
  // path names a file of these bytes from now on.
  void Put(const std::string& path, std::string bytes) {
    held& file = files_[path];
    file.bytes = std::move(bytes);
    if (file.inode == 0) file.inode = static_cast<ino_t>(files_.size());
  }
  // Files opened from now on fail with code at offset from: a read from there on fails, one
  // that would reach it stops short of it.
  void FailFrom(off_t from, int code) {
    failFrom_ = from;
    failWith_ = code;
  }

  int Status(const std::string& path, struct stat& status) override {
    const auto file = files_.find(path);
    if (file == files_.end()) return ENOENT;
    return BytesFile(file->second.bytes, file->second.inode).Status(status);
  }
  int Open(const std::string& path, Opening, std::unique_ptr<store::ReadFile>& opened) override {
    const auto file = files_.find(path);
    if (file == files_.end()) return ENOENT;
    opened = std::make_unique<BytesFile>(file->second.bytes, file->second.inode, failFrom_, failWith_);
    return 0;
  }

 private:
  // Each path is a file of its own: its inode is the count of paths when it was first put.
  struct held {
    std::string bytes;
    ino_t inode = 0;
  };

  std::map<std::string, held> files_;
  off_t failFrom_ = 0;
  int failWith_ = 0;
};

}  // namespace rvane::testkit
