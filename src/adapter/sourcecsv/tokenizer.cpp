#include "adapter/sourcecsv/tokenizer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>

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

// At a delimiter's first byte, pos_ there: whether the whole delimiter stands there, reading
// on when the checked bytes end inside it.
bool Tokenizer::delimiterHere() {
  if (!ensure(delimiter_.size())) return false;
  return std::memcmp(buf_.get() + pos_, delimiter_.data(), delimiter_.size()) == 0;
}

// At a line feed or carriage return outside quotes, pos_ there: the record ends, or a lone
// return fails.
Tokenizer::Got Tokenizer::lineEnd(std::vector<std::string_view>& fields) {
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
}

// The record ends with the file, pos_ there.
Tokenizer::Got Tokenizer::fileEnd(std::vector<std::string_view>& fields) {
  lineBytes_ = inRecord(pos_);
  return endRecord(fields);
}

// The hot state of the tokenizer in members of the scan, a local of Next, which the stores of
// a field would otherwise make the compiler read again from the tokenizer: written back before
// every call that reads or moves the buffer, and read again after it. A field's start is a
// buffer index, which such a call moves with the record. Each state returns what ends the
// record (a record, the end or a failure) or nothing when another field follows.
template <bool kWide>
class Tokenizer::Scan {
 public:
  // met: the fields of the record already read and kept, pos_ at the start of the next.
  [[gnu::always_inline]] Scan(Tokenizer& t, std::vector<std::string_view>& fields, std::size_t keep,
                              std::size_t& count, std::size_t met)
      : t_(t), fields_(fields), count_(count), keep_(keep), given_(met), kept_(std::min(met, keep)),
        views_(t.kept_.data()),
        room_(std::min(keep, t.kept_.size())), lead_(t.delimiter_[0]) {
    reload();
  }

  // The record's fields, one per round, i_ at its first byte.
  [[gnu::always_inline]] Got Record() {
    for (;;) {
      const std::size_t at = given_++;
      if (i_ == end_) {
        if (const std::optional<Got> ended = fieldAtEnd(at)) return *ended;
      }
      const std::optional<Got> ended = b_[i_] == '"' ? quoted(at) : plain(at);
      if (ended) return *ended;
    }
  }

 private:
  // A quoted field being read. Its text runs from from to the closing quotation mark, close;
  // once a quotation mark written twice is met, the text is unescaped into unescaped_ from
  // escapedFrom on, and piece is where the text not yet moved there begins. All of them count
  // from the record's start.
  struct quotedField {
    std::int64_t line;       // where the opening quotation mark stands, for kUnclosed
    std::int64_t lineStart;
    std::int64_t openedAt;
    std::size_t from = 0, piece = 0, escapedFrom = 0, close = 0;
    bool escaped = false;
    bool quotable = false;  // the text holds what a writer quotes a field for
    bool atEnd = false;     // the file ends right after the closing quotation mark
  };

  [[gnu::always_inline]] void reload() {
    b_ = t_.buf_.get();
    i_ = t_.pos_;
    end_ = t_.end_;
    rec_ = static_cast<std::size_t>(t_.recordStart_ - t_.base_);
    limit_ = t_.scanEnd();
    blockFrom_ = t_.blockFrom_;
    bits_ = t_.block_;
    cut_ = t_.blockCut_;
  }
  [[gnu::always_inline]] void sync() {
    t_.pos_ = i_;
    t_.blockFrom_ = blockFrom_;
    t_.block_ = bits_;
    t_.blockCut_ = cut_;
    t_.keptCount_ = kept_;
    count_ = given_;
  }
  // A call that may move the buffer; the second with from, a buffer index, moved along.
  template <class Call>
  [[gnu::always_inline]] auto slow(Call call) {
    sync();
    const auto result = call();
    reload();
    return result;
  }
  template <class Call>
  [[gnu::always_inline]] auto moving(std::size_t& from, Call call) {
    from -= rec_;
    const auto result = slow(call);
    from += rec_;
    return result;
  }
  std::size_t width() const { return kWide ? t_.delimiter_.size() : 1; }

  // The first stop from at on, before limit_; at or past limit_ when there is none. The stops
  // of a block of 64 bytes are found at once and kept, so that the next field of the block
  // costs a shift and a count of zero bits; the bits past limit_ are clear.
  [[gnu::always_inline]] std::size_t stopFrom(std::size_t at) {
    for (;;) {
      if (at - blockFrom_ < 64) {  // at is inside the block
        const std::uint64_t ahead = bits_ >> (at - blockFrom_);
        if (ahead != 0) return at + static_cast<std::size_t>(__builtin_ctzll(ahead));
        // The block's end, or limit_ when the block is cut there; never back before at.
        at = std::max(at, std::min(blockFrom_ + 64, limit_));
      }
      if (at >= limit_) return at;
      blockFrom_ = at;
      bits_ = shared::StopBits(t_.stops_, b_ + at);
      cut_ = limit_ - at < 64;
      if (cut_) bits_ &= (std::uint64_t{1} << (limit_ - at)) - 1;
    }
  }

