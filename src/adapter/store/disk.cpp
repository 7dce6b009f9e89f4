#include "adapter/store/disk.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "adapter/store/paths.h"

namespace rvane::store {

namespace {

// Whether the no-replace rename was refused for want of support rather than for the names.
bool unsupported(int code) { return code == EINVAL || code == ENOSYS || code == ENOTSUP || code == EOPNOTSUPP; }

// A file the system opened for reading, owning its descriptor.
class systemFile final : public ReadFile {
 public:
  explicit systemFile(int fd) : fd_(fd) {}
  systemFile(const systemFile&) = delete;
  systemFile& operator=(const systemFile&) = delete;
  ~systemFile() override { (void)Close(); }

  int Status(struct stat& status) override { return ::fstat(fd_, &status) == 0 ? 0 : errno; }
  int Read(char* into, std::size_t size, std::size_t& got) override {
    return taken(::read(fd_, into, size), got, [&] { return ::read(fd_, into, size); });
  }
  int ReadAt(char* into, std::size_t size, off_t at, std::size_t& got) override {
    return taken(::pread(fd_, into, size, at), got, [&] { return ::pread(fd_, into, size, at); });
  }
  int Close() override {
    if (fd_ < 0) return 0;
    const int code = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return code;
  }

 private:
  // The count of one read into got, the read tried again while a signal breaks it off.
  template <typename Again>
  static int taken(ssize_t n, std::size_t& got, Again again) {
    while (n < 0 && errno == EINTR) n = again();
    if (n < 0) return errno;
    got = static_cast<std::size_t>(n);
    return 0;
  }

  int fd_;
};

int openToRead(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

int SystemDisk::Look(const std::string& path, struct stat& status) {
  return ::lstat(path.c_str(), &status) == 0 ? 0 : errno;
}

int SystemDisk::Status(const std::string& path, struct stat& status) {
  return ::stat(path.c_str(), &status) == 0 ? 0 : errno;
}

int SystemDisk::Open(const std::string& path, Opening opening, std::unique_ptr<ReadFile>& file) {
  if (opening == Opening::kWaiting) {
    const int fd = openToRead(path, 0);
    if (fd < 0) return errno;
    file = std::make_unique<systemFile>(fd);
    return 0;
  }
  const int fd = openToRead(path, O_NONBLOCK);
  if (fd < 0) return errno;
  // Only the open was not to wait: reads wait for the data as they would on any file.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int code = errno;
    ::close(fd);
    return code;
  }
  file = std::make_unique<systemFile>(fd);
  return 0;
}

int SystemDisk::MakeDir(const std::string& path, mode_t mode) { return ::mkdir(path.c_str(), mode) == 0 ? 0 : errno; }

int SystemDisk::Create(Step, const std::string& path, mode_t mode, int& fd) {
  int opened = -1;
  do {
    opened = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  } while (opened < 0 && errno == EINTR);
  if (opened < 0) return errno;
  fd = opened;
  return 0;
}

int SystemDisk::Write(int fd, const std::string&, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int SystemDisk::Finish(int fd, const std::string&, mode_t mode) {
  if (::fchmod(fd, mode) != 0) return errno;
  return ::fsync(fd) == 0 ? 0 : errno;
}

// Linux releases the descriptor even when close fails, so it is never retried; an interrupted
// close has still closed it.
int SystemDisk::Close(int fd) { return ::close(fd) == 0 || errno == EINTR ? 0 : errno; }

int SystemDisk::KernelNoReplace(const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE) && defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
#else
  constexpr unsigned noReplace = 1;  // RENAME_NOREPLACE of the kernel's interface
  if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), noReplace) == 0) return 0;
#endif
  return errno;
}

int SystemDisk::Link(const std::string& from, const std::string& to) {
  return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int SystemDisk::RenameNoReplace(Step, const std::string& from, const std::string& to) {
  int code = KernelNoReplace(from, to);
  if (code == 0 || !unsupported(code)) return code;
  // link(2) refuses an existing name as the kernel's rename would.
  code = Link(from, to);
  if (code == 0) {
    if (::unlink(from.c_str()) == 0) return 0;
    code = errno;
    ::unlink(to.c_str());  // the new name only, so that nothing is left doubled
    return code;
  }
  if (code != EPERM && !unsupported(code)) return code;
  // No hard links on this file system: test the name, then rename. A name that cannot be
  // looked at is not known to be free.
  const Looked there = LookAt(*this, to);
  if (there.Failed != 0) return there.Failed;
  if (there.Status) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int SystemDisk::Rename(Step, const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int SystemDisk::Remove(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int SystemDisk::RemoveDir(const std::string& dir) { return ::rmdir(dir.c_str()) == 0 ? 0 : errno; }

int SystemDisk::SyncDir(const std::string& dir) {
  const std::string path = dir.empty() ? "." : dir;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  int code = ::fsync(fd) == 0 ? 0 : errno;
  if (code == EINVAL) code = 0;
  ::close(fd);
  return code;
}

std::string SystemDisk::WorkingDir() {
  std::string here(4096, '\0');
  if (::getcwd(here.data(), here.size()) == nullptr) return {};
  here.resize(std::char_traits<char>::length(here.c_str()));
  return here;
}

// It never reaches a file's content; a counter keeps names apart when the system has no
// entropy to give.
std::uint32_t SystemDisk::Number() {
  std::uint32_t value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) return value;
  static std::uint32_t counter = 0;
  return static_cast<std::uint32_t>(::getpid()) * 2654435761u + counter++;
}

SystemDisk& TheSystem() {
  static SystemDisk system;
  return system;
}

Looked LookAt(Disk& disk, const std::string& path) {
  struct stat status {};
  const int code = disk.Look(path, status);
  if (code == 0) return {status, 0};
  if (code == ENOENT || code == ENOTDIR) return {};
  return {std::nullopt, code};
}

std::optional<struct stat> StatusOf(Reader& reader, const std::string& path) {
  struct stat status {};
  if (reader.Status(path, status) != 0) return std::nullopt;
  return status;
}

int MakeAll(Disk& disk, const std::string& dir, mode_t mode, std::vector<std::string>& made) {
  const std::string path = dir.empty() ? "." : dir;
  if (const auto status = StatusOf(disk, path)) return S_ISDIR(status->st_mode) ? 0 : ENOTDIR;
  const std::string parent = paths::Dir(path);
  if (parent != paths::Clean(path)) {
    if (const int code = MakeAll(disk, parent, mode, made); code != 0) return code;
  }
  const int code = disk.MakeDir(path, mode);
  if (code == 0) {
    made.push_back(path);
    return 0;
  }
  // Made meanwhile by someone else: what was asked for is there.
  if (const auto status = StatusOf(disk, path); status && S_ISDIR(status->st_mode)) return 0;
  return code;
}

int CreateUnique(Disk& disk, const std::string& dir, const std::string& prefix, const std::string& suffix,
                 mode_t mode, std::string& path, int& fd) {
  constexpr int kAttempts = 10000;
  int code = EEXIST;
  for (int attempt = 0; attempt < kAttempts && code == EEXIST; ++attempt) {
    const std::string candidate = paths::Join(dir, prefix + std::to_string(disk.Number()) + suffix);
    code = disk.Create(Step::kOpenTemp, candidate, mode, fd);
    if (code == 0) path = candidate;
  }
  return code;
}

}  // namespace rvane::store
