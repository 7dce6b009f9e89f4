#include "adapter/json/parts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "adapter/json/read.h"
#include "adapter/json/scan.h"
#include "shared/stops.h"

namespace rvane::json {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

constexpr shared::Stops kQuote = shared::Stops::Of('"', '"', '"', '"');
constexpr shared::Stops kBackslash = shared::Stops::Of('\\', '\\', '\\', '\\');
constexpr shared::Stops kOpens = shared::Stops::Of('{', '[', '{', '[');
constexpr shared::Stops kCloses = shared::Stops::Of('}', ']', '}', ']');

// The bytes of a step that a backslash escapes, those after an odd run of backslashes, from the
// step's backslashes; carried says whether the step before ended in such a run, and is set for
// the next. A run is odd when it starts on an even bit and ends on an odd one or the other way
// about; adding a run's first bit to the run carries past its end.
std::uint64_t escaped(std::uint64_t backslashes, std::uint64_t& carried) {
  if (backslashes == 0) {
    const std::uint64_t first = carried;
    carried = 0;
    return first;
  }
  constexpr std::uint64_t kEven = 0x5555555555555555;
  constexpr std::uint64_t kOdd = ~kEven;
  const std::uint64_t starts = backslashes & ~(backslashes << 1);
  // A run at bit 0 that continues one from the step before starts, as far as its sense goes, on
  // an odd bit.
  const std::uint64_t evenMask = kEven ^ carried;
  const std::uint64_t evenEnds = (backslashes + (starts & evenMask)) & ~backslashes;
  std::uint64_t oddCarries = 0;
  const bool out = __builtin_add_overflow(backslashes, starts & ~evenMask, &oddCarries);
  const std::uint64_t oddEnds = (oddCarries | carried) & ~backslashes;
  carried = out ? 1 : 0;
  return (evenEnds & kOdd) | (oddEnds & kEven);
}

// Each bit set when an odd number of the bits up to it, itself included, are: over the real
// quotes of a step, the bytes from an opening quote up to the closing one.
std::uint64_t prefixXor(std::uint64_t bits) {
  bits ^= bits << 1;
  bits ^= bits << 2;
  bits ^= bits << 4;
  bits ^= bits << 8;
  bits ^= bits << 16;
  bits ^= bits << 32;
  return bits;
}

// One pass over the text. Every step gives the offset after what it passed over, or npos when
// it meets something it cannot place.
class walker {
 public:
  explicit walker(std::string_view text) : data_(text.data()), n_(text.size()) {}

  std::size_t space(std::size_t i) const {
    while (i < n_ && isSpace(data_[i])) ++i;
    return i;
  }

  // A text starting at the quote at i.
  std::size_t text(std::size_t i) const { return scan::TextEnd(std::string_view(data_, n_), i); }

  // Any value starting at i: a text, an object or list with everything in it, or a run of
  // bytes up to the next comma, bracket or white space. An object or list that nests deeper
  // than room levels is not placed.
  std::size_t value(std::size_t i, std::size_t room = kNpos) const {
    if (i >= n_) return kNpos;
    const char c = data_[i];
    if (c == '"') return text(i);
    if (c == '{' || c == '[') return container(i, room);
    const std::size_t start = i;
    while (i < n_ && !isSpace(data_[i]) && data_[i] != ',' && data_[i] != '}' && data_[i] != ']' && data_[i] != '{' &&
           data_[i] != '[' && data_[i] != '"' && data_[i] != ':') {
      ++i;
    }
    return i == start ? kNpos : i;
  }

  // A member name at i, plain ASCII without escapes, and where it ends.
  std::size_t name(std::size_t i, std::string_view& out) const {
    if (i >= n_ || data_[i] != '"') return kNpos;
    std::size_t j = i + 1;
    for (; j < n_ && data_[j] != '"'; ++j) {
      const auto byte = static_cast<unsigned char>(data_[j]);
      if (byte < 0x20 || byte >= 0x80 || byte == '\\') return kNpos;
    }
    if (j >= n_) return kNpos;
    out = std::string_view(data_ + i + 1, j - i - 1);
    return j + 1;
  }

