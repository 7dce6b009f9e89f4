#include "adapter/boundedfile/boundedfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "adapter/boundedfile/read_after.h"
#include "adapter/store/disk.h"
#include "testkit/fake_reader.h"
#include "testkit/scratch.h"

namespace rvane::boundedfile {
namespace {

namespace fs = std::filesystem;

using Opening = store::Reader::Opening;

// path opened by the system's disk, or null when it could not be.
std::unique_ptr<store::ReadFile> opened(const std::string& path, Opening opening = Opening::kWaiting) {
  std::unique_ptr<store::ReadFile> file;
  const int code = store::TheSystem().Open(path, opening, file);
  EXPECT_EQ(code, 0) << path << ": " << std::strerror(code);
  return file;
}

class BoundedFileTest : public testkit::Scratch {
 protected:
  std::string write(const std::string& name, const std::string& content) { return Write(name, content); }
};

// A pipe whose write end is fed from a thread, so that more than the pipe's own buffer can
// pass through it.
struct Pipe {
  explicit Pipe(std::string content) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    in = fds[0];
    const int out = fds[1];
    feeder = std::thread([out, content = std::move(content)] {
      std::size_t at = 0;
      while (at < content.size()) {
        const ssize_t n = ::write(out, content.data() + at, content.size() - at);
        if (n <= 0) break;  // the reader stopped and closed its end
        at += static_cast<std::size_t>(n);
      }
      ::close(out);
    });
  }
  ~Pipe() {
    ::close(in);
    feeder.join();
  }
  int in;
  std::thread feeder;
};

std::string pattern(std::size_t n) {
  std::string text(n, '\0');
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

TEST_F(BoundedFileTest, RegularFilesAgainstTheLimit) {
  struct Case {
    std::size_t size, limit;
    bool tooLarge;
  };
  const Case cases[] = {
      {0, 0, false},  {0, 10, false}, {9, 10, false},          {10, 10, false},
      {11, 10, true}, {1, 0, true},   {100000, 100000, false}, {100001, 100000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " limit " + std::to_string(c.limit));
    const std::string content = pattern(c.size);
    const std::unique_ptr<store::ReadFile> file = opened(write("f", content));
    ASSERT_NE(file, nullptr);
    fault::Result<std::string> got = Read(*file, c.limit);
    if (c.tooLarge) {
      ASSERT_FALSE(got.ok());
      EXPECT_TRUE(fault::Carries(got.error(), kErrTooLarge));
      EXPECT_EQ(got.error().Text(), "the file is longer than the limit it was read under");
      // Refused by its status, without reading: a file whose every read fails is refused alike.
      testkit::BytesFile unreadable(content, 1, 0, EIO);
      fault::Result<std::string> unread = Read(unreadable, c.limit);
      ASSERT_FALSE(unread.ok());
      EXPECT_TRUE(fault::Carries(unread.error(), kErrTooLarge));
    } else {
      ASSERT_TRUE(got.ok()) << got.error().Text();
      EXPECT_EQ(*got, content);
    }
  }
}

TEST_F(BoundedFileTest, ByPathAndWithSpareRoom) {
  const std::string content = pattern(5000);
  const std::string path = write("f", content);
  fault::Result<std::string> got = Read(path, 5000, 64);
  ASSERT_TRUE(got.ok()) << got.error().Text();
  EXPECT_EQ(*got, content);
  EXPECT_GE(got->capacity(), got->size() + 64);

  fault::Result<std::string> over = Read(path, 4999);
  ASSERT_FALSE(over.ok());
  EXPECT_TRUE(fault::Carries(over.error(), kErrTooLarge));
}

TEST_F(BoundedFileTest, PipesAreCutOffOneByteBeyondTheLimit) {
  ::signal(SIGPIPE, SIG_IGN);  // the feeder learns of the closed end from write's error
  struct Case {
    std::size_t size, limit;
    bool tooLarge;
  };
  const Case cases[] = {
      {0, 10, false},
      {10, 10, false},
      {11, 10, true},
      {9, 10, false},
      {1 << 20, 1 << 20, false},  // through several growths of the buffer
      {(1 << 20) + 1, 1 << 20, true},
      {4 << 20, 300000, true},  // far more than the limit: stops reading early
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " limit " + std::to_string(c.limit));
    const std::string content = pattern(c.size);
    Pipe pipe(content);
    fault::Result<std::string> got = Read("/dev/fd/" + std::to_string(pipe.in), c.limit, 64);
    if (c.tooLarge) {
      ASSERT_FALSE(got.ok());
      EXPECT_TRUE(fault::Carries(got.error(), kErrTooLarge));
      EXPECT_FALSE(fault::Carries(got.error(), kErrChangedWhileRead));
    } else {
      ASSERT_TRUE(got.ok()) << got.error().Text();
      EXPECT_EQ(*got, content);
      EXPECT_GE(got->capacity(), got->size() + 64);
    }
  }
}

TEST_F(BoundedFileTest, AFileThatGrowsAfterItsStatus) {
  struct Case {
    std::size_t before, after, limit;
    bool changed;
  };
  const Case cases[] = {
      {10, 11, 10, true},  // within the limit at its status, beyond it when read
      {0, 1, 0, true},      {10, 5000, 100, true},
      {10, 50, 100, false},  // grew, but stayed within the limit: all of it is read
      {0, 100, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.before) + " to " + std::to_string(c.after));
    const std::unique_ptr<store::ReadFile> file = opened(write("g", pattern(c.before)));
    ASSERT_NE(file, nullptr);
    struct stat status;
    ASSERT_EQ(file->Status(status), 0);
    write("g", pattern(c.after));  // another writer, between the status and the read
    fault::Result<std::string> got = ReadAfterStatus(*file, status, c.limit, 0);
    if (c.changed) {
      ASSERT_FALSE(got.ok());
      EXPECT_TRUE(fault::Carries(got.error(), kErrChangedWhileRead));
      EXPECT_EQ(got.error().Text(), "the file grew past the limit while it was being read");
    } else {
      ASSERT_TRUE(got.ok()) << got.error().Text();
      EXPECT_EQ(*got, pattern(c.after));
    }
  }
}