  // Keeps the field at of the record as the buffer's [from, to), unless it is past keep_.
  [[gnu::always_inline]] void put(std::size_t at, std::size_t from, std::size_t to) {
    if (at >= room_) [[unlikely]] {
      if (at >= keep_) return;
      t_.kept_.resize(std::max<std::size_t>(16, 2 * at));
      views_ = t_.kept_.data();
      room_ = std::min(keep_, t_.kept_.size());
    }
    views_[at] = std::string_view(b_ + from, to - from);
    kept_ = at + 1;
  }

  // A field starts where the checked bytes end: more bytes, or the end of the file right
  // after a delimiter, which ends the record with an empty field.
  [[gnu::always_inline]] std::optional<Got> fieldAtEnd(std::size_t at) {
    if (slow([&] { return t_.refill(); })) return std::nullopt;
    if (t_.failure_.fault != Fault::kNone) return Got::kFailed;
    put(at, i_, i_);
    sync();
    return t_.fileEnd(fields_);
  }

  // A field that does not start with a quotation mark: its text runs to the next delimiter or
  // line end, and a quotation mark inside it fails.
  [[gnu::always_inline]] std::optional<Got> plain(std::size_t at) {
    std::size_t from = i_;
    for (;;) {
      i_ = stopFrom(i_);
      if (i_ >= limit_) {
        const More more = moving(from, [&] { return t_.more(); });
        if (more == More::kMore) continue;
        if (more == More::kFailed) return Got::kFailed;
        put(at, from, i_);
        sync();
        return t_.fileEnd(fields_);
      }
      const char c = b_[i_];
      if (c == lead_) {
        if constexpr (!kWide) {
          break;
        } else {
          const bool here = moving(from, [&] { return t_.delimiterHere(); });
          if (here) break;
          if (t_.failure_.fault == Fault::kSystem) return Got::kFailed;
          ++i_;
          continue;
        }
      }
      if (c == '"') {
        sync();
        return t_.fail(Fault::kBareQuote, t_.absolute(i_));
      }
      put(at, from, i_);
      sync();
      return t_.lineEnd(fields_);
    }
    put(at, from, i_);
    i_ += width();
    return std::nullopt;
  }

  // A field that starts with a quotation mark: its text, the field kept, and what follows the
  // closing quotation mark.
  [[gnu::always_inline]] std::optional<Got> quoted(std::size_t at) {
    quotedField q{t_.line_, t_.lineStart_, t_.absolute(i_)};
    ++i_;
    if (t_.skipMark_) [[unlikely]] {
      t_.skipMark_ = false;
      t_.asWritten_ = false;
      i_ += 3;  // startingMark saw the whole mark in the buffer
    }
    q.from = q.piece = i_ - rec_;
    if (const std::optional<Got> failed = quotedText(q)) return *failed;
    keepQuoted(at, q);
    sync();
    return afterQuote(q);
  }

  // The text inside the quotation marks, up to and past the closing one: a line feed inside
  // starts a line, and it, a carriage return or the whole delimiter is a reason the field is
  // quoted. Nothing when the text is whole; a failure when the file ends inside it.
  [[gnu::always_inline]] std::optional<Got> quotedText(quotedField& q) {
    for (;;) {
      i_ = stopFrom(i_);
      if (i_ >= limit_) {
        const More more = slow([&] { return t_.more(); });
        if (more == More::kMore) continue;
        if (more == More::kFailed) return Got::kFailed;
        return t_.fail(Fault::kUnclosed, q.line, q.lineStart, q.openedAt);
      }
      const char c = b_[i_];
      if (c != '"') {
        if (c == '\n') {
          ++t_.line_;
          t_.lineStart_ = t_.absolute(i_ + 1);
          t_.quotedLineFeed_ = true;
          q.quotable = true;
        } else if (c == '\r' || t_.delimiterAt(i_)) {
          q.quotable = true;
        }
        ++i_;
        continue;
      }
      q.close = i_ - rec_;
      ++i_;  // a quotation mark: written twice, or the end of the field
      if (i_ == end_) {
        const bool more = slow([&] { return t_.ensure(1); });
        if (!more) {
          if (t_.failure_.fault != Fault::kNone) return Got::kFailed;
          q.atEnd = true;
          return std::nullopt;
        }
      }
      if (b_[i_] != '"') return std::nullopt;
      doubledQuote(q);
    }
  }

