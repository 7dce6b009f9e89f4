#pragma once
// The streamed JSON writer every JSON output of the tool goes through: values are written one
// by one into a buffer that goes to its sink in big chunks, so that no document is built first.
// Beside it the byte sinks, and the write buffer every output of the tool goes through.
//
// Encoding, the same for member names and texts: quote and backslash take a backslash; the
// backspace, form feed, line feed, carriage return and tab take their short escapes; every other
// character below U+0020 is written \u00XX with lower-case hex digits; "<", ">" and "&" are
// written \u003c, \u003e and \u0026 (Style::escapeHtml, on by default and on in every JSON
// output of the tool, data channel and files alike); U+2028 and U+2029 are written \u2028 and
// \u2029; a byte that is not part of well-formed UTF-8 is written as one U+FFFD; every other
// character goes out as it is. Whole numbers and decimals are written with std::to_chars (the
// shortest text that reads back to the same double), never through a locale.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fault/error.h"
#include "fault/result.h"

namespace rvane::json {

// Where the bytes of a document go.
class Sink {
 public:
  virtual ~Sink() = default;
  // Writes all of bytes or fails with the reason.
  virtual fault::Status Write(std::string_view bytes) = 0;
};

// Collects what is written in memory: for reports that are printed whole, and for tests.
class StringSink final : public Sink {
 public:
  fault::Status Write(std::string_view bytes) override {
    text_ += bytes;
    return fault::Ok();
  }
  const std::string& Text() const { return text_; }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// The mark of a write to a pipe whose reader has gone (EPIPE), as opposed to any other failed
// write: a reader such as head that stops early asked for no more.
extern const fault::Sentinel kErrReaderGone;  // "the reader of the pipe has gone"

// An open file descriptor, written with write(2); an interrupted write is resumed, and a pipe
// whose reader has gone fails marked kErrReaderGone. The descriptor stays the caller's to close.
class FdSink final : public Sink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  fault::Status Write(std::string_view bytes) override;

 private:
  int fd_;
};

// The one write buffer of the tool: the format writers, the JSON writer, the manifest exports
// and the command line's batched data lines all write through one. Bytes reach the sink in
// pieces of the buffer's size (a piece at least that large goes straight through), and the
// first failure is kept, the sink's refusal or one the owner reports with Fail: from then on
// nothing more is sent, and every flush gives that failure back. Nothing is flushed when the
// buffer is destroyed.
class Buffered {
 public:
  // A write call per 4 KiB cost a fifth of a large copy; 64 KiB costs next to nothing.
  static constexpr std::size_t kSize = 64 * 1024;

  explicit Buffered(Sink& to, std::size_t size = kSize)
      : to_(to), bytes_(new char[size == 0 ? 1 : size]), size_(size == 0 ? 1 : size) {}
  Buffered(const Buffered&) = delete;
  Buffered& operator=(const Buffered&) = delete;

