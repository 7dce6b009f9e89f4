#include "adapter/json/scan.h"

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

class Scanner {
 public:
  Scanner(std::string_view text, std::size_t maxDepth) : text_(text), maxDepth_(maxDepth) {}

  std::optional<Flaw> Run();

 private:
  enum class Due { kValue, kValueOrEnd, kNameOrEnd, kName, kColon, kCommaOrEnd };
  struct Open {
    char bracket;
    std::size_t at;
  };

  Flaw flaw(std::size_t at, std::string what) const { return {Flaw::Sort::kSyntax, at, std::move(what)}; }
  std::size_t skipSpace(std::size_t i) const {
    while (i < text_.size() && isSpace(text_[i])) ++i;
    return i;
  }
  std::size_t wordEnd(std::size_t i) const {
    while (i < text_.size() && isWordish(text_[i])) ++i;
    return i;
  }
  // What stands at i, quoted, for "cannot begin a value" messages.
  std::string shown(std::size_t i) const;
  std::optional<Flaw> value(std::size_t& i, Due& due);
  std::optional<Flaw> string(std::size_t& i) const;
  std::optional<Flaw> number(std::size_t& i) const;
  std::optional<Flaw> word(std::size_t& i) const;

  std::string_view text_;
  std::size_t maxDepth_;
  std::vector<Open> open_;
};

std::string Scanner::shown(std::size_t i) const {
  const shared::Decoded d = shared::DecodeAt(text_, i);
  if (d.rune == shared::kInvalidRune) return "the byte " + hexByte(static_cast<unsigned char>(text_[i]));
  return Quoted(text_.substr(i, d.width), false);
}

std::optional<Flaw> Scanner::Run() {
  std::size_t i = skipSpace(0);
  if (i == text_.size()) return Flaw{Flaw::Sort::kEmpty, i, "the document is empty"};
  Due due = Due::kValue;
  for (;;) {
    i = skipSpace(i);
    if (i == text_.size()) {
      if (open_.empty() && due == Due::kCommaOrEnd) return std::nullopt;
      if (open_.empty()) return flaw(i, "the document ends where a value is due");
      const Open& last = open_.back();
      return flaw(i, std::string("the document ends inside the ") + (last.bracket == '{' ? "object" : "list") +
                         " that opens at " + Where(text_, last.at));
    }
    const char c = text_[i];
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
        if (open_.empty()) return Flaw{Flaw::Sort::kTrailing, i, "there is more than one document in the file"};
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
  const char c = text_[i];
  if (c == '{' || c == '[') {
    open_.push_back({c, i});
    if (open_.size() > maxDepth_) {
      return Flaw{Flaw::Sort::kTooDeep, i, "the document nests deeper than " + std::to_string(maxDepth_) + " levels"};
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
  if (byte >= 0x80 && shared::DecodeAt(text_, i).rune == shared::kInvalidRune) {
    return flaw(i, "the byte " + hexByte(byte) + " is not part of well-formed UTF-8");
  }
  return flaw(i, "a value is due, and " + shown(i) + " cannot begin one");
}

std::optional<Flaw> Scanner::string(std::size_t& i) const {
  const std::size_t opened = i;
  std::size_t j = i + 1;
  for (;;) {
    if (j >= text_.size()) return flaw(j, "the document ends inside the text that opens at " + Where(text_, opened));
    const auto b = static_cast<unsigned char>(text_[j]);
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
      const shared::Decoded d = shared::DecodeAt(text_, j);
      if (d.rune == shared::kInvalidRune) return flaw(j, "the byte " + hexByte(b) + " is not part of well-formed UTF-8");
      j += d.width;
      continue;
    }
    if (b != '\\') {
      ++j;
      continue;
    }
    if (j + 1 >= text_.size())
      return flaw(j, "the document ends inside the text that opens at " + Where(text_, opened));
    const char e = text_[j + 1];
    if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') {
      j += 2;
      continue;
    }
    if (e != 'u') return flaw(j, "the escape \"\\" + std::string(1, e) + "\" is not one JSON knows");
    const auto unit = [&](std::size_t at) -> std::optional<std::uint32_t> {
      if (at + 6 > text_.size() || text_[at] != '\\' || text_[at + 1] != 'u') return std::nullopt;
      std::uint32_t code = 0;
      for (std::size_t k = at + 2; k < at + 6; ++k) {
        if (!isHex(text_[k])) return std::nullopt;
        const char h = text_[k];
        code = code * 16 + static_cast<std::uint32_t>(isDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
      }
      return code;
    };
    const std::optional<std::uint32_t> first = unit(j);
    if (!first) return flaw(j, "the escape \"\\u\" is not followed by four hexadecimal digits");
    if (*first >= 0xDC00 && *first <= 0xDFFF) {
      return flaw(j, "the escape \"" + std::string(text_.substr(j, 6)) +
                         "\" is the second half of a surrogate pair without the first");
    }
    if (*first >= 0xD800 && *first <= 0xDBFF) {
      const std::optional<std::uint32_t> second = unit(j + 6);
      if (!second || *second < 0xDC00 || *second > 0xDFFF) {
        return flaw(j, "the escape \"" + std::string(text_.substr(j, 6)) +
                           "\" is the first half of a surrogate pair without the second");
      }
      j += 12;
      continue;
    }
    j += 6;
  }
}

std::optional<Flaw> Scanner::number(std::size_t& i) const {
  const std::size_t from = i;
  std::size_t j = i;
  const auto digits = [&]() {
    const std::size_t start = j;
    while (j < text_.size() && isDigit(text_[j])) ++j;
    return j - start;
  };
  const auto malformed = [&]() {
    return flaw(from, "the number " + Quoted(text_.substr(from, wordEnd(from) - from), false) +
                          " is not written as JSON writes numbers");
  };
  bool whole = true;
  if (text_[j] == '-') ++j;
  std::size_t integerDigits;
  if (j < text_.size() && text_[j] == '0') {
    ++j;
    integerDigits = 1;
    if (j < text_.size() && isDigit(text_[j])) return malformed();
  } else {
    integerDigits = digits();
    if (integerDigits == 0) return malformed();
  }
  if (j < text_.size() && text_[j] == '.') {
    whole = false;
    ++j;
    if (digits() == 0) return malformed();
  }
  if (j < text_.size() && (text_[j] == 'e' || text_[j] == 'E')) {
    whole = false;
    ++j;
    if (j < text_.size() && (text_[j] == '+' || text_[j] == '-')) ++j;
    if (digits() == 0) return malformed();
  }
  if (j < text_.size() && isWordish(text_[j])) return malformed();
  const std::string_view written = text_.substr(from, j - from);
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

std::optional<Flaw> Scanner::word(std::size_t& i) const {
  const std::size_t end = wordEnd(i);
  const std::string_view written = text_.substr(i, end - i);
  if (written == "true" || written == "false" || written == "null") {
    i = end;
    return std::nullopt;
  }
  return flaw(i, "a value is due, and " + Quoted(written, false) + " is not one");
}

}  // namespace

std::optional<Flaw> FirstFlaw(std::string_view text, std::size_t maxDepth) { return Scanner(text, maxDepth).Run(); }

}  // namespace rvane::json::scan
