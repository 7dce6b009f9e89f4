#include "adapter/store/disk.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "adapter/store/paths.h"

namespace rvane::store::disk {

namespace {

Injector& injector() {
  static Injector installed;
  return installed;
}

int renameat2NoReplace(const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE) && defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
#else
  constexpr unsigned noReplace = 1;  // RENAME_NOREPLACE of the kernel's interface
  if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), noReplace) == 0) return 0;
#endif
  return errno;
}

// Whether the no-replace rename was refused for want of support rather than for the names.
bool unsupported(int code) { return code == EINVAL || code == ENOSYS || code == ENOTSUP || code == EOPNOTSUPP; }

}  // namespace

// It never reaches a file's content.
std::uint32_t Random() {
  std::uint32_t value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) return value;
  static std::uint32_t counter = 0;
  return static_cast<std::uint32_t>(::getpid()) * 2654435761u + counter++;
}

void Inject(Injector injecting) { injector() = std::move(injecting); }

int Injected(Step step, const std::string& path) {
  const Injector& installed = injector();
  return installed ? installed(step, path) : 0;
}

std::optional<struct stat> Look(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

int MakeAll(const std::string& dir, mode_t mode, std::vector<std::string>& made) {
  const std::string path = dir.empty() ? "." : dir;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
  const std::string parent = paths::Dir(path);
  if (parent != paths::Clean(path)) {
    if (const int code = MakeAll(parent, mode, made); code != 0) return code;
  }
  if (const int code = Injected(Step::MakeDir, path); code != 0) return code;
  if (::mkdir(path.c_str(), mode) == 0) {
    made.push_back(path);
    return 0;
  }
  const int code = errno;
  // Made meanwhile by someone else: what was asked for is there.
  if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return 0;
  return code;
}

int CreateUnique(const std::string& dir, const std::string& prefix, const std::string& suffix, mode_t mode,
                 Draw draw, std::string& path, int& fd) {
  constexpr int kAttempts = 10000;
  int code = EEXIST;
  for (int attempt = 0; attempt < kAttempts && code == EEXIST; ++attempt) {
    const std::string candidate = paths::Join(dir, prefix + std::to_string(draw()) + suffix);
    if ((code = Injected(Step::OpenTemp, candidate)) != 0) continue;
    const int opened = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (opened >= 0) {
      path = candidate;
      fd = opened;
      return 0;
    }
    code = errno;
    if (code == EINTR) code = EEXIST;  // draw again
  }
  return code;
}

int RenameNoReplace(const std::string& from, const std::string& to, Step step) {
  if (const int code = Injected(step, to); code != 0) return code;
  int code = Injected(Step::Renameat2, to);
  if (code == 0) {
    code = renameat2NoReplace(from, to);
    if (code == 0) return 0;
  }
  if (!unsupported(code)) return code;
  // link(2) refuses an existing name as the kernel's rename would.
  code = Injected(Step::Link, to);
  if (code == 0) {
    if (::link(from.c_str(), to.c_str()) == 0) {
      if (::unlink(from.c_str()) == 0) return 0;
      code = errno;
      ::unlink(to.c_str());  // the new name only, so that nothing is left doubled
      return code;
    }
    code = errno;
  }
  if (code != EPERM && !unsupported(code)) return code;
  // No hard links on this file system: test the name, then rename.
  struct stat status {};
  if (::lstat(to.c_str(), &status) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int Rename(const std::string& from, const std::string& to, Step step) {
  if (const int code = Injected(step, to); code != 0) return code;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int Remove(const std::string& path) {
  if (const int code = Injected(Step::Remove, path); code != 0) return code;
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int RemoveDir(const std::string& dir) {
  if (const int code = Injected(Step::Remove, dir); code != 0) return code;
  return ::rmdir(dir.c_str()) == 0 ? 0 : errno;
}

int SyncDir(const std::string& dir) {
  const std::string path = dir.empty() ? "." : dir;
  if (const int code = Injected(Step::SyncDir, path); code != 0) return code;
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

}  // namespace rvane::store::disk
