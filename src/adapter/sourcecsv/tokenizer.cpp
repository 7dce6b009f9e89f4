#include "adapter/sourcecsv/tokenizer.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#include "shared/utf8.h"

namespace rvane::sourcecsv {

namespace {

// Large enough that a read costs little per byte, small enough to stay in the cache; a record
// is never more than kMaxRecordBytes plus this in memory.
constexpr std::size_t kBuffer = 256 * 1024;

constexpr char kMark[] = "\xEF\xBB\xBF";

// The bytes looked at for the mark before the first record: a quotation mark, the mark and a
// second mark after it.
constexpr std::size_t kMarkLookahead = 7;

// Every byte from 0x80 up: where a run of ASCII, which needs no check, ends.
constexpr shared::Stops kNonAscii = shared::Stops::Below(0);

}  // namespace

Tokenizer::Tokenizer(int fd, std::string_view delimiter) : fd_(fd), delimiter_(delimiter) {
  assert(!delimiter_.empty() && delimiter_.size() <= 4);
  plain_ = Stops::Of(static_cast<unsigned char>(delimiter_[0]), '"', '\n', '\r');
  quoted_ = Stops::Of('"', '\n', '"', '\n');
}

// Checks the bytes read since the last check, up to a character that the next read may still
// complete. The first byte that begins no character ends the checked part for good: the
// tokenizer stops there, on the line the byte is on.
void Tokenizer::validate() {
  const auto* b = reinterpret_cast<const unsigned char*>(buf_.get());
  std::size_t i = end_;
  while (i < filled_) {
    i = shared::FirstStop(kNonAscii, buf_.get(), i, filled_);
    if (i == filled_) break;
    const std::size_t need = b[i] >= 0xF0 ? 4 : b[i] >= 0xE0 ? 3 : 2;
    if (filled_ - i < need && !eof_) break;
    // Two-byte characters (most accented Latin letters) need no more than a range check.
    if (need == 2 && b[i] >= 0xC2 && filled_ - i >= 2 && (b[i + 1] & 0xC0) == 0x80) {
      i += 2;
      continue;
    }
    const shared::Decoded d = shared::DecodeAt(std::string_view(buf_.get() + i, filled_ - i), 0);
    if (d.rune == shared::kInvalidRune) {
      bad_ = true;
      break;
    }
    i += d.width;
  }
  end_ = i;
}

// More checked bytes after pos_, keeping the unread ones; false at the end of the file, at a
// byte that is not UTF-8 or after a failed read (failure_ tells those apart).
bool Tokenizer::refill() {
  for (;;) {
    if (failure_.fault != Fault::kNone) return false;
    if (bad_ || eof_) {
      if (bad_ && pos_ == end_) fail(Fault::kNotUtf8, absolute(pos_));
      return false;
    }
    if (pos_ > 0) {
      std::memmove(buf_.get(), buf_.get() + pos_, filled_ - pos_);
      base_ += static_cast<std::int64_t>(pos_);
      end_ -= pos_;
      filled_ -= pos_;
      pos_ = 0;
    }
    assert(filled_ < kBuffer);
    const std::size_t before = end_;
    const ssize_t n = ::pread(fd_, buf_.get() + filled_, kBuffer - filled_, readAt_);
    if (n < 0) {
      if (errno == EINTR) continue;
      failure_ = Failure{Fault::kSystem, line_, 0, 0, errno};
      return false;
    }
    if (n == 0) {
      eof_ = true;
    } else {
      filled_ += static_cast<std::size_t>(n);
      readAt_ += n;
    }
    validate();
    if (end_ > before) return true;
  }
}

bool Tokenizer::ensure(std::size_t n) {
  while (end_ - pos_ < n) {
    if (!refill()) return false;
  }
  return true;
}

Tokenizer::Got Tokenizer::fail(Fault fault, std::int64_t at) { return fail(fault, line_, lineStart_, at); }

Tokenizer::Got Tokenizer::fail(Fault fault, std::int64_t line, std::int64_t lineStart, std::int64_t at) {
  failure_.fault = fault;
  failure_.line = line;
  failure_.column = columnAt(lineStart, at);
  if (fault == Fault::kNotUtf8) failure_.byte = static_cast<unsigned char>(buf_[static_cast<std::size_t>(at - base_)]);
  return Got::kFailed;
}

// The characters from the line's start to at, plus one. Only a failure asks, so the bytes are
// read again from the file rather than kept: the line may have left the buffer long ago. They
// are checked UTF-8, so counting the bytes that begin a character counts the characters.
std::int64_t Tokenizer::columnAt(std::int64_t lineStart, std::int64_t at) const {
  std::int64_t column = 1;
  char chunk[4096];
  for (std::int64_t from = lineStart; from < at;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(at - from, sizeof chunk));
    const ssize_t n = ::pread(fd_, chunk, want, from);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return column + (at - from);  // the bytes that cannot be read again count one each
    }
    for (ssize_t i = 0; i < n; ++i) {
      if ((static_cast<unsigned char>(chunk[i]) & 0xC0) != 0x80) ++column;
    }
    from += n;
  }
  // A mark inside the first quotation mark is no character of the line.
  if (markInQuote_ && lineStart == 0 && at > 1) --column;
  return column;
}