  // A quotation mark written twice, i_ past the second: the text up to the first is moved to
  // unescaped_, which holds the field from then on.
  [[gnu::always_inline]] void doubledQuote(quotedField& q) {
    if (!q.escaped) {
      q.escaped = true;
      q.escapedFrom = t_.unescaped_.size();
    }
    t_.unescaped_.append(b_ + rec_ + q.piece, q.close + 1 - q.piece);
    ++i_;
    q.piece = i_ - rec_;
    q.quotable = true;
  }

  // Keeps the quoted field at: a view into the buffer, or into unescaped_ once the record is
  // whole; and notes whether a writer would have quoted it.
  [[gnu::always_inline]] void keepQuoted(std::size_t at, const quotedField& q) {
    if (q.escaped) {
      t_.unescaped_.append(b_ + rec_ + q.piece, q.close - q.piece);
      if (at < keep_) {
        t_.escaped_.push_back({at, q.escapedFrom, t_.unescaped_.size() - q.escapedFrom});
        put(at, 0, 0);
        views_[at] = std::string_view();
      }
    } else {
      put(at, rec_ + q.from, rec_ + q.close);
    }
    if (q.close == q.from) {
      if (at < keep_) t_.quotedEmpty_.push_back(at);
    } else if (!q.quotable) {
      t_.asWritten_ = false;  // a writer leaves it unquoted
    }
  }

  // After the closing quotation mark, pos_ there: the end of the file or of the line, a
  // delimiter and another field, or a failure.
  [[gnu::always_inline]] std::optional<Got> afterQuote(const quotedField& q) {
    if (q.atEnd) return t_.fileEnd(fields_);
    const char c = b_[i_];
    if (c == '\n' || c == '\r') return t_.lineEnd(fields_);
    if (c == lead_) {
      if constexpr (!kWide) {
        ++i_;
        return std::nullopt;
      } else {
        const bool here = t_.delimiterHere();
        reload();
        if (here) {
          i_ += width();
          return std::nullopt;
        }
      }
    }
    if (t_.failure_.fault != Fault::kNone) return Got::kFailed;
    return t_.fail(Fault::kBadQuote, t_.absolute(t_.pos_));
  }

  Tokenizer& t_;
  std::vector<std::string_view>& fields_;
  std::size_t& count_;
  const std::size_t keep_;
  // pos_, end_, the record's first byte and scanEnd(), as buffer indexes, and the kept block.
  const char* b_ = nullptr;
  std::size_t i_ = 0, end_ = 0, rec_ = 0, limit_ = 0;
  std::size_t blockFrom_ = 0;
  std::uint64_t bits_ = 0;
  bool cut_ = false;
  std::size_t given_ = 0;  // fields met
  std::size_t kept_ = 0;   // fields kept
  std::string_view* views_;
  std::size_t room_;  // fields that can be kept without growing
  const char lead_;
};

void Tokenizer::beginRecord() {
  recordStart_ = absolute(pos_);
  recordLine_ = line_;
  emptyLine_ = false;
  asWritten_ = true;
  quotedLineFeed_ = false;
  lineBytes_ = 0;
  keptCount_ = 0;
  quotedEmpty_.clear();
  escaped_.clear();
  unescaped_.clear();
}

Tokenizer::Got Tokenizer::NextLine() {
  if (failure_.fault != Fault::kNone) return Got::kFailed;
  assert(started_);
  beginRecord();
  // The stops kept are of bytes this record may skip past; the next Next finds them again.
  blockFrom_ = kNoBlock;
  if (pos_ == end_ && !refill()) return failure_.fault != Fault::kNone ? Got::kFailed : Got::kEnd;
  for (;;) {
    const std::size_t limit = scanEnd();
    const void* feed = std::memchr(buf_.get() + pos_, '\n', limit - pos_);
    if (feed != nullptr) {
      pos_ = static_cast<std::size_t>(static_cast<const char*>(feed) - buf_.get());
      break;
    }
    pos_ = limit;
    const More more = this->more();
    if (more == More::kFailed) return Got::kFailed;
    if (more == More::kEnd) {
      // A carriage return that ends the file is a lone one, as Next finds it.
      lineBytes_ = inRecord(pos_);
      if (lineBytes_ > 0 && buf_[pos_ - 1] == '\r') return fail(Fault::kLoneReturn, absolute(pos_ - 1));
      return endRecord(copied_);
    }
  }
  // The line feed at pos_ ends the record; a carriage return right before it is part of the
  // line end, since the record takes one line.
  lineBytes_ = inRecord(pos_);
  if (lineBytes_ > 0 && buf_[pos_ - 1] == '\r') --lineBytes_;
  emptyLine_ = lineBytes_ == 0;
  ++pos_;
  ++line_;
  lineStart_ = absolute(pos_);
  return endRecord(copied_);
}

