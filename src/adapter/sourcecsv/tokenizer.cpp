#include "adapter/sourcecsv/tokenizer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "shared/utf8.h"

namespace rvane::sourcecsv {

namespace {

// What one read asks for: large enough that the calls cost next to nothing per byte, small
// enough that a read's bytes are still in the cache when they are tokenized.
constexpr std::size_t kRead = 256 * 1024;

// The most the buffer grows to: a record at its limit, and room for a read after it.
constexpr std::size_t kMostBuffer = kMaxRecordBytes + kRead;

// Bytes past the buffer's capacity that a block of 64 may read; never tokenized.
constexpr std::size_t kSlack = 64;

constexpr char kMark[] = "\xEF\xBB\xBF";

// The bytes looked at for the mark before the first record: a quotation mark, the mark and a
// second mark after it.
constexpr std::size_t kMarkLookahead = 7;

// Every byte from 0x80 up: where a run of ASCII, which needs no check, ends.
constexpr shared::Stops kNonAscii = shared::Stops::Below(0);

}  // namespace

Tokenizer::Tokenizer(store::ReadFile& file, std::string_view delimiter) : file_(file), delimiter_(delimiter) {
  assert(!delimiter_.empty() && delimiter_.size() <= 4);
  stops_ = shared::Stops::Of(static_cast<unsigned char>(delimiter_[0]), '"', '\n', '\r');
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

// More checked bytes after pos_, keeping the record being read, whose fields are views into
// the buffer; false at the end of the file, at a byte that is not UTF-8 or after a failed read
// (failure_ tells those apart). The buffer grows when the record leaves too little room for a
// read, which only a record of hundreds of kilobytes does.
bool Tokenizer::refill() {
  for (;;) {
    if (failure_.fault != Fault::kNone) return false;
    if (bad_ || eof_) {
      if (bad_ && pos_ == end_) fail(Fault::kNotUtf8, absolute(pos_));
      return false;
    }
    const auto shift = static_cast<std::size_t>(recordStart_ - base_);
    const bool grow = capacity_ - (filled_ - shift) < kRead / 2 && capacity_ < kMostBuffer;
    if (shift > 0 || grow) {
      // The fields kept so far move with the record, which begins the buffer from now on.
      const char* record = buf_.get() + shift;
      offsets_.resize(keptCount_);
      for (std::size_t i = 0; i < keptCount_; ++i)
        offsets_[i] = kept_[i].data() == nullptr ? 0 : static_cast<std::size_t>(kept_[i].data() - record);
      if (shift > 0) {
        std::memmove(buf_.get(), buf_.get() + shift, filled_ - shift);
        base_ += static_cast<std::int64_t>(shift);
        pos_ -= shift;
        end_ -= shift;
        filled_ -= shift;
      }
      if (grow) {
        const std::size_t grown = std::min(2 * capacity_, kMostBuffer);
        auto bigger = std::make_unique<char[]>(grown + kSlack);
        std::memcpy(bigger.get(), buf_.get(), filled_);
        buf_ = std::move(bigger);
        capacity_ = grown;
      }
      for (std::size_t i = 0; i < keptCount_; ++i)
        if (kept_[i].data() != nullptr) kept_[i] = std::string_view(buf_.get() + offsets_[i], kept_[i].size());
    }
    blockFrom_ = kNoBlock;
    assert(filled_ < capacity_);
    const std::size_t before = end_;
    std::size_t n = 0;
    if (const int code = file_.ReadAt(buf_.get() + filled_, capacity_ - filled_, readAt_, n); code != 0) {
      failure_ = Failure{Fault::kSystem, line_, 0, 0, code};
      return false;
    }
    if (n == 0) {
      eof_ = true;
    } else {
      filled_ += n;
      readAt_ += static_cast<std::int64_t>(n);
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
    std::size_t n = 0;
    if (file_.ReadAt(chunk, want, from, n) != 0 || n == 0) {
      return column + (at - from);  // the bytes that cannot be read again count one each
    }
    for (std::size_t i = 0; i < n; ++i) {
      if ((static_cast<unsigned char>(chunk[i]) & 0xC0) != 0x80) ++column;
    }
    from += static_cast<std::int64_t>(n);
  }
  // A mark inside the first quotation mark is no character of the line.
  if (markInQuote_ && lineStart == 0 && at > 1) --column;
  return column;
}

// Where the scan of the record being read has to stop: the end of the checked bytes, or the
// record's limit, past which it is too long whatever follows.
std::size_t Tokenizer::scanEnd() const {
  return std::min(end_, static_cast<std::size_t>(recordStart_ - base_) + kMaxRecordBytes);
}

// At the scan's end, pos_ there: more bytes to scan, the end of the file, or a failure: the
// record is too long once it takes more than kMaxRecordBytes, or once it has reached them and
// more bytes follow.
Tokenizer::More Tokenizer::more() {
  if (pos_ == end_ && inRecord(pos_) <= kMaxRecordBytes) {
    if (!refill()) return failure_.fault != Fault::kNone ? More::kFailed : More::kEnd;
    if (pos_ < scanEnd()) return More::kMore;
  }
  tooLong();
  return More::kFailed;
}

Tokenizer::Got Tokenizer::tooLong() {
  failure_ = Failure{Fault::kTooLong, recordLine_, 0, 0, 0};
  return Got::kFailed;
}

// Whether the whole delimiter stands at index, as far as the checked bytes show.
bool Tokenizer::delimiterAt(std::size_t index) const {
  if (delimiter_.size() == 1) return true;
  return end_ - index >= delimiter_.size() && std::memcmp(buf_.get() + index, delimiter_.data(), delimiter_.size()) == 0;
}

Tokenizer::Got Tokenizer::endRecord(std::vector<std::string_view>& fields) {
  if (inRecord(pos_) > kMaxRecordBytes) return tooLong();
  // A writer never writes an empty line: a line of one empty field is written "".
  if (lineBytes_ == 0) asWritten_ = false;
  for (const escapedField& e : escaped_) kept_[e.field] = std::string_view(unescaped_.data() + e.from, e.size);
  fields.assign(kept_.data(), kept_.data() + keptCount_);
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

Tokenizer::Got Tokenizer::Next(std::vector<std::string>& fields, std::size_t keep, std::size_t& count) {
  const Got got = Next(copied_, keep, count);
  if (got != Got::kRecord) return got;
  fields.resize(copied_.size());
  for (std::size_t i = 0; i < copied_.size(); ++i) fields[i].assign(copied_[i]);
  return got;
}

Tokenizer::Got Tokenizer::Next(std::vector<std::string_view>& fields, std::size_t keep, std::size_t& count) {
  count = 0;
  if (failure_.fault != Fault::kNone) return Got::kFailed;
  if (!started_) {
    started_ = true;
    capacity_ = kRead;
    buf_ = std::make_unique<char[]>(capacity_ + kSlack);
    while (end_ - pos_ < kMarkLookahead && refill()) {
    }
    if (failure_.fault != Fault::kNone) return Got::kFailed;
    if (startingMark() == Got::kFailed) return Got::kFailed;
  }
  recordStart_ = absolute(pos_);
  recordLine_ = line_;
  emptyLine_ = false;
  asWritten_ = true;
  lineBytes_ = 0;
  keptCount_ = 0;
  quotedEmpty_.clear();
  escaped_.clear();
  unescaped_.clear();
  // A block cut short by the last record's limit may hold fewer stops than the bytes now have.
  if (blockCut_) blockFrom_ = kNoBlock;
  if (pos_ == end_ && !refill()) return failure_.fault != Fault::kNone ? Got::kFailed : Got::kEnd;
  return delimiter_.size() == 1 ? tokenize<false>(fields, keep, count) : tokenize<true>(fields, keep, count);
}

template <bool kWide>
Tokenizer::Got Tokenizer::tokenize(std::vector<std::string_view>& fields, std::size_t keep, std::size_t& count) {
  // The hot state in locals, which the stores of a field would otherwise make the compiler read
  // again from the members: written back before every call that reads or moves the buffer, and
  // read again after it. A field's start is a buffer index, which such a call moves with the
  // record.
  const char* b = nullptr;
  std::size_t i = 0, end = 0, rec = 0, limit = 0;  // pos_, end_, the record's first byte, scanEnd()
  std::size_t blockFrom = 0;
  std::uint64_t bits = 0;
  bool cut = false;
  std::size_t given = 0;  // fields met
  std::size_t kept = 0;   // fields kept
  std::string_view* views = kept_.data();
  std::size_t room = std::min(keep, kept_.size());  // fields that can be kept without growing
  const auto reload = [&]() __attribute__((always_inline)) {
    b = buf_.get();
    i = pos_;
    end = end_;
    rec = static_cast<std::size_t>(recordStart_ - base_);
    limit = scanEnd();
    blockFrom = blockFrom_;
    bits = block_;
    cut = blockCut_;
  };
  const auto sync = [&]() __attribute__((always_inline)) {
    pos_ = i;
    blockFrom_ = blockFrom;
    block_ = bits;
    blockCut_ = cut;
    keptCount_ = kept;
    count = given;
  };
  // The first stop from at on, before limit; at or past limit when there is none. The stops of
  // a block of 64 bytes are found at once and kept, so that the next field of the block costs
  // a shift and a count of zero bits; the bits past limit are clear.
  const auto stopFrom = [&](std::size_t at) __attribute__((always_inline)) {
    for (;;) {
      if (at - blockFrom < 64) {  // at is inside the block
        const std::uint64_t ahead = bits >> (at - blockFrom);
        if (ahead != 0) return at + static_cast<std::size_t>(__builtin_ctzll(ahead));
        // The block's end, or limit when the block is cut there; never back before at.
        at = std::max(at, std::min(blockFrom + 64, limit));
      }
      if (at >= limit) return at;
      blockFrom = at;
      bits = shared::StopBits(stops_, b + at);
      cut = limit - at < 64;
      if (cut) bits &= (std::uint64_t{1} << (limit - at)) - 1;
    }
  };
  // Keeps the field at of the record as the buffer's [from, to), unless it is past keep.
  const auto put = [&](std::size_t at, std::size_t from, std::size_t to) __attribute__((always_inline)) {
    if (at >= room) [[unlikely]] {
      if (at >= keep) return;
      kept_.resize(std::max<std::size_t>(16, 2 * at));
      views = kept_.data();
      room = std::min(keep, kept_.size());
    }
    views[at] = std::string_view(b + from, to - from);
    kept = at + 1;
  };
  // A call that may move the buffer; the second with from, a buffer index, moved along.
  const auto slow = [&](auto call) __attribute__((always_inline)) {
    sync();
    const auto result = call();
    reload();
    return result;
  };
  const auto moving = [&](std::size_t& from, auto call) __attribute__((always_inline)) {
    from -= rec;
    const auto result = slow(call);
    from += rec;
    return result;
  };
  const char lead = delimiter_[0];
  const std::size_t width = kWide ? delimiter_.size() : 1;
  // At a delimiter's first byte, pos_ there: whether the whole delimiter stands there.
  const auto delimiterHere = [&] {
    if (!ensure(width)) return false;
    return std::memcmp(buf_.get() + pos_, delimiter_.data(), width) == 0;
  };
  // At a line feed or carriage return outside quotes, pos_ there: the record ends, or a lone
  // return fails.
  const auto lineEnd = [&]() -> Got {
    lineBytes_ = inRecord(pos_);
    emptyLine_ = lineBytes_ == 0;
    if (buf_[pos_] == '\r') {
      if (!ensure(2) || buf_[pos_ + 1] != '\n') {
        if (failure_.fault != Fault::kNone) return Got::kFailed;
        return fail(Fault::kLoneReturn, absolute(pos_));
      }
      ++pos_;
    }
    ++pos_;
    ++line_;
    lineStart_ = absolute(pos_);
    return endRecord(fields);
  };
  // The record ends with the file, pos_ there.
  const auto fileEnd = [&]() -> Got {
    lineBytes_ = inRecord(pos_);
    return endRecord(fields);
  };

  reload();
  for (;;) {  // one field per round, i at its first byte
    const std::size_t at = given++;
    if (i == end) {
      const bool more = slow([&] { return refill(); });
      if (!more) {
        if (failure_.fault != Fault::kNone) return Got::kFailed;
        put(at, i, i);
        sync();
        return fileEnd();  // a delimiter just before the end of the file
      }
    }

    if (b[i] == '"') {
      const std::int64_t quoteLine = line_, quoteLineStart = lineStart_, quoteAt = absolute(i);
      ++i;
      if (skipMark_) [[unlikely]] {
        skipMark_ = false;
        asWritten_ = false;
        i += 3;  // startingMark saw the whole mark in the buffer
      }
      // The text runs from from to the closing quotation mark; once a quotation mark written
      // twice is met, the text is unescaped into unescaped_ from escapedFrom on, and piece is
      // where the text not yet moved there begins. All of them count from the record's start.
      const std::size_t from = i - rec;
      std::size_t piece = from, escapedFrom = 0, close = 0;
      bool escaped = false;
      bool quotable = false;  // the text holds what a writer quotes a field for
      bool atEnd = false;
      for (;;) {
        i = stopFrom(i);
        if (i >= limit) {
          const More more = slow([&] { return this->more(); });
          if (more == More::kMore) continue;
          if (more == More::kFailed) return Got::kFailed;
          return fail(Fault::kUnclosed, quoteLine, quoteLineStart, quoteAt);
        }
        const char c = b[i];
        if (c != '"') {
          if (c == '\n') {
            ++line_;
            lineStart_ = absolute(i + 1);
            quotable = true;
          } else if (c == '\r' || delimiterAt(i)) {
            quotable = true;
          }
          ++i;
          continue;
        }
        close = i - rec;
        ++i;  // a quotation mark: written twice, or the end of the field
        if (i == end) {
          const bool more = slow([&] { return ensure(1); });
          if (!more) {
            if (failure_.fault != Fault::kNone) return Got::kFailed;
            atEnd = true;
            break;
          }
        }
        if (b[i] != '"') break;
        if (!escaped) {
          escaped = true;
          escapedFrom = unescaped_.size();
        }
        unescaped_.append(b + rec + piece, close + 1 - piece);
        ++i;
        piece = i - rec;
        quotable = true;
      }
      if (escaped) {
        unescaped_.append(b + rec + piece, close - piece);
        if (at < keep) {
          escaped_.push_back({at, escapedFrom, unescaped_.size() - escapedFrom});
          put(at, 0, 0);
          views[at] = std::string_view();
        }
      } else {
        put(at, rec + from, rec + close);
      }
      if (close == from) {
        if (at < keep) quotedEmpty_.push_back(at);
      } else if (!quotable) {
        asWritten_ = false;  // a writer leaves it unquoted
      }
      sync();
      if (atEnd) return fileEnd();
      const char c = b[i];
      if (c == '\n' || c == '\r') return lineEnd();
      if (c == lead) {
        if constexpr (!kWide) {
          ++i;
          continue;
        } else {
          const bool here = delimiterHere();
          reload();
          if (here) {
            i += width;
            continue;
          }
        }
      }
      if (failure_.fault != Fault::kNone) return Got::kFailed;
      return fail(Fault::kBadQuote, absolute(pos_));
    }

    std::size_t from = i;
    for (;;) {
      i = stopFrom(i);
      if (i >= limit) {
        const More more = moving(from, [&] { return this->more(); });
        if (more == More::kMore) continue;
        if (more == More::kFailed) return Got::kFailed;
        put(at, from, i);
        sync();
        return fileEnd();
      }
      const char c = b[i];
      if (c == lead) {
        if constexpr (!kWide) {
          break;
        } else {
          const bool here = moving(from, delimiterHere);
          if (here) break;
          if (failure_.fault == Fault::kSystem) return Got::kFailed;
          ++i;
          continue;
        }
      }
      if (c == '"') {
        sync();
        return fail(Fault::kBareQuote, absolute(i));
      }
      put(at, from, i);
      sync();
      return lineEnd();
    }
    put(at, from, i);
    i += width;
  }
}

}  // namespace rvane::sourcecsv