  // The object or list whose bracket is at open, with everything in it, as value gives it.
  // Sixty-four bytes are looked at a step, as bit masks: its quotes, the bytes backslashes
  // escape, and so the bytes that stand inside a text; only the brackets outside texts are then
  // taken one by one. In a sound document a backslash stands only inside a text, so the escapes
  // found over every byte are those of its texts.
  std::size_t container(std::size_t open, std::size_t room) const {
    std::size_t depth = 0;
    std::uint64_t carried = 0;  // 1 when the step before ended in an odd run of backslashes
    std::uint64_t inText = 0;   // every bit set when the step before ended inside a text
    for (std::size_t block = open; block < n_; block += 64) {
      const char* bytes = data_ + block;
      char last[64];
      if (block + 64 > n_) {
        std::memset(last, ' ', sizeof last);
        std::memcpy(last, bytes, n_ - block);
        bytes = last;
      }
      const std::uint64_t quotes = shared::StopBits(kQuote, bytes) & ~escaped(shared::StopBits(kBackslash, bytes), carried);
      const std::uint64_t texts = prefixXor(quotes) ^ inText;
      inText = static_cast<std::uint64_t>(static_cast<std::int64_t>(texts) >> 63);
      const std::uint64_t opens = shared::StopBits(kOpens, bytes) & ~texts;
      for (std::uint64_t brackets = opens | (shared::StopBits(kCloses, bytes) & ~texts); brackets != 0;
           brackets &= brackets - 1) {
        const auto bit = static_cast<unsigned>(__builtin_ctzll(brackets));
        if (((opens >> bit) & 1) != 0) {
          if (++depth > room) return kNpos;
        } else if (--depth == 0) {
          return block + bit + 1;
        }
      }
    }
    return kNpos;
  }

  char at(std::size_t i) const { return i < n_ ? data_[i] : '\0'; }
  std::size_t size() const { return n_; }

  static constexpr std::size_t kNpos = std::string_view::npos;

 private:
  const char* data_;
  std::size_t n_;
};

// The elements of the list whose "[" is at open, grouped into parts; the offset of its "]".
std::size_t listParts(const walker& w, std::size_t open, std::size_t partBytes, std::vector<ListParts::Part>& parts) {
  constexpr std::size_t kNpos = walker::kNpos;
  std::size_t i = w.space(open + 1);
  if (w.at(i) == ']') return kNpos;  // an empty list is read whole: there is nothing to part
  std::size_t index = 0;
  ListParts::Part part;
  for (;;) {
    // An element stands two levels in, below the document's object and the list: one nesting
    // beyond the document's bound is left to the whole reading to refuse.
    const std::size_t end = w.value(i, kMaxDepth - 2);
    if (end == kNpos) return kNpos;
    if (part.count == 0) {
      part.begin = i;
      part.first = index;
    }
    part.end = end;
    ++part.count;
    ++index;
    if (part.end - part.begin >= partBytes) {
      parts.push_back(part);
      part = ListParts::Part{};
    }
    i = w.space(end);
    if (w.at(i) == ']') break;
    if (w.at(i) != ',') return kNpos;
    i = w.space(i + 1);
  }
  if (part.count != 0) parts.push_back(part);
  return i;
}

}  // namespace

std::string ListParts::Around(std::string_view text) const {
  std::string around;
  around.reserve(open + 1 + (text.size() - close));
  around.append(text.substr(0, open + 1));
  around.append(text.substr(close));
  return around;
}

std::optional<ListParts> FindListParts(std::string_view text, std::string_view name, std::size_t partBytes) {
  constexpr std::size_t kNpos = walker::kNpos;
  const walker w(text);
  std::size_t i = w.space(0);
  if (w.at(i) != '{') return std::nullopt;
  i = w.space(i + 1);
  ListParts found;
  bool seen = false;
  if (w.at(i) != '}') {
    for (;;) {
      std::string_view member;
      i = w.name(i, member);
      if (i == kNpos) return std::nullopt;
      i = w.space(i);
      if (w.at(i) != ':') return std::nullopt;
      i = w.space(i + 1);
      if (EqualFold(member, name)) {
        if (seen || w.at(i) != '[') return std::nullopt;
        seen = true;
        found.open = i;
        i = listParts(w, i, partBytes, found.parts);
        if (i == kNpos) return std::nullopt;
        found.close = i;
        ++i;
      } else {
        i = w.value(i);
        if (i == kNpos) return std::nullopt;
      }
      i = w.space(i);
      if (w.at(i) == '}') break;
      if (w.at(i) != ',') return std::nullopt;
      i = w.space(i + 1);
    }
  }
  if (!seen || i >= w.size() || w.space(i + 1) != w.size()) return std::nullopt;
  return found;
}

namespace {

// The text read so far, past what was handed on: the steps of a walker over it are retried on
// a longer text while what they passed over reaches its end, which may be cut in the middle.
// Offsets count from the start of the whole text. It is read into a buffer that is never
// cleared beforehand and keeps the padding a parser reads past a part spare after the text,
// cleared; what was handed on is dropped only when the buffer is short of room, by moving the
// rest to its start where it is most of the text and otherwise into a larger buffer, so that
// each byte is moved a fraction of a time.
class window {
 public:
  explicit window(const std::function<fault::Result<std::size_t>(std::span<char>)>& more) : more_(more) {}

