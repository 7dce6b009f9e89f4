#include "adapter/boundedfile/boundedfile.h"

#include <sys/stat.h>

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
const fault::Sentinel kErrDevice{"the path is a device rather than a file"};

namespace {

// The bytes Whole asks of a pipe at a time, for what is left of it to keep.
constexpr std::size_t kPiece = std::size_t{64} << 10;

fault::Error systemError(int code) { return fault::Error::Plain(std::strerror(code)); }

// How much a buffer of unknown final size grows by at least, so that a pipe is read in a few
// large reads rather than many small ones.
constexpr std::size_t kChunk = 64 * 1024;

// At most most bytes of file, read to the end or until there are most.
fault::Result<std::string> readUpTo(store::ReadFile& file, const struct stat& status, std::size_t most,
                                    std::size_t spare) {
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
    std::size_t n = 0;
    if (const int code = file.Read(content.data() + got, content.size() - got, n); code != 0) return systemError(code);
    if (n == 0) break;
    got += n;
  }
  content.resize(got);
  return content;
}

fault::Result<struct stat> statusOf(store::ReadFile& file) {
  struct stat status {};
  if (const int code = file.Status(status); code != 0) return systemError(code);
  if (S_ISDIR(status.st_mode)) return systemError(EISDIR).Marked(kErrDirectory);
  // A device gives what it gives for ever (/dev/zero) or nothing (/dev/null), and neither is a
  // document someone wrote; a pipe, which a writer ends, is read.
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return fault::Error::Of(kErrDevice);
  return status;
}

// path opened by reader as opening says.
fault::Result<std::unique_ptr<store::ReadFile>> opened(store::Reader& reader, const std::string& path,
                                                       store::Reader::Opening opening) {
  std::unique_ptr<store::ReadFile> file;
  if (const int code = reader.Open(path, opening, file); code != 0) return systemError(code);
  return file;
}

}  // namespace

fault::Result<std::string> ReadAfterStatus(store::ReadFile& file, const struct stat& status, std::size_t limit,
                                           std::size_t spare) {
  const bool regular = S_ISREG(status.st_mode);
  if (regular && status.st_size >= 0 && static_cast<std::uintmax_t>(status.st_size) > limit) {
    return fault::Error::Of(kErrTooLarge);
  }
  // One byte beyond the limit is enough to know the file is longer.
  const std::size_t most = limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;
  fault::Result<std::string> content = readUpTo(file, status, most, spare);
  if (!content.ok()) return content;
  const std::size_t got = content.value().size();
  if (got > limit) return fault::Error::Of(regular ? kErrChangedWhileRead : kErrTooLarge);
  if (content.value().capacity() < got + spare) content.value().reserve(got + spare);
  return content;
}

fault::Result<std::string> Read(store::ReadFile& file, std::size_t limit, std::size_t spare) {
  const fault::Result<struct stat> status = statusOf(file);
  if (!status.ok()) return status.error();
  return ReadAfterStatus(file, status.value(), limit, spare);
}

fault::Result<std::string> Read(const std::string& path, std::size_t limit, std::size_t spare,
                                store::Reader& reader) {
  auto file = opened(reader, path, store::Reader::Opening::kWaiting);
  if (!file.ok()) return file.error();
  return Read(*file.value(), limit, spare);
}

fault::Result<std::string> ReadHead(const std::string& path, std::size_t most, store::Reader& reader) {
  auto file = opened(reader, path, store::Reader::Opening::kNotWaiting);
  if (!file.ok()) return file.error();
  const fault::Result<struct stat> status = statusOf(*file.value());
  if (!status.ok()) return status.error();
  return readUpTo(*file.value(), status.value(), most, 0);
}

fault::Result<Pieces> Pieces::Open(const std::string& path, std::size_t limit, store::Reader& reader) {
  auto file = opened(reader, path, store::Reader::Opening::kWaiting);
  if (!file.ok()) return file.error();
  const fault::Result<struct stat> status = statusOf(*file.value());
  if (!status.ok()) return status.error();
  const bool regular = S_ISREG(status->st_mode);
  if (regular && status->st_size >= 0 && static_cast<std::uintmax_t>(status->st_size) > limit) {
    return fault::Error::Of(kErrTooLarge);
  }
  return Pieces(path, reader, std::move(file).value(), regular,
                regular && status->st_size > 0 ? static_cast<std::size_t>(status->st_size) : 0, limit);
}

fault::Result<std::size_t> Pieces::More(std::span<char> into) {
  // One byte beyond the limit is enough to know the file is longer. A regular file is asked
  // for what its status said is left and a byte; past that size it grew, and is read as far as
  // there is room again.
  std::size_t want = std::min(into.size(), limit_ - std::min(limit_, got_) + 1);
  if (regular_ && got_ < size_) want = std::min(want, size_ - got_ + 1);
  std::size_t n = 0;
  if (const int code = file_->Read(into.data(), want, n); code != 0) return systemError(code);
  got_ += n;
  if (got_ > limit_) return fault::Error::Of(regular_ ? kErrChangedWhileRead : kErrTooLarge);
  if (keeping_) {
    if (kept_.size() + n <= keep_) {
      kept_.append(into.data(), n);
    } else {
      keeping_ = false;
      std::string().swap(kept_);
    }
  }
  return n;
}

void Pieces::Keep(std::size_t most) {
  keeping_ = !regular_;
  keep_ = most;
}

fault::Result<std::optional<std::string>> Pieces::Whole(std::size_t spare) {
  if (regular_) {
    fault::Result<std::string> text = Read(path_, limit_, spare, *reader_);
    if (!text.ok()) return text.error();
    return std::optional<std::string>(std::move(*text));
  }
  for (std::string rest(kPiece, '\0'); keeping_;) {
    fault::Result<std::size_t> more = More(rest);
    if (!more.ok()) return more.error();
    if (*more == 0) break;
  }
  if (!keeping_) return std::optional<std::string>();
  kept_.reserve(kept_.size() + spare);
  return std::optional<std::string>(std::move(kept_));
}

}  // namespace rvane::boundedfile