TEST_F(BoundedFileTest, ADeviceIsRefusedBeforeItIsRead) {
  // An endless one and an empty one alike: neither is a document, whatever the limit.
  for (const std::string device : {"/dev/zero", "/dev/null"}) {
    for (const auto& read : {+[](const std::string& p) { return Read(p, 1000); },
                             +[](const std::string& p) { return ReadHead(p, 1000); }}) {
      fault::Result<std::string> got = read(device);
      ASSERT_FALSE(got.ok()) << device;
      EXPECT_TRUE(fault::Carries(got.error(), kErrDevice)) << device << ": " << got.error().Text();
    }
    fault::Result<Pieces> pieces = Pieces::Open(device, 1000);
    ASSERT_FALSE(pieces.ok()) << device;
    EXPECT_TRUE(fault::Carries(pieces.error(), kErrDevice)) << device;
  }
}

TEST_F(BoundedFileTest, ANamedPipeNeverHoldsTheOpen) {
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Once open, it is read as any pipe is: reads wait for the writer, which writes only after the
  // reading began, and end when it closes.
  const std::unique_ptr<store::ReadFile> file = opened(fifo, Opening::kNotWaiting);
  ASSERT_NE(file, nullptr);
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0) << std::strerror(errno);
  std::thread late([writer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(::write(writer, "a document", 10), 10);
    ::close(writer);
  });
  fault::Result<std::string> got = Read(*file, 1000);
  late.join();
  ASSERT_TRUE(got.ok()) << got.error().Text();
  EXPECT_EQ(got.value(), "a document");

  std::unique_ptr<store::ReadFile> missing;
  EXPECT_EQ(store::TheSystem().Open((dir_ / "missing").string(), Opening::kNotWaiting, missing), ENOENT);
}