  // The offset step gives from i, once it ends before the end of the text read or the whole
  // text is in; npos when it cannot place what it meets. A failure of more is kept in failed.
  // Each retry at least doubles the text from i, so that a long element is walked over a few
  // times rather than once for every piece it spans. i is not before what was let go.
  template <typename Step>
  std::size_t at(std::size_t i, const Step& step) {
    for (;;) {
      const walker w(text());
      const std::size_t j = step(w, i - base_);
      if (done_ || (j != walker::kNpos && j < size_)) return j == walker::kNpos ? j : base_ + j;
      const std::size_t want = end() + (end() - std::min(i, end()));
      do {
        if (!fill()) return walker::kNpos;
      } while (!done_ && end() < want);
    }
  }

  // Passes over white space from i, letting it go as it goes, so that a document may stand
  // before or after any amount of it: the offset after it, npos when more fails or too much is
  // held.
  std::size_t skipSpace(std::size_t i) {
    for (;;) {
      const walker w(text());
      const std::size_t j = base_ + w.space(i - base_);
      if (j < end() || done_) return j;
      letGo(j);
      i = j;
      if (!fill()) return walker::kNpos;
    }
  }
  // Whether i is the end of the whole text.
  bool atEnd(std::size_t i) const { return done_ && i == end(); }

  // The byte at i, or a zero byte past the text read.
  char byte(std::size_t i) const { return i < end() ? buffer_[i - base_] : '\0'; }
  // The text read from i on.
  std::string_view from(std::size_t i) const { return text().substr(i - base_); }

  // Hands on the text from open to close, both taken as a list's brackets for the call, with
  // the padding a parser reads past its end.
  template <typename Use>
  void asList(std::size_t open, std::size_t close, const Use& use) {
    char& before = buffer_[open - base_];
    char& after = buffer_[close - base_];
    const char was[2] = {before, after};
    before = '[';
    after = ']';
    use(from(open).substr(0, close + 1 - open));
    before = was[0];
    after = was[1];
  }

  // The text before i is no longer needed.
  void letGo(std::size_t i) { spent_ = i; }

  std::optional<fault::Error>& failed() { return failed_; }

 private:
  // The least room a read is given.
  static constexpr std::size_t kRoom = std::size_t{64} << 10;
  // The most of the text held past what was let go of.
  static constexpr std::size_t kMostHeld = std::size_t{64} << 20;

  std::string_view text() const { return std::string_view(buffer_.get(), size_); }
  std::size_t end() const { return base_ + size_; }

  bool fill() {
    // What one element, or what stands before the list, may hold of the text: a document
    // that runs on further without standing plainly as one (one broken early, say) is left
    // to a reading that finds its flaw, rather than held to its end.
    if (end() - spent_ > kMostHeld) {
      done_ = true;
      return false;
    }
    if (room_ < size_ + kRoom + kPadding) {
      const std::size_t spent = spent_ - base_;
      if (spent > 0 && 4 * spent >= 3 * size_) {
        std::memmove(buffer_.get(), buffer_.get() + spent, size_ - spent);
      } else {
        const std::size_t grown = std::max(2 * room_, size_ - spent + kRoom + kPadding);
        std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(grown);
        if (size_ > spent) std::memcpy(larger.get(), buffer_.get() + spent, size_ - spent);
        buffer_ = std::move(larger);
        room_ = grown;
      }
      size_ -= spent;
      base_ = spent_;
    }
    fault::Result<std::size_t> got = more_(std::span<char>(buffer_.get() + size_, room_ - kPadding - size_));
    if (!got.ok()) {
      failed_ = std::move(got).error();
      done_ = true;
      return false;
    }
    if (*got == 0) done_ = true;
    size_ += *got;
    std::memset(buffer_.get() + size_, 0, kPadding);
    return true;
  }

  const std::function<fault::Result<std::size_t>(std::span<char>)>& more_;
  std::unique_ptr<char[]> buffer_;
  std::size_t room_ = 0;   // of the buffer
  std::size_t base_ = 0;   // the offset of the buffer's first byte
  std::size_t size_ = 0;   // of the text at the start of the buffer
  std::size_t spent_ = 0;  // the offset before which the text may go
  bool done_ = false;
  std::optional<fault::Error> failed_;
};

}  // namespace

