/*
 * Writes a whole text to a file descriptor, carrying on after short writes and interrupted calls,
 * and returns other failures as errno's words.
 */
#include "cli/writer.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace rvane::cli {

fault::Status FdWriter::Write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fault::Error::Plain(std::strerror(errno));
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return fault::Ok();
}

}  // namespace rvane::cli