// A document named by its path waits for a pipe's writer, however late it starts, and gets all
// it writes, still under the limit.
TEST_F(BoundedFileTest, ADocumentInANamedPipeIsReadFromItsLateWriter) {
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::size_t size, limit;
    bool fits;
  };
  for (const Case c : {Case{0, 1000, true}, Case{1000, 1000, true}, Case{300000, 400000, true},
                       Case{1001, 1000, false}}) {
    const std::string content = pattern(c.size);
    std::thread late([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const int writer = ::open(fifo.c_str(), O_WRONLY);
      if (writer < 0) return;
      // A writer whose reader stopped reading gets EPIPE, not a signal.
      ::signal(SIGPIPE, SIG_IGN);
      for (std::size_t at = 0; at < content.size();) {
        const ssize_t n = ::write(writer, content.data() + at, content.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      ::close(writer);
    });
    fault::Result<std::string> got = Read(fifo, c.limit);
    late.join();
    if (c.fits) {
      ASSERT_TRUE(got.ok()) << c.size << ": " << got.error().Text();
      EXPECT_EQ(got.value(), content) << c.size;
    } else {
      ASSERT_FALSE(got.ok()) << c.size;
      EXPECT_TRUE(fault::Carries(got.error(), kErrTooLarge)) << c.size;
    }
  }
}

// Everything Pieces gives, piece after piece, to the end or the first failure.
fault::Result<std::string> allPieces(Pieces& pieces, std::size_t piece) {
  std::string text;
  std::string room(piece, '\0');
  for (;;) {
    fault::Result<std::size_t> more = pieces.More(room);
    if (!more.ok()) return more.error();
    if (*more == 0) return text;
    text.append(room, 0, *more);
  }
}

// A file read a piece at a time keeps the bound Read keeps, from a file or a pipe, whatever the
// size of the pieces: all of it up to the limit, and the same refusal one byte past it.
TEST_F(BoundedFileTest, PiecesKeepTheLimitOfAWholeReading) {
  struct Case {
    std::size_t size, limit, piece;
  };
  const Case cases[] = {{0, 10, 4}, {10, 10, 4}, {10, 10, 1}, {11, 10, 4}, {11, 10, 100}, {5000, 5000, 64},
                        {5001, 5000, 64}, {300000, 400000, 65536}, {400001, 400000, 65536}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes under " + std::to_string(c.limit) + " in pieces of " +
                 std::to_string(c.piece));
    const std::string content = pattern(c.size);
    const std::string path = write("f", content);
    const fault::Result<std::string> whole = Read(path, c.limit);
    fault::Result<Pieces> file = Pieces::Open(path, c.limit);
    if (c.size > c.limit) {
      // A regular file is refused by its status, before a byte is read.
      ASSERT_FALSE(file.ok());
      EXPECT_TRUE(fault::Carries(file.error(), kErrTooLarge));
      ASSERT_FALSE(whole.ok());
    } else {
      ASSERT_TRUE(file.ok()) << file.error().Text();
      EXPECT_TRUE(file->Regular());
      const fault::Result<std::string> got = allPieces(*file, c.piece);
      ASSERT_TRUE(got.ok()) << got.error().Text();
      EXPECT_EQ(*got, content);
      ASSERT_TRUE(whole.ok());
      EXPECT_EQ(*got, *whole);
    }

    Pipe pipe(content);
    fault::Result<Pieces> piped = Pieces::Open("/dev/fd/" + std::to_string(pipe.in), c.limit);
    ASSERT_TRUE(piped.ok()) << piped.error().Text();
    EXPECT_FALSE(piped->Regular());
    const fault::Result<std::string> got = allPieces(*piped, c.piece);
    if (c.size > c.limit) {
      ASSERT_FALSE(got.ok());
      EXPECT_TRUE(fault::Carries(got.error(), kErrTooLarge));
    } else {
      ASSERT_TRUE(got.ok()) << got.error().Text();
      EXPECT_EQ(*got, content);
    }
  }

  // A file that grows past the limit after it was opened changed while it was read.
  const std::string path = write("growing", pattern(10));
  fault::Result<Pieces> file = Pieces::Open(path, 20);
  ASSERT_TRUE(file.ok());
  std::ofstream(path, std::ios::app) << pattern(11);
  const fault::Result<std::string> got = allPieces(*file, 4);
  ASSERT_FALSE(got.ok());
  EXPECT_TRUE(fault::Carries(got.error(), kErrChangedWhileRead));

  EXPECT_TRUE(fault::Carries(Pieces::Open(dir_.string(), 20).error(), kErrDirectory));
  EXPECT_FALSE(Pieces::Open((dir_ / "missing").string(), 20).ok());
}

// A reader that words its own size refusal is given the head of any file, never more, and
// never the whole of a file too large for it, whether its status tells the size or not.
TEST_F(BoundedFileTest, TheHeadIsAtMostTheBytesAskedFor) {
  constexpr std::size_t kMost = 100;
  for (const std::size_t size : {std::size_t{0}, kMost - 1, kMost, kMost + 1, 300 * kMost}) {
    const std::string content = pattern(size);
    fault::Result<std::string> file = ReadHead(write("f", content), kMost);
    ASSERT_TRUE(file.ok()) << size;
    EXPECT_EQ(file.value(), content.substr(0, kMost)) << size;
    EXPECT_LE(file.value().capacity(), 2 * kMost) << size << ": room for the whole file was taken";

    Pipe pipe(content);
    const std::string path = "/dev/fd/" + std::to_string(pipe.in);
    fault::Result<std::string> piped = ReadHead(path, kMost);
    ASSERT_TRUE(piped.ok()) << size;
    EXPECT_EQ(piped.value(), content.substr(0, kMost)) << size;
  }
}

TEST_F(BoundedFileTest, SystemFailuresComeAsTheyAre) {
  fault::Result<std::string> directory = Read(dir_.string(), 1000);
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error().Text(), std::strerror(EISDIR));
  EXPECT_TRUE(fault::Carries(directory.error(), kErrDirectory));
  EXPECT_FALSE(fault::Carries(directory.error(), kErrTooLarge));
  fault::Result<std::string> headOfDirectory = ReadHead(dir_.string(), 1000);
  ASSERT_FALSE(headOfDirectory.ok());
  EXPECT_TRUE(fault::Carries(headOfDirectory.error(), kErrDirectory));

  fault::Result<std::string> missing = Read((dir_ / "missing").string(), 1000);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Text(), std::strerror(ENOENT));

  const std::unique_ptr<store::ReadFile> file = opened(write("f", "some bytes"));
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->Close(), 0);
  fault::Result<std::string> closed = Read(*file, 1000);
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(closed.error().Text(), std::strerror(EBADF));

  // A read the disk fails, which a sound disk never does.
  testkit::BytesFile failing("some bytes", 1, 4, EIO);
  fault::Result<std::string> failed = Read(failing, 1000);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().Text(), std::strerror(EIO));
}

}  // namespace
}  // namespace rvane::boundedfile
