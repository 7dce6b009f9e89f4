/*
 * Sends result lines to the data sink and message lines to the log sink, which may be null. A
 * result line goes out at once through emit or waits in a batch with others, and on both roads the
 * first failure stays in dataErr_. Since emit does not look at the batch, a caller that mixes the
 * two has to call flushBatch before emit to keep the lines in order, and again after the last
 * batched line. Message text passes through Plain before writeLog adds the line end.
 */
#include "cli/streams.h"

#include <cstring>

#include "shared/utf8.h"

namespace rvane::cli {

namespace {

constexpr std::string_view kIndent = "       ";  // seven blanks

bool isControl(char32_t r) { return r < 32 || (r >= 127 && r <= 159); }

bool hasControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 32 || b == 127) return true;
    // C1 controls are U+0080 to U+009F, written C2 80 to C2 9F.
    if (b == 0xC2 && i + 1 < text.size()) {
      const unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

}  // namespace

std::string Plain(std::string_view text) {
  if (!hasControl(text)) return std::string(text);
  std::string out;
  // U+FFFD takes three bytes where a control such as a tab takes one, so a one-byte control adds
  // two bytes; eight spare bytes cover four of them before the string has to grow.
  out.reserve(text.size() + 8);
  for (std::size_t at = 0; at < text.size();) {
    const shared::Decoded d = shared::DecodeAt(text, at);
    if (d.rune == shared::kInvalidRune || isControl(d.rune)) {
      shared::AppendRune(out, shared::kReplacement);
    } else {
      out.append(text, at, d.width);
    }
    at += d.width;
  }
  return out;
}

void Streams::writeData(std::string_view bytes) {
  fault::Status written = data_.Write(bytes);
  // A later failure does not replace the first, and an earlier failure does not stop this write.
  if (!written.ok() && !dataErr_) dataErr_ = std::move(written).error();
}

void Streams::emit(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line += '\n';
  writeData(line);
}

void Streams::emitBatched(std::string_view text) {
  if (dataErr_) return;  // a batch is dropped once the channel has failed
  // The line end counts too: 511 bytes of text make 512 and still fit a batch, while 512 make 513
  // and go out alone.
  if (text.size() >= kBatchBytes) {
    // Longer than a batch: what is batched goes first, then the line whole.
    flushBatch();
    emit(text);
    return;
  }
  char* const at = batch_.Room(text.size() + 1);
  if (!text.empty()) std::memcpy(at, text.data(), text.size());  // an empty view may point nowhere
  at[text.size()] = '\n';
  batch_.Keep(text.size() + 1);
  keepBatchErr();
}

void Streams::flushBatch() {
  if (dataErr_) return;
  batch_.Flush();
  keepBatchErr();
}

void Streams::keepBatchErr() {
  if (!batch_.State().ok() && !dataErr_) dataErr_ = batch_.State().error();
}

void Streams::writeLog(std::string_view line) {
  if (log_ == nullptr) return;
  std::string out;
  out.reserve(line.size() + 1);
  out.append(line);
  out += '\n';
  (void)log_->Write(out);  // a log that cannot be written has nowhere left to complain
}

std::string Streams::label(std::string_view text, std::string_view colour) const {
  if (!color_) return std::string(text);
  return "\x1b[" + std::string(colour) + "m" + std::string(text) + "\x1b[0m";
}

void Streams::report(std::string_view what, std::string_view why, std::string_view allowed,
                     std::string_view instead) {
  // The label stays outside Plain, which would turn the escape character (27) of its colour codes
  // into U+FFFD.
  writeLog(label("error: ", "31") + Plain(what));
  if (!why.empty()) writeLog(std::string(kIndent) + Plain(why));
  if (!allowed.empty()) writeLog(std::string(kIndent) + "allowed: " + Plain(allowed));
  if (!instead.empty()) writeLog(std::string(kIndent) + "try: " + Plain(instead));
}

void Streams::warn(std::string_view text) { writeLog(label("warning: ", "33") + Plain(text)); }

void Streams::note(std::string_view text) {
  if (level == Verbosity::kLevelQuiet) return;
  writeLog(Plain(text));
}

void Streams::detail(std::string_view text) {
  if (level == Verbosity::kLevelQuiet) return;
  writeLog(std::string(kIndent) + Plain(text));
}

void Streams::progress(std::string_view text) {
  if (level == Verbosity::kLevelVerbose) writeLog(Plain(text));
}

}  // namespace rvane::cli