fault::Result<std::optional<std::string>> StreamListParts(
    const std::function<fault::Result<std::size_t>(std::span<char>)>& more, std::string_view name, std::size_t partBytes,
    const std::function<bool(std::string_view, std::size_t, std::size_t)>& each) {
  constexpr std::size_t kNpos = walker::kNpos;
  window win(more);
  const auto nothing = [&]() -> fault::Result<std::optional<std::string>> {
    if (win.failed()) return std::move(*win.failed());
    return std::optional<std::string>();
  };
  const auto space = [](const walker& w, std::size_t i) { return w.space(i); };
  const auto value = [](const walker& w, std::size_t i) { return w.value(i); };
  // An element from just after the bracket or comma before it, to the comma or bracket after it,
  // which is where it ends. Where the element stands is kept as distances, the white space
  // before it (lead) and after it (trail), which stay true wherever the window moves its text.
  std::size_t lead = 0;
  std::size_t trail = 0;
  const auto element = [&lead, &trail](const walker& w, std::size_t at) {
    const std::size_t start = w.space(at);
    const std::size_t end = w.value(start, kMaxDepth - 2);
    if (end == kNpos) return kNpos;
    const std::size_t after = w.space(end);
    lead = start - at;
    trail = after - end;
    return after;
  };
  // The byte order mark, once three bytes are there to tell.
  std::size_t i = win.at(0, [](const walker& w, std::size_t) { return w.size() >= 3 ? std::size_t{3} : kNpos; });
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (win.failed()) return nothing();
  i = win.from(0).substr(0, 3) == kMark ? 3 : 0;
  i = win.skipSpace(i);
  if (i == kNpos || win.byte(i) != '{') return nothing();
  const std::size_t opened = i;
  i = win.at(i + 1, space);
  if (i == kNpos || win.byte(i) == '}') return nothing();
  // The members before the list, each found whole before it is passed over.
  for (;;) {
    std::string_view member;
    i = win.at(i, [&member](const walker& w, std::size_t at) { return w.name(at, member); });
    if (i == kNpos) return nothing();
    const bool found = EqualFold(member, name);
    i = win.at(i, space);
    if (i == kNpos || win.byte(i) != ':') return nothing();
    i = win.at(i + 1, space);
    if (i == kNpos) return nothing();
    if (found) break;
    i = win.at(i, value);
    if (i == kNpos) return nothing();
    i = win.at(i, space);
    if (i == kNpos || win.byte(i) != ',') return nothing();
    i = win.at(i + 1, space);
    if (i == kNpos) return nothing();
  }
  if (win.byte(i) != '[') return nothing();
  std::string around(win.from(opened).substr(0, i + 1 - opened));
  i = win.at(i + 1, space);
  if (i == kNpos || win.byte(i) == ']') return nothing();  // an empty list is read whole
  std::size_t index = 0;
  std::size_t first = 0;
  std::size_t begin = i;
  std::size_t count = 0;
  for (;;) {
    const std::size_t from = i;
    i = win.at(from, element);
    if (i == kNpos) return nothing();
    const std::size_t end = i - trail;
    if (count == 0) begin = from + lead;
    ++count;
    ++index;
    const char next = win.byte(i);
    if (next != ']' && next != ',') return nothing();
    if (end - begin >= partBytes || next == ']') {
      bool goOn = true;
      win.asList(begin - 1, end, [&](std::string_view list) { goOn = each(list, first, count); });
      if (!goOn) return nothing();
      first = index;
      count = 0;
      if (next == ']') break;
      win.letGo(i);
    }
    ++i;
  }
  // What follows the list: the members after it, found whole as those before it were, the
  // document's close, and then only white space, passed over without being held.
  const std::size_t closed = i;
  i = win.at(i + 1, space);
  while (i != kNpos && win.byte(i) == ',') {
    std::string_view member;
    i = win.at(i + 1, space);
    if (i != kNpos) i = win.at(i, [&member](const walker& w, std::size_t at) { return w.name(at, member); });
    if (i != kNpos) i = win.at(i, space);
    if (i == kNpos || win.byte(i) != ':') return nothing();
    i = win.at(i + 1, space);
    if (i != kNpos) i = win.at(i, value);
    if (i != kNpos) i = win.at(i, space);
  }
  if (i == kNpos || win.byte(i) != '}') return nothing();
  around.append(win.from(closed).substr(0, i + 1 - closed));
  win.letGo(i + 1);
  if (!win.atEnd(win.skipSpace(i + 1))) return nothing();
  return std::optional<std::string>(std::move(around));
}

}  // namespace rvane::json