  void Put(std::string_view bytes) {
    if (bytes.size() <= size_ - used_) {
      // An empty view may point nowhere, and memcpy must not be given a null pointer.
      if (!bytes.empty()) std::memcpy(bytes_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
      return;
    }
    spill(bytes);
  }
  void Put(char c) {
    if (used_ == size_) drain();
    bytes_[used_++] = c;
  }
  // Where n more bytes (n at most Size()) can be written straight into the buffer; they are
  // kept once Keep(n) is called.
  char* Room(std::size_t n) {
    if (size_ - used_ < n) drain();
    return bytes_.get() + used_;
  }
  void Keep(std::size_t n) { used_ += n; }
  std::size_t Size() const { return size_; }

  // Hands what is buffered to the sink; the state after it.
  const fault::Status& Flush() {
    drain();
    return state_;
  }
  // No failure, or the first one met.
  const fault::Status& State() const { return state_; }
  // Keeps a failure of the owner's, unless one is kept already.
  void Fail(fault::Error error) {
    if (state_.ok()) state_ = std::move(error);
  }

 private:
  void drain();
  void spill(std::string_view bytes);

  Sink& to_;
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
  std::size_t used_ = 0;
  fault::Status state_;
};

// How values are laid out. With an empty indent a value is one compact line: no space anywhere
// outside texts. With an indent, every member and list element stands on a line of its own,
// indented once per level, with a space after each colon; an empty object or list stays "{}" or
// "[]". The prefix is written at the start of every line after the first, so that a value can
// begin in the middle of a line that the caller wrote.
struct Style {
  std::string_view indent{};
  std::string_view prefix{};
  bool escapeHtml = true;
};

// The mark of a value JSON has no text for (a number that is not finite, a raw number that is
// not written as JSON writes numbers), as opposed to a sink that refused bytes.
extern const fault::Sentinel kErrUnencodable;  // "the value has no JSON form"

// Writes JSON values to a sink. Each call checks the order of calls (a member's name before its
// value, ends matching beginnings) and throws fault::Bug when it is broken, since only code
// can break it. Several values may follow one another at the top, with Verbatim bytes between
// them: that is how a document whose outer lines are written by hand streams its entries.
//
// The first failure (a refusing sink, or an unencodable value) is kept: from then on nothing is
// written and every call returns that same failure. The writer does not flush when destroyed;
// a document is complete only after Flush returned no failure.
class Writer {
 public:
  static constexpr std::size_t kBuffer = Buffered::kSize;

  explicit Writer(Sink& sink, Style style = {}, std::size_t buffer = kBuffer);
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Every call gives the writer's state after it: no failure, or the first failure met.
  const fault::Status& BeginObject();
  const fault::Status& EndObject();
  const fault::Status& BeginArray();
  const fault::Status& EndArray();
  // The name of the next member of the object being written.
  const fault::Status& Key(std::string_view name);
  const fault::Status& String(std::string_view text);
  // A member of the object being written whose value is a string: Key, then String.
  const fault::Status& Member(std::string_view name, std::string_view text) {
    Key(name);
    return String(text);
  }
  const fault::Status& Int(std::int64_t number);
  const fault::Status& UInt(std::uint64_t number);
  // A finite double in its shortest round-trip form; NaN and the infinities are unencodable.
  const fault::Status& Double(double number);
  const fault::Status& Bool(bool value);
  const fault::Status& Null();
  // A number already written as JSON writes numbers ("-12", "0.5", "1e+30"); any other text is
  // unencodable.
  const fault::Status& Number(std::string_view raw);
  // Bytes written as they are, between top-level values only.
  const fault::Status& Verbatim(std::string_view bytes);
  // Another layout for the top-level values that follow.
  void Restyle(Style style);
  // Hands everything buffered to the sink.
  const fault::Status& Flush();

  // The writer's state: no failure, or the first one met.
  const fault::Status& State() const { return out_.State(); }

 private:
  struct Frame {
    bool object;
    bool named;           // an object's member name is written and its value is due
    std::size_t members;  // values written so far inside
  };

  const fault::Status& begin(char bracket, bool object);
  const fault::Status& end(char bracket, bool object);
  // A whole number in decimal digits, signed or not.
  template <typename Whole>
  const fault::Status& whole(Whole number);
  // Writes what goes before a value: a comma and line break inside a container.
  void beforeValue(const char* what);
  void lineBreak(std::size_t depth);
  void put(std::string_view bytes) { out_.Put(bytes); }
  void put(char c) { out_.Put(c); }
  void putString(std::string_view text);
  void fail(fault::Error error) { out_.Fail(std::move(error)); }

  std::string indent_;
  std::string prefix_;
  bool escapeHtml_;
  Buffered out_;
  std::vector<Frame> open_;
};

// Appends text as a quoted JSON string with the encoding above.
void AppendQuoted(std::string& out, std::string_view text, bool escapeHtml = true);
// The same, as a new string: a way to quote a name or value in a message without losing what
// is hard to see (control characters, invalid bytes).
std::string Quoted(std::string_view text, bool escapeHtml = true);

}  // namespace rvane::json