Tokenizer::Got Tokenizer::endRecord(std::vector<std::string>& fields, std::size_t keep, std::size_t count) {
  if (absolute(pos_) - recordStart_ > static_cast<std::int64_t>(kMaxRecordBytes)) {
    failure_ = Failure{Fault::kTooLong, recordLine_, 0, 0, 0};
    return Got::kFailed;
  }
  fields.resize(std::min(count, keep));
  return Got::kRecord;
}

// The mark is taken off before the first record is tokenized, so that the first field starts
// with its own first character: a mark as the file's first bytes, or one right inside the
// quotation mark that opens the first field (where some programs write it), which the quoted
// field then steps over. A mark right after that one is not the file's mark but a character,
// which the first name would begin with unseen, so the file is refused there.
Tokenizer::Got Tokenizer::startingMark() {
  const auto markAt = [&](std::size_t i) {
    return end_ - pos_ >= i + 3 && std::memcmp(buf_.get() + pos_ + i, kMark, 3) == 0;
  };
  const auto quoteAt = [&](std::size_t i) { return end_ - pos_ > i && buf_[pos_ + i] == '"'; };
  if (markAt(0)) {
    bom_ = true;
    pos_ += 3;
    lineStart_ = 3;
    if (markAt(0)) return fail(Fault::kSecondMark, absolute(pos_));
    if (quoteAt(0) && markAt(1)) return fail(Fault::kSecondMark, absolute(pos_ + 1));
  } else if (quoteAt(0) && markAt(1)) {
    bom_ = markInQuote_ = skipMark_ = true;
    if (markAt(4)) return fail(Fault::kSecondMark, absolute(pos_ + 4));
  }
  return Got::kRecord;
}

Tokenizer::Step Tokenizer::take(std::string& field, const Stops& stops) {
  const std::size_t run = shared::FirstByteStop(stops, buf_.get(), pos_, end_);
  field.append(buf_.get() + pos_, run - pos_);
  pos_ = run;
  if (pos_ < end_) return Step::kStop;
  // Checked here, once per buffer, so that a record past the limit holds at most one buffer
  // more than the limit in memory.
  if (absolute(pos_) - recordStart_ > static_cast<std::int64_t>(kMaxRecordBytes)) {
    failure_ = Failure{Fault::kTooLong, recordLine_, 0, 0, 0};
    return Step::kFailed;
  }
  if (refill()) return Step::kMore;
  return failure_.fault != Fault::kNone ? Step::kFailed : Step::kEnd;
}

