#pragma once
// Reading a file whole under a byte limit the caller names, telling a file that is simply too
// large from one that grew while it was read. The readers of documents read through it, and it
// reads through the store::Reader it is given (the system's disk by default), so that a test or
// a fuzz target can hand it bytes of its own.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "adapter/store/disk.h"
#include "adapter/store/reader.h"
#include "fault/error.h"
#include "fault/result.h"

namespace rvane::boundedfile {

extern const fault::Sentinel kErrTooLarge;          // "the file is longer than the limit it was read under"
extern const fault::Sentinel kErrChangedWhileRead;  // "the file grew past the limit while it was being read"
extern const fault::Sentinel kErrDirectory;         // "the path is a directory", on the system's own reason
extern const fault::Sentinel kErrDevice;            // "the path is a device rather than a file"

// The whole content of an open file, at most limit bytes. The size the file's status gives is
// only a first guess: at most limit + 1 bytes are read whatever it said, so a file that is
// longer than its status (a pipe, a device, a file being written) cannot make the read
// unbounded. More than limit bytes is kErrTooLarge, or kErrChangedWhileRead for a regular file
// that was within the limit when its status was read. A regular file whose status already
// says it is longer is refused without being read. A failed status or read gives the system's
// own reason as a plain error; a directory is such a failure, and carries kErrDirectory. A
// character or block device is refused before it is read, with kErrDevice.
//
// spare: bytes of capacity the returned text keeps free after its end, so that a parser that
// reads ahead past the end (json::kPadding) can work on it where it lies.
fault::Result<std::string> Read(store::ReadFile& file, std::size_t limit, std::size_t spare = 0);

// The same for a file named by its path, opened waiting for a writer (store::Reader::Opening)
// and closed on every path: a document given as a named pipe is read as its writer writes it,
// however late that starts.
fault::Result<std::string> Read(const std::string& path, std::size_t limit, std::size_t spare = 0,
                                store::Reader& reader = store::TheSystem());

// At most the first most bytes of the file at path, for a reader that measures the size itself
// and refuses a longer text in its own words: a file of more than most bytes gives most of
// them, never the whole of it. It opens without waiting for a writer, so that a named pipe
// nobody writes to cannot hold the open forever. Failures are those of Read.
fault::Result<std::string> ReadHead(const std::string& path, std::size_t most,
                                    store::Reader& reader = store::TheSystem());

// A file read a piece at a time under a byte limit, for a reader that works on a document as it
// arrives rather than holding it whole; the same limit and the same failures as Read. The open
// file is the reader's own and is closed with it; the store::Reader it came from outlives it.
// What such a reading cannot take is read again whole (Whole): a regular file from its path,
// a pipe, which cannot be, from what was kept of it as it arrived (Keep).
class Pieces {
 public:
  // Opens path waiting for a writer, as Read does. A regular file whose status says it is
  // longer than limit is refused with kErrTooLarge at once; a directory carries kErrDirectory.
  static fault::Result<Pieces> Open(const std::string& path, std::size_t limit,
                                    store::Reader& reader = store::TheSystem());

  Pieces(Pieces&& other) noexcept = default;
  Pieces& operator=(Pieces&& other) = delete;
  Pieces(const Pieces&) = delete;
  ~Pieces() = default;

  // Reads what follows into into, which is not empty, as far as it has room: how many bytes
  // that was, none once the end was met. It is written to only as far as it is read, so that a
  // reader keeping a buffer of its own clears none of it. More than limit bytes in all is
  // kErrTooLarge, or kErrChangedWhileRead for a regular file.
  fault::Result<std::size_t> More(std::span<char> into);

  // Whether the file is a regular one, which can be read again from its start.
  bool Regular() const { return regular_; }

  // Asked before the first piece: a file that is not regular keeps what it gives, up to most
  // bytes, so that Whole can give it again; past most it keeps nothing.
  void Keep(std::size_t most);

  // A regular file opened again from its path and read from its start, under the same limit,
  // for a reader that reads it again only as far as it needs to.
  fault::Result<Pieces> Again() const { return Open(path_, limit_, *reader_); }

  // The whole text again, with spare bytes of room after its end: a regular file read anew from
  // its path, as Read reads it; for a pipe, what it kept, once the rest of it has been read.
  // None when the pipe gave more than it keeps, with the rest then left unread.
  fault::Result<std::optional<std::string>> Whole(std::size_t spare);

 private:
  Pieces(std::string path, store::Reader& reader, std::unique_ptr<store::ReadFile> file, bool regular,
         std::size_t size, std::size_t limit)
      : path_(std::move(path)), reader_(&reader), file_(std::move(file)), regular_(regular), size_(size), limit_(limit) {}

  std::string path_;
  store::Reader* reader_;
  std::unique_ptr<store::ReadFile> file_;
  bool regular_ = false;
  std::size_t size_ = 0;  // of a regular file, as its status gave it
  std::size_t limit_ = 0;
  std::size_t got_ = 0;
  bool keeping_ = false;
  std::size_t keep_ = 0;
  std::string kept_;
};

}  // namespace rvane::boundedfile
