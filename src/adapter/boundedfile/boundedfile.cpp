#include "adapter/boundedfile/boundedfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "adapter/boundedfile/read_after.h"
#include "shared/huge_pages.h"

namespace rvane::boundedfile {

const fault::Sentinel kErrTooLarge{"the file is longer than the limit it was read under"};
const fault::Sentinel kErrChangedWhileRead{"the file grew past the limit while it was being read"};
const fault::Sentinel kErrDirectory{"the path is a directory"};

namespace {

fault::Error systemError(int code) { return fault::Error::Plain(std::strerror(code)); }

// How much a buffer of unknown final size grows by at least, so that a pipe is read in a few
// large reads rather than many small ones.
constexpr std::size_t kChunk = 64 * 1024;

// At most most bytes of fd, read to the end or until there are most.
fault::Result<std::string> readUpTo(int fd, const struct stat& status, std::size_t most, std::size_t spare) {
  std::string content;
  if (S_ISREG(status.st_mode) && status.st_size >= 0) {
    // Room for the whole file and one byte more, so that its end is seen without growing.
    const std::size_t whole = static_cast<std::size_t>(std::min<std::uintmax_t>(
        static_cast<std::uintmax_t>(status.st_size) + 1, static_cast<std::uintmax_t>(most)));
    content.reserve(whole + spare);
    shared::AdviseHugePages(content.data(), content.capacity());
  }
  std::size_t got = 0;
  while (got < most) {
    if (content.size() == got) {
      // Grow: to the reserved room first, then by doubling, never past the most we read.
      std::size_t want = content.capacity() > got + spare ? content.capacity() - spare : got + std::max(got, kChunk);
      if (want > most) want = most;
      if (want <= got) want = got + 1;
      if (content.capacity() < want + spare) {
        content.reserve(want + spare);
        shared::AdviseHugePages(content.data() + got, content.capacity() - got);
      }
      content.resize(want);
    }
    const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return systemError(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  content.resize(got);
  return content;
}

fault::Result<struct stat> statusOf(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return systemError(errno);
  if (S_ISDIR(status.st_mode)) return systemError(EISDIR).Marked(kErrDirectory);
  return status;
}

}  // namespace

fault::Result<std::string> ReadAfterStatus(int fd, const struct stat& status, std::size_t limit, std::size_t spare) {
  const bool regular = S_ISREG(status.st_mode);
  if (regular && status.st_size >= 0 && static_cast<std::uintmax_t>(status.st_size) > limit) {
    return fault::Error::Of(kErrTooLarge);
  }
  // One byte beyond the limit is enough to know the file is longer.
  const std::size_t most = limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;
  fault::Result<std::string> content = readUpTo(fd, status, most, spare);
  if (!content.ok()) return content;
  const std::size_t got = content.value().size();
  if (got > limit) return fault::Error::Of(regular ? kErrChangedWhileRead : kErrTooLarge);
  if (content.value().capacity() < got + spare) content.value().reserve(got + spare);
  return content;
}

fault::Result<std::string> Read(int fd, std::size_t limit, std::size_t spare) {
  const fault::Result<struct stat> status = statusOf(fd);
  if (!status.ok()) return status.error();
  return ReadAfterStatus(fd, status.value(), limit, spare);
}

int OpenToRead(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // Only the open was not to wait: reads wait for the data as they would on any file.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int code = errno;
    ::close(fd);
    errno = code;
    return -1;
  }
  return fd;
}

int OpenToWait(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

fault::Result<std::string> Read(const std::string& path, std::size_t limit, std::size_t spare) {
  const int fd = OpenToWait(path);
  if (fd < 0) return systemError(errno);
  fault::Result<std::string> content = Read(fd, limit, spare);
  ::close(fd);
  return content;
}

fault::Result<std::string> ReadHead(const std::string& path, std::size_t most) {
  const int fd = OpenToRead(path);
  if (fd < 0) return systemError(errno);
  const fault::Result<struct stat> status = statusOf(fd);
  fault::Result<std::string> content = status.ok() ? readUpTo(fd, status.value(), most, 0) : status.error();
  ::close(fd);
  return content;
}

fault::Result<Pieces> Pieces::Open(const std::string& path, std::size_t limit) {
  const int fd = OpenToWait(path);
  if (fd < 0) return systemError(errno);
  const fault::Result<struct stat> status = statusOf(fd);
  if (!status.ok()) {
    ::close(fd);
    return status.error();
  }
  const bool regular = S_ISREG(status->st_mode);
  if (regular && status->st_size >= 0 && static_cast<std::uintmax_t>(status->st_size) > limit) {
    ::close(fd);
    return fault::Error::Of(kErrTooLarge);
  }
  return Pieces(fd, regular, regular && status->st_size > 0 ? static_cast<std::size_t>(status->st_size) : 0, limit);
}

Pieces::Pieces(Pieces&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      regular_(other.regular_),
      size_(other.size_),
      limit_(other.limit_),
      got_(other.got_) {}

Pieces::~Pieces() {
  if (fd_ >= 0) ::close(fd_);
}

fault::Result<bool> Pieces::More(std::string& text, std::size_t piece) {
  const std::size_t at = text.size();
  // One byte beyond the limit is enough to know the file is longer. A regular file is asked
  // for what its status said is left and a byte, so that the room made for it (which is
  // cleared) is not a whole piece for a small file; past that size it grew, and is read in
  // whole pieces again.
  std::size_t want = std::min(piece, limit_ - std::min(limit_, got_) + 1);
  if (regular_ && got_ < size_) want = std::min(want, size_ - got_ + 1);
  text.resize(at + want);
  for (;;) {
    const ssize_t n = ::read(fd_, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int code = errno;
      text.resize(at);
      return systemError(code);
    }
    text.resize(at + static_cast<std::size_t>(n));
    got_ += static_cast<std::size_t>(n);
    if (got_ > limit_) return fault::Error::Of(regular_ ? kErrChangedWhileRead : kErrTooLarge);
    return n > 0;
  }
}

}  // namespace rvane::boundedfile
