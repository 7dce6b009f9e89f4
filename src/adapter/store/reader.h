#pragma once
// What a reader of a named file asks of the file system, and no more: the status of a path, and
// the file opened by its path, read from where the last read ended or from a place of its own.
// The readers of documents (boundedfile) and of a corrupt run's source (sourcecsv) are given
// one by the command's face, which passes the system's disk (store::TheSystem()); a test or a
// fuzz target passes one that hands out bytes of its own. Every call returns 0 or the errno it failed with.
//
// A reader outlives every file it opens; a file is used by one thread and released when it is
// destroyed, closed or not.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

namespace rvane::store {

// One file open for reading.
class ReadFile {
 public:
  virtual ~ReadFile() = default;

  // The open file's status, as it is now.
  virtual int Status(struct stat& status) = 0;
  // Up to size bytes into into from where the last Read ended; got is how many, 0 at the end.
  virtual int Read(char* into, std::size_t size, std::size_t& got) = 0;
  // The same from offset at, which moves nothing the next Read starts from. A file that cannot
  // be read by place (a pipe) fails with ESPIPE.
  virtual int ReadAt(char* into, std::size_t size, off_t at, std::size_t& got) = 0;
  // Releases the file; it is released even when this fails, and a second call does nothing.
  virtual int Close() = 0;
};

class Reader {
 public:
  // Whether opening a named pipe waits for its writer. A reader that reads a file twice, or
  // that must not hang on a pipe nobody writes to, opens without waiting; reads wait either way,
  // so a pipe opened without waiting gives what its writers write and ends when they close it,
  // and one with no writer at all reads as empty.
  enum class Opening { kWaiting, kNotWaiting };

  virtual ~Reader() = default;

  // The status of the file path names, a symbolic link followed.
  virtual int Status(const std::string& path, struct stat& status) = 0;
  // Opens path for reading; sets file on success.
  virtual int Open(const std::string& path, Opening opening, std::unique_ptr<ReadFile>& file) = 0;
};

}  // namespace rvane::store