Tokenizer::Got Tokenizer::Next(std::vector<std::string>& fields, std::size_t keep, std::size_t& count) {
  count = 0;
  if (failure_.fault != Fault::kNone) return Got::kFailed;
  if (!started_) {
    started_ = true;
    buf_ = std::make_unique_for_overwrite<char[]>(kBuffer);
    while (end_ - pos_ < kMarkLookahead && refill()) {
    }
    if (failure_.fault != Fault::kNone) return Got::kFailed;
    if (startingMark() == Got::kFailed) return Got::kFailed;
  }
  recordStart_ = absolute(pos_);
  recordLine_ = line_;
  emptyLine_ = false;
  quotedEmpty_.clear();
  if (pos_ == end_ && !refill()) return failure_.fault != Fault::kNone ? Got::kFailed : Got::kEnd;

  // The buffer stays where it is for the tokenizer's life; refills move bytes within it.
  const auto* b = reinterpret_cast<const unsigned char*>(buf_.get());
  // At a delimiter's first byte: whether the whole delimiter stands there.
  const auto delimiterHere = [&] {
    if (delimiter_.size() == 1) return true;
    if (!ensure(delimiter_.size())) return false;
    return std::memcmp(buf_.get() + pos_, delimiter_.data(), delimiter_.size()) == 0;
  };
  // At a line feed or carriage return outside quotes: the record ends, or a lone return fails.
  const auto lineEnd = [&]() -> Got {
    emptyLine_ = absolute(pos_) == recordStart_;
    if (b[pos_] == '\r') {
      if (!ensure(2) || b[pos_ + 1] != '\n') {
        if (failure_.fault != Fault::kNone) return Got::kFailed;
        return fail(Fault::kLoneReturn, absolute(pos_));
      }
      ++pos_;
    }
    ++pos_;
    ++line_;
    lineStart_ = absolute(pos_);
    return endRecord(fields, keep, count);
  };

  for (;;) {  // one field per round, pos_ at its first byte
    if (count < keep && fields.size() <= count) fields.emplace_back();
    std::string& field = count < keep ? fields[count] : scratch_;
    field.clear();
    ++count;
    if (pos_ == end_ && !refill()) {
      if (failure_.fault != Fault::kNone) return Got::kFailed;
      return endRecord(fields, keep, count);  // a delimiter just before the end of the file
    }

    if (b[pos_] == '"') {
      const std::int64_t quoteLine = line_, quoteLineStart = lineStart_, quoteAt = absolute(pos_);
      ++pos_;
      if (skipMark_) [[unlikely]] {
        skipMark_ = false;
        pos_ += 3;  // startingMark saw the whole mark in the buffer
      }
      for (;;) {
        const Step step = take(field, quoted_);
        if (step == Step::kMore) continue;
        if (step == Step::kFailed) return Got::kFailed;
        if (step == Step::kEnd) return fail(Fault::kUnclosed, quoteLine, quoteLineStart, quoteAt);
        if (b[pos_] == '\n') {
          field.push_back('\n');
          ++pos_;
          ++line_;
          lineStart_ = absolute(pos_);
          continue;
        }
        ++pos_;  // a quotation mark: written twice, or the end of the field
        if (!ensure(1)) {
          if (failure_.fault != Fault::kNone) return Got::kFailed;
          if (field.empty() && count <= keep) quotedEmpty_.push_back(count - 1);
          return endRecord(fields, keep, count);
        }
        if (b[pos_] != '"') break;
        field.push_back('"');
        ++pos_;
      }
      if (field.empty() && count <= keep) quotedEmpty_.push_back(count - 1);
      const unsigned char c = b[pos_];
      if (c == '\n' || c == '\r') return lineEnd();
      if (c == static_cast<unsigned char>(delimiter_[0]) && delimiterHere()) {
        pos_ += delimiter_.size();
        continue;
      }
      if (failure_.fault != Fault::kNone) return Got::kFailed;
      return fail(Fault::kBadQuote, absolute(pos_));
    }

    for (;;) {
      const Step step = take(field, plain_);
      if (step == Step::kMore) continue;
      if (step == Step::kFailed) return Got::kFailed;
      if (step == Step::kEnd) return endRecord(fields, keep, count);
      const unsigned char c = b[pos_];
      if (c == '\n' || c == '\r') return lineEnd();
      if (c == '"') return fail(Fault::kBareQuote, absolute(pos_));
      if (delimiterHere()) break;
      if (failure_.fault == Fault::kSystem) return Got::kFailed;
      field.push_back(static_cast<char>(c));
      ++pos_;
    }
    pos_ += delimiter_.size();
  }
}

}  // namespace rvane::sourcecsv