std::int64_t Tokenizer::NextLines(std::int64_t most) {
  if (failure_.fault != Fault::kNone || most <= 0) return 0;
  assert(started_);
  beginRecord();
  blockFrom_ = kNoBlock;  // as NextLine leaves it
  const char* b = buf_.get();
  const std::size_t from = pos_;
  std::size_t at = from;
  std::int64_t n = 0;
  for (; n < most; ++n) {
    const void* found = std::memchr(b + at, '\n', end_ - at);
    if (found == nullptr) break;
    const auto feed = static_cast<std::size_t>(static_cast<const char*>(found) - b);
    // An empty line, a carriage return before the feed, which NextLine leaves out of the line,
    // or a line too long to be a record: NextLine says what becomes of it.
    if (feed == at || b[feed - 1] == '\r' || feed + 1 - at > kMaxRecordBytes) break;
    at = feed + 1;
  }
  if (n == 0) return 0;
  lineBytes_ = at - 1 - from;
  pos_ = at;
  line_ += n;
  lineStart_ = absolute(pos_);
  return n;
}

// A plain record: within the bytes read and checked and the limit of a record, ended by a line
// feed alone, and without a quotation mark, so that its stops are its delimiters and its line
// feed. It is split from the stops of 64 bytes at a time held in locals, where the scan, made
// for every record, keeps its state where the calls of its slow paths can see it; most records
// of most files are plain. At any other stop, or with no line feed before the limit, the rest
// of the record is left to the scan, from the start of the field that holds the stop.
bool Tokenizer::plainRecord(std::vector<std::string_view>& fields, std::size_t keep, std::size_t& count, Got& got,
                            std::size_t& met) {
  const char* b = buf_.get();
  const std::size_t from = pos_;
  const std::size_t limit = scanEnd();
  const char lead = delimiter_[0];
  const std::size_t room = std::min(keep, kept_.size());
  std::string_view* views = kept_.data();
  std::size_t field = from;  // where the field being read begins
  std::size_t n = 0;         // fields met
  const auto handOver = [&] {
    pos_ = field;
    keptCount_ = std::min(n, keep);
    met = n;
    return false;
  };
  const auto put = [&](std::size_t to) {
    if (n < room) {
      views[n] = std::string_view(b + field, to - field);
    } else if (n < keep) {
      kept_.resize(std::max<std::size_t>(16, 2 * n));
      views = kept_.data();
      views[n] = std::string_view(b + field, to - field);
    }
    ++n;
    field = to + 1;
  };
  // Each block reads 64 bytes, which the slack past the buffer's capacity allows.
  for (std::size_t block = from; block < limit; block += 64) {
    std::uint64_t bits = shared::StopBits(stops_, b + block);
    if (limit - block < 64) bits &= (std::uint64_t{1} << (limit - block)) - 1;
    for (; bits != 0; bits &= bits - 1) {
      const std::size_t at = block + static_cast<std::size_t>(__builtin_ctzll(bits));
      const char c = b[at];
      if (c == lead) {
        put(at);
        continue;
      }
      if (c != '\n') return handOver();  // a quotation mark or a carriage return
      put(at);
      count = n;
      keptCount_ = std::min(n, keep);
      lineBytes_ = at - from;
      emptyLine_ = lineBytes_ == 0;
      pos_ = at + 1;
      ++line_;
      lineStart_ = absolute(pos_);
      blockFrom_ = kNoBlock;  // the scan keeps no block of this record's bytes
      got = endRecord(fields);
      return true;
    }
  }
  return handOver();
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
  beginRecord();
  // A block cut short by the last record's limit may hold fewer stops than the bytes now have.
  if (blockCut_) blockFrom_ = kNoBlock;
  if (pos_ == end_ && !refill()) return failure_.fault != Fault::kNone ? Got::kFailed : Got::kEnd;
  if (delimiter_.size() == 1) {
    std::size_t met = 0;
    if (Got got = Got::kRecord; plainRecord(fields, keep, count, got, met)) return got;
    return Scan<false>(*this, fields, keep, count, met).Record();
  }
  return Scan<true>(*this, fields, keep, count, 0).Record();
}

}  // namespace rvane::sourcecsv
