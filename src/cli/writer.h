#pragma once
// Where the command line's text goes: a process stream, or memory in tests.

#include <string>
#include <string_view>

#include "fault/result.h"

namespace rvane::cli {

class Writer {
 public:
  virtual ~Writer() = default;
  // Writes all of text or fails with the system's reason.
  virtual fault::Status Write(std::string_view text) = 0;
};

// A file descriptor, written with write(2) so that a closed pipe is an error (EPIPE) the caller
// sees, not a signal that kills the process; start-up ignores SIGPIPE for that reason.
class FdWriter final : public Writer {
 public:
  explicit FdWriter(int fd) : fd_(fd) {}
  fault::Status Write(std::string_view text) override;

 private:
  int fd_;
};

// Collects everything written; for tests.
class StringWriter final : public Writer {
 public:
  fault::Status Write(std::string_view text) override {
    text_ += text;
    return fault::Ok();
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace rvane::cli
