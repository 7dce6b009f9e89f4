#include "adapter/boundedfile/boundedfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "adapter/boundedfile/read_after.h"
#include "shared/huge_pages.h"

namespace rvane::boundedfile {

const fault::Sentinel ErrTooLarge{"the file is longer than the limit it was read under"};
const fault::Sentinel ErrChangedWhileRead{"the file grew past the limit while it was being read"};

namespace {

fault::Error systemError(int code) { return fault::Error::Plain(std::strerror(code)); }

// How much a buffer of unknown final size grows by at least, so that a pipe is read in a few
// large reads rather than many small ones.
constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

fault::Result<std::string> ReadAfterStatus(int fd, const struct stat& status, std::size_t limit, std::size_t spare) {
  const bool regular = S_ISREG(status.st_mode);
  if (regular && status.st_size >= 0 && static_cast<std::uintmax_t>(status.st_size) > limit) {
    return fault::Error::Of(ErrTooLarge);
  }
  // One byte beyond the limit is enough to know the file is longer.
  const std::size_t most = limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;

  std::string content;
  if (regular) {
    // Room for the whole file and one byte more, so that its end is seen without growing.
    content.reserve(static_cast<std::size_t>(status.st_size) + 1 + spare);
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
  if (got > limit) return fault::Error::Of(regular ? ErrChangedWhileRead : ErrTooLarge);
  if (content.capacity() < got + spare) content.reserve(got + spare);
  return content;
}

fault::Result<std::string> Read(int fd, std::size_t limit, std::size_t spare) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return systemError(errno);
  return ReadAfterStatus(fd, status, limit, spare);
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

fault::Result<std::string> Read(const std::string& path, std::size_t limit, std::size_t spare) {
  const int fd = OpenToRead(path);
  if (fd < 0) return systemError(errno);
  fault::Result<std::string> content = Read(fd, limit, spare);
  ::close(fd);
  return content;
}

}  // namespace rvane::boundedfile
