#pragma once
// The two output channels of one process run: the data channel (standard output) carries
// results only; the log channel (standard error) carries every message, each made plain so
// that it keeps to its own line. Every command prints only through these operations.

#include <optional>
#include <string>
#include <string_view>

#include "adapter/json/write.h"
#include "cli/advice.h"
#include "fault/error.h"

namespace rvane::cli {

enum class Verbosity { kLevelNormal = 0, kLevelQuiet = 1, kLevelVerbose = 2 };

// The most bytes of whole data lines written at once: a pipe takes a write of that size whole
// (POSIX promises at least 512 bytes), and a reader that stops early stops the run soon.
inline constexpr std::size_t kBatchBytes = 512;

// Every control character (below 32, and 127 to 159) becomes U+FFFD, and so does every byte
// that does not decode, but only in a text that has a control character: one without is kept
// exactly, invalid bytes included.
std::string Plain(std::string_view text);

class Streams {
 public:
  Streams(json::Sink& data, json::Sink* log, bool color) : data_(data), log_(log), color_(color), batch_(data, kBatchBytes) {}

  // Data channel.
  void emit(std::string_view text);
  // A data line kept with the lines after it until they would pass kBatchBytes; a line as long
  // as a batch goes out whole at once, after the lines kept before it.
  void emitBatched(std::string_view text);
  void flushBatch();
  const std::optional<fault::Error>& dataErr() const { return dataErr_; }
  // Whether the data channel failed because its reader went away (a pipe into head that has
  // read enough): the output was cut where the reader wanted it cut, which is no failure.
  bool readerGone() const { return dataErr_ && fault::Carries(*dataErr_, json::kErrReaderGone); }
  // Keeps a failure to produce data-channel output (a document that could not be encoded) as
  // if the write had failed, unless an earlier one is held.
  void keepDataErr(fault::Error err) {
    if (!dataErr_) dataErr_ = std::move(err);
  }

  // Log channel.
  void report(std::string_view what, std::string_view why, std::string_view allowed,
              std::string_view instead);
  void warn(std::string_view text);
  void note(std::string_view text);
  void detail(std::string_view text);
  // A line of progress of a long run; shown with --verbose only.
  void progress(std::string_view text);

  Verbosity level = Verbosity::kLevelNormal;
  std::string verb;  // the command being run; empty while only reports run
  Advice advice;     // what the command being run advises after a failure

 private:
  void writeData(std::string_view bytes);
  // Keeps the batch's failure as the channel's, unless it has one.
  void keepBatchErr();
  void writeLog(std::string_view line);
  std::string label(std::string_view text, std::string_view colour) const;

  json::Sink& data_;
  json::Sink* log_;
  bool color_;
  std::optional<fault::Error> dataErr_;
  json::Buffered batch_;  // whole lines, at most kBatchBytes a write
};

}  // namespace rvane::cli
