#include "adapter/json/scan.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include "adapter/json/write.h"
#include "shared/stops.h"
#include "shared/utf8.h"

namespace rvane::json::scan {

namespace {
constexpr shared::Stops kQuote = shared::Stops::Of('"', '"', '"', '"');
}  // namespace

std::size_t TextEnd(std::string_view text, std::size_t quote) {
  const char* const data = text.data();
  const std::size_t n = text.size();
  std::size_t i = quote;
  for (;;) {
    // Inline and sixteen bytes a step: most texts of a document are short, where a call to
    // memchr costs more than the search.
    i = shared::FirstByteStop(kQuote, data, i + 1, n);
    if (i == n) return std::string_view::npos;
    std::size_t backslashes = 0;
    while (data[i - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return i + 1;
  }
}

std::optional<std::size_t> TooDeepAt(std::string_view text, std::size_t max) {
  const char* const data = text.data();
  const std::size_t n = text.size();
  std::size_t depth = 0;
  for (std::size_t i = 0; i < n; ++i) {
    switch (data[i]) {
      case '"': {
        // Skip the text. A text that never ends is the parser's to refuse; here it only means
        // no bracket follows.
        const std::size_t end = TextEnd(text, i);
        if (end == std::string_view::npos) return std::nullopt;
        i = end - 1;
        break;
      }
      case '[':
      case '{':
        if (++depth > max) return i;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return std::nullopt;
}

std::string Where(std::string_view text, std::size_t at) {
  if (at > text.size()) at = text.size();
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  const std::size_t column = shared::CountRunes(text.substr(lineStart, at - lineStart)) + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The characters a mistyped number or word runs on with, for quoting it whole.
bool isWordish(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' || c == '.' || c == '_';
}

std::string hexByte(unsigned char b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[b >> 4] + kHex[b & 0xF];
}

using Reads = std::function<fault::Result<std::size_t>(std::span<char>)>;

// Where a byte stands, taken when the scan passes it: its offset, and for a text read a piece at
// a time, its line and column then, since the line it is on may be gone by the time it is said.
struct Mark {
  std::size_t at = 0;
  std::size_t line = 0;
  std::size_t column = 0;
};

// The text a scan reads: held whole, or read a piece at a time, keeping only what the scan may
// still look at (from the last place it let go of), and counting lines and columns over what it
// lets go of, so that where a byte stands can be said once the bytes before it are gone.
class Source {
 public:
  explicit Source(std::string_view text) : held_(text), end_(text.size()), whole_(text), done_(true) {}
  explicit Source(const Reads& more) : more_(&more) {}

  // Whether the text has a byte at i, reading on as far as that takes.
  bool has(std::size_t i) {
    while (i >= end_) {
      if (done_ || !fill()) return false;
    }
    return true;
  }
  // The byte at i, which has(i) said is there.
  char at(std::size_t i) const { return held_[i - base_]; }
  // The bytes from from up to to, or up to the end of the text where it ends first.
  std::string_view view(std::size_t from, std::size_t to) {
    if (to > from) has(to - 1);
    return held_.substr(from - base_, std::min(to, end_) - from);
  }

  // The bytes before i are not looked at again, nor is a place before it asked about.
  void release(std::size_t i) {
    if (more_ == nullptr || i <= released_) return;
    count(i);
    released_ = i;
  }
  // Where the byte at i stands; i is not before a place let go of or marked before.
  Mark mark(std::size_t i) {
    if (more_ == nullptr) return {i, 0, 0};
    count(i);
    return {i, line_, column_};
  }
  // "line 3, column 14" for a mark.
  std::string where(const Mark& m) const {
    if (more_ == nullptr) return Where(whole_, m.at);
    return "line " + std::to_string(m.line) + ", column " + std::to_string(m.column + 1);
  }

  std::optional<fault::Error>& failed() { return failed_; }

 private:
  // The least a read asks for.
  static constexpr std::size_t kPiece = std::size_t{64} << 10;

  // Counts the lines and columns of the text up to i, from where the count stands.
  void count(std::size_t i) {
    if (i <= counted_) return;
    const std::string_view passed = held_.substr(counted_ - base_, std::min(i, end_) - counted_);
    const std::size_t last = passed.rfind('\n');
    if (last == std::string_view::npos) {
      column_ += shared::CountRunes(passed);
    } else {
      line_ += static_cast<std::size_t>(std::count(passed.begin(), passed.end(), '\n'));
      column_ = shared::CountRunes(passed.substr(last + 1));
    }
    counted_ = std::min(i, end_);
  }

  // Reads the next piece, first moving what is still held to the start of the buffer; false
  // at the end of the text or on a failure of more.
  bool fill() {
    const std::size_t keep = end_ - released_;
    if (buffer_.size() < keep + kPiece) {
      std::string larger(std::max(2 * buffer_.size(), keep + kPiece), '\0');
      if (keep > 0) std::memcpy(larger.data(), held_.data() + (released_ - base_), keep);
      buffer_.swap(larger);
    } else if (released_ > base_ && keep > 0) {
      std::memmove(buffer_.data(), held_.data() + (released_ - base_), keep);
    }
    base_ = released_;
    fault::Result<std::size_t> got = (*more_)(std::span<char>(buffer_.data() + keep, buffer_.size() - keep));
    if (!got.ok()) {
      failed_ = std::move(got).error();
      done_ = true;
      return false;
    }
    // A leading byte order mark is passed over, as the parser passes over it.
    std::size_t skip = 0;
    if (!started_) {
      const std::string_view first(buffer_.data() + keep, *got);
      if (*got < 3 && *got > 0 && !done_) {
        // Too few bytes to tell yet: read on into the same place.
        std::size_t more = *got;
        while (more < 3) {
          fault::Result<std::size_t> next =
              (*more_)(std::span<char>(buffer_.data() + keep + more, buffer_.size() - keep - more));
          if (!next.ok()) {
            failed_ = std::move(next).error();
            done_ = true;
            return false;
          }
          if (*next == 0) break;
          more += *next;
        }
        *got = more;
      }
      started_ = true;
      if (std::string_view(buffer_.data() + keep, *got).substr(0, 3) == "\xEF\xBB\xBF") skip = 3;
    }
    if (*got == 0) done_ = true;
    if (skip != 0) {
      std::memmove(buffer_.data() + keep, buffer_.data() + keep + skip, *got - skip);
      *got -= skip;
    }
    end_ += *got;
    held_ = std::string_view(buffer_.data(), end_ - base_);
    return *got != 0 || !done_;
  }

  const Reads* more_ = nullptr;
  std::string buffer_;
  std::string_view held_;  // the text from base_ to end_
  std::size_t base_ = 0;
  std::size_t end_ = 0;
  std::size_t released_ = 0;
  std::string_view whole_;  // the text held whole
  bool done_ = false;
  bool started_ = false;
  std::optional<fault::Error> failed_;
  // The count of lines and columns, up to counted_.
  std::size_t counted_ = 0;
  std::size_t line_ = 1;
  std::size_t column_ = 0;
};

class Scanner {
 public:
  Scanner(Source& text, std::size_t maxDepth) : text_(text), maxDepth_(maxDepth) {}

  std::optional<Flaw> Run();

 private:
  enum class Due { kValue, kValueOrEnd, kNameOrEnd, kName, kColon, kCommaOrEnd };
  struct Open {
    char bracket;
    Mark at;
  };

  Flaw flaw(std::size_t at, std::string what) { return made(Flaw::Sort::kSyntax, at, std::move(what)); }
  Flaw made(Flaw::Sort sort, std::size_t at, std::string what) {
    return {sort, at, std::move(what), text_.where(text_.mark(at))};
  }
  std::size_t skipSpace(std::size_t i) {
    while (text_.has(i) && isSpace(text_.at(i))) ++i;
    return i;
  }
  std::size_t wordEnd(std::size_t i) {
    while (text_.has(i) && isWordish(text_.at(i))) ++i;
    return i;
  }
  // What stands at i, quoted, for "cannot begin a value" messages.
  std::string shown(std::size_t i);
  std::optional<Flaw> value(std::size_t& i, Due& due);
  std::optional<Flaw> string(std::size_t& i);
  std::optional<Flaw> number(std::size_t& i);
  std::optional<Flaw> word(std::size_t& i);

  Source& text_;
  std::size_t maxDepth_;
  std::vector<Open> open_;
};

std::string Scanner::shown(std::size_t i) {
  const std::string_view around = text_.view(i, i + 4);
  const shared::Decoded d = shared::DecodeAt(around, 0);
  if (d.rune == shared::kInvalidRune) return "the byte " + hexByte(static_cast<unsigned char>(around[0]));
  return Quoted(around.substr(0, d.width), false);
}

std::optional<Flaw> Scanner::Run() {
  std::size_t i = skipSpace(0);
  if (!text_.has(i)) return made(Flaw::Sort::kEmpty, i, "the document is empty");
  Due due = Due::kValue;
  for (;;) {
    text_.release(i);
    i = skipSpace(i);
    if (!text_.has(i)) {
      if (open_.empty() && due == Due::kCommaOrEnd) return std::nullopt;
      if (open_.empty()) return flaw(i, "the document ends where a value is due");
      const Open& last = open_.back();
      return flaw(i, std::string("the document ends inside the ") + (last.bracket == '{' ? "object" : "list") +
                         " that opens at " + text_.where(last.at));
    }
    const char c = text_.at(i);
    switch (due) {
      case Due::kValueOrEnd:
        if (c == ']') {
          open_.pop_back();
          ++i;
          due = Due::kCommaOrEnd;
          break;
        }
        [[fallthrough]];
      case Due::kValue:
        if (auto bad = value(i, due)) return bad;
        break;
      case Due::kNameOrEnd:
        if (c == '}') {
          open_.pop_back();
          ++i;
          due = Due::kCommaOrEnd;
          break;
        }
        [[fallthrough]];
      case Due::kName:
        if (c != '"') return flaw(i, "a member name in double quotes is due, and " + shown(i) + " stands there");
        if (auto bad = string(i)) return bad;
        due = Due::kColon;
        break;
      case Due::kColon:
        if (c != ':') return flaw(i, "a \":\" is due after the member name, and " + shown(i) + " stands there");
        ++i;
        due = Due::kValue;
        break;
      case Due::kCommaOrEnd: {
        if (open_.empty()) return made(Flaw::Sort::kTrailing, i, "there is more than one document in the file");
        const bool inObject = open_.back().bracket == '{';
        if (c == ',') {
          ++i;
          due = inObject ? Due::kName : Due::kValue;
        } else if (c == (inObject ? '}' : ']')) {
          open_.pop_back();
          ++i;
        } else {
          return flaw(i, std::string(inObject ? "a \",\" or \"}\" is due after a member"
                                              : "a \",\" or \"]\" is due after a list element") +
                             ", and " + shown(i) + " stands there");
        }
        break;
      }
    }
  }
}

std::optional<Flaw> Scanner::value(std::size_t& i, Due& due) {
  const char c = text_.at(i);
  if (c == '{' || c == '[') {
    open_.push_back({c, text_.mark(i)});
    if (open_.size() > maxDepth_) {
      return made(Flaw::Sort::kTooDeep, i, "the document nests deeper than " + std::to_string(maxDepth_) + " levels");
    }
    ++i;
    due = c == '{' ? Due::kNameOrEnd : Due::kValueOrEnd;
    return std::nullopt;
  }
  due = Due::kCommaOrEnd;
  if (c == '"') return string(i);
  if (c == '-' || isDigit(c)) return number(i);
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return word(i);
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x80 && shared::DecodeAt(text_.view(i, i + 4), 0).rune == shared::kInvalidRune) {
    return flaw(i, "the byte " + hexByte(byte) + " is not part of well-formed UTF-8");
  }
  return flaw(i, "a value is due, and " + shown(i) + " cannot begin one");
}

std::optional<Flaw> Scanner::string(std::size_t& i) {
  // A text may be longer than anything worth holding: what it has passed is let go of a
  // piece at a time, so where it opens is taken now.
  constexpr std::size_t kLetGo = std::size_t{64} << 10;
  const Mark opened = text_.mark(i);
  std::size_t j = i + 1;
  std::size_t letGo = j + kLetGo;
  for (;;) {
    if (j >= letGo) {
      text_.release(j);
      letGo = j + kLetGo;
    }
    if (!text_.has(j)) return flaw(j, "the document ends inside the text that opens at " + text_.where(opened));
    const auto b = static_cast<unsigned char>(text_.at(j));
    if (b == '"') {
      i = j + 1;
      return std::nullopt;
    }
    if (b < 0x20) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      return flaw(j, std::string("the control character U+00") + kHex[b >> 4] + kHex[b & 0xF] +
                         " stands in a text without an escape");
    }
    if (b >= 0x80) {
      const shared::Decoded d = shared::DecodeAt(text_.view(j, j + 4), 0);
      if (d.rune == shared::kInvalidRune) return flaw(j, "the byte " + hexByte(b) + " is not part of well-formed UTF-8");
      j += d.width;
      continue;
    }
    if (b != '\\') {
      ++j;
      continue;
    }
    if (!text_.has(j + 1))
      return flaw(j, "the document ends inside the text that opens at " + text_.where(opened));
    const char e = text_.at(j + 1);
    if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') {
      j += 2;
      continue;
    }
    if (e != 'u') return flaw(j, "the escape \"\\" + std::string(1, e) + "\" is not one JSON knows");
    const auto unit = [&](std::size_t at) -> std::optional<std::uint32_t> {
      if (!text_.has(at + 5) || text_.at(at) != '\\' || text_.at(at + 1) != 'u') return std::nullopt;
      std::uint32_t code = 0;
      for (std::size_t k = at + 2; k < at + 6; ++k) {
        if (!isHex(text_.at(k))) return std::nullopt;
        const char h = text_.at(k);
        code = code * 16 + static_cast<std::uint32_t>(isDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
      }
      return code;
    };
    const std::optional<std::uint32_t> first = unit(j);
    if (!first) return flaw(j, "the escape \"\\u\" is not followed by four hexadecimal digits");
    if (*first >= 0xDC00 && *first <= 0xDFFF) {
      return flaw(j, "the escape \"" + std::string(text_.view(j, j + 6)) +
                         "\" is the second half of a surrogate pair without the first");
    }
    if (*first >= 0xD800 && *first <= 0xDBFF) {
      const std::optional<std::uint32_t> second = unit(j + 6);
      if (!second || *second < 0xDC00 || *second > 0xDFFF) {
        return flaw(j, "the escape \"" + std::string(text_.view(j, j + 6)) +
                           "\" is the first half of a surrogate pair without the second");
      }
      j += 12;
      continue;
    }
    j += 6;
  }
}

std::optional<Flaw> Scanner::number(std::size_t& i) {
  const std::size_t from = i;
  std::size_t j = i;
  const auto digits = [&]() {
    const std::size_t start = j;
    while (text_.has(j) && isDigit(text_.at(j))) ++j;
    return j - start;
  };
  const auto malformed = [&]() {
    const std::size_t end = wordEnd(from);
    return flaw(from, "the number " + Quoted(text_.view(from, end), false) + " is not written as JSON writes numbers");
  };
  bool whole = true;
  if (text_.at(j) == '-') ++j;
  std::size_t integerDigits;
  if (text_.has(j) && text_.at(j) == '0') {
    ++j;
    integerDigits = 1;
    if (text_.has(j) && isDigit(text_.at(j))) return malformed();
  } else {
    integerDigits = digits();
    if (integerDigits == 0) return malformed();
  }
  if (text_.has(j) && text_.at(j) == '.') {
    whole = false;
    ++j;
    if (digits() == 0) return malformed();
  }
  if (text_.has(j) && (text_.at(j) == 'e' || text_.at(j) == 'E')) {
    whole = false;
    ++j;
    if (text_.has(j) && (text_.at(j) == '+' || text_.at(j) == '-')) ++j;
    if (digits() == 0) return malformed();
  }
  if (text_.has(j) && isWordish(text_.at(j))) return malformed();
  const std::string_view written = text_.view(from, j);
  const char* const first = written.data();
  const char* const last = first + written.size();
  if (whole) {
    std::errc ec;
    if (written[0] == '-') {
      std::int64_t v;
      ec = std::from_chars(first, last, v).ec;
    } else {
      std::uint64_t v;
      ec = std::from_chars(first, last, v).ec;
    }
    if (ec != std::errc()) {
      return flaw(from, "the whole number " + std::string(written) +
                            " is out of range: whole numbers run from -9223372036854775808 to "
                            "18446744073709551615");
    }
  } else {
    double v;
    if (std::from_chars(first, last, v).ec == std::errc::result_out_of_range) {
      // Out of range is overflow or underflow. Underflow reads as zero, as the parser reads it;
      // the decimal exponent of the leading digit tells the two apart.
      std::size_t k = written[0] == '-' ? 1 : 0;
      long long exponent = static_cast<long long>(integerDigits) - 1;
      const bool zeroInteger = written[k] == '0';
      if (zeroInteger) {
        exponent = -1;
        for (k += 2; k < written.size() && written[k] == '0'; ++k) --exponent;
      }
      const std::size_t e = written.find_first_of("eE");
      if (e != std::string_view::npos) {
        std::size_t p = e + 1;
        const bool negative = written[p] == '-';
        if (written[p] == '+' || written[p] == '-') ++p;
        long long stated = 0;
        for (; p < written.size() && stated < 1'000'000'000; ++p) stated = stated * 10 + (written[p] - '0');
        exponent += negative ? -stated : stated;
      }
      if (exponent > 0) {
        return flaw(from, "the number " + std::string(written) + " is too large for a 64-bit floating point number");
      }
    }
  }
  i = j;
  return std::nullopt;
}

std::optional<Flaw> Scanner::word(std::size_t& i) {
  const std::size_t end = wordEnd(i);
  const std::string_view written = text_.view(i, end);
  if (written == "true" || written == "false" || written == "null") {
    i = end;
    return std::nullopt;
  }
  return flaw(i, "a value is due, and " + Quoted(written, false) + " is not one");
}

}  // namespace

std::optional<Flaw> FirstFlaw(std::string_view text, std::size_t maxDepth) {
  Source source(text);
  return Scanner(source, maxDepth).Run();
}

fault::Result<std::optional<Flaw>> FirstFlaw(const Reads& more, std::size_t maxDepth) {
  Source source(more);
  std::optional<Flaw> flaw = Scanner(source, maxDepth).Run();
  if (source.failed()) return std::move(*source.failed());
  return flaw;
}

}  // namespace rvane::json::scan
