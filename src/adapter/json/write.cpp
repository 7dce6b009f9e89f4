#include "adapter/json/write.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "fault/bug.h"
#include "shared/stops.h"
#include "shared/utf8.h"

namespace rvane::json {

const fault::Sentinel kErrUnencodable{"the value has no JSON form"};
const fault::Sentinel kErrReaderGone{"the reader of the pipe has gone"};

fault::Status FdSink::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) return fault::Error::Plain(std::strerror(errno)).Marked(kErrReaderGone);
      return fault::Error::Plain(std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return fault::Ok();
}

void Buffered::drain() {
  const std::size_t n = used_;
  used_ = 0;
  if (n == 0 || !state_.ok()) return;
  if (fault::Status written = to_.Write(std::string_view(bytes_.get(), n)); !written.ok()) {
    state_ = std::move(written).error();
  }
}

// A piece that does not fit: what is buffered goes first, then the piece, straight through
// when it is at least as large as the buffer.
void Buffered::spill(std::string_view bytes) {
  drain();
  if (!state_.ok()) return;
  if (bytes.size() >= size_) {
    if (fault::Status written = to_.Write(bytes); !written.ok()) state_ = std::move(written).error();
    return;
  }
  std::memcpy(bytes_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

namespace {

// What a byte asks of the encoder: kPlain bytes go out as they are, kEscape bytes take a
// backslash form, kHtml bytes take one only when HTML escaping is on, and kWide bytes start (or
// wrongly continue) a character beyond ASCII that has to be decoded.
enum : unsigned char { kPlain, kEscape, kHtml, kWide };

constexpr std::array<unsigned char, 256> classes() {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 0x20; ++b) table[static_cast<std::size_t>(b)] = kEscape;
  table['"'] = kEscape;
  table['\\'] = kEscape;
  table['<'] = kHtml;
  table['>'] = kHtml;
  table['&'] = kHtml;
  for (int b = 0x80; b < 0x100; ++b) table[static_cast<std::size_t>(b)] = kWide;
  return table;
}
constexpr std::array<unsigned char, 256> kClass = classes();

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The bytes that may need care, found many at a time: the quotation mark, the backslash, and
// below the floor of a space every control character and every byte from 0x80 up; with HTML
// escaping also < and >. A set holds four bytes, so & is looked for apart.
constexpr shared::Stops kCare = shared::Stops::Of('"', '\\', '"', '"', ' ');
constexpr shared::Stops kCareHtml = shared::Stops::Of('"', '\\', '<', '>', ' ');
constexpr shared::Stops kAmpersand = shared::Stops::Of('&', '&', '&', '&');

// The first byte from at on that may need care, or the end of text. For a text of at least
// eight bytes from at: a shorter one costs less looked at byte by byte.
// Each set is named in its own call, so that its bytes are constants there rather than read
// and spread into lanes on every call.
[[gnu::always_inline]] inline std::size_t careFrom(std::string_view text, std::size_t at, bool html) {
  if (!html) return shared::FirstStop(kCare, text.data(), at, text.size());
  const std::size_t stop = shared::FirstStop(kCareHtml, text.data(), at, text.size());
  if (stop == at) return stop;
  return shared::FirstByteStop(kAmpersand, text.data(), at, stop);
}

// Encodes text between quotes through put(string_view). The plain stretches between the bytes
// that need care go out in one piece.
template <typename Put>
void encodeString(std::string_view text, bool html, Put&& put) {
  static constexpr char kHex[] = "0123456789abcdef";
  put(std::string_view("\"", 1));
  std::size_t plainFrom = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.size() - at >= 8) {
      at = careFrom(text, at, html);
      if (at == text.size()) break;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    const unsigned char kind = kClass[byte];
    std::size_t width = 1;
    char32_t rune = byte;
    if (kind == kPlain || (kind == kHtml && !html)) {
      ++at;
      continue;
    }
    if (kind == kWide) {
      const shared::Decoded decoded = shared::DecodeAt(text, at);
      rune = decoded.rune;
      width = decoded.width;
      if (rune != shared::kInvalidRune && rune != 0x2028 && rune != 0x2029) {
        at += width;
        continue;
      }
    }
    if (at > plainFrom) put(text.substr(plainFrom, at - plainFrom));
    char escaped[6] = {'\\', 'u', '0', '0', '0', '0'};
    switch (rune) {
      case '"':
        put("\\\"");
        break;
      case '\\':
        put("\\\\");
        break;
      case '\b':
        put("\\b");
        break;
      case '\f':
        put("\\f");
        break;
      case '\n':
        put("\\n");
        break;
      case '\r':
        put("\\r");
        break;
      case '\t':
        put("\\t");
        break;
      case 0x2028:
        put("\\u2028");
        break;
      case 0x2029:
        put("\\u2029");
        break;
      case shared::kInvalidRune:
        put(kReplacement);
        break;
      default:  // the other control characters and, with HTML escaping, < > &
        escaped[4] = kHex[(rune >> 4) & 0xF];
        escaped[5] = kHex[rune & 0xF];
        put(std::string_view(escaped, 6));
        break;
    }
    at += width;
    plainFrom = at;
  }
  if (at > plainFrom) put(text.substr(plainFrom, at - plainFrom));
  put(std::string_view("\"", 1));
}

// Whether raw is a number as the JSON grammar writes one: an optional minus, an integer part
// without leading zeros, an optional fraction and an optional exponent.
bool isJsonNumber(std::string_view raw) {
  std::size_t at = 0;
  const auto digit = [&](std::size_t i) { return i < raw.size() && raw[i] >= '0' && raw[i] <= '9'; };
  const auto digits = [&]() {
    const std::size_t from = at;
    while (digit(at)) ++at;
    return at > from;
  };
  if (at < raw.size() && raw[at] == '-') ++at;
  if (at < raw.size() && raw[at] == '0') {
    ++at;
  } else if (!digits()) {
    return false;
  }
  if (at < raw.size() && raw[at] == '.') {
    ++at;
    if (!digits()) return false;
  }
  if (at < raw.size() && (raw[at] == 'e' || raw[at] == 'E')) {
    ++at;
    if (at < raw.size() && (raw[at] == '+' || raw[at] == '-')) ++at;
    if (!digits()) return false;
  }
  return at == raw.size();
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text, bool escapeHtml) {
  out.reserve(out.size() + text.size() + 2);
  encodeString(text, escapeHtml, [&](std::string_view piece) { out += piece; });
}

std::string Quoted(std::string_view text, bool escapeHtml) {
  std::string out;
  AppendQuoted(out, text, escapeHtml);
  return out;
}

Writer::Writer(Sink& sink, Style style, std::size_t buffer)
    : indent_(style.indent), prefix_(style.prefix), escapeHtml_(style.escapeHtml), out_(sink, buffer) {
  open_.reserve(16);
}

void Writer::Restyle(Style style) {
  if (!open_.empty()) throw fault::Bug("json: a writer changes its layout only between top-level values");
  indent_.assign(style.indent);
  prefix_.assign(style.prefix);
  escapeHtml_ = style.escapeHtml;
}

void Writer::putString(std::string_view text) {
  encodeString(text, escapeHtml_, [this](std::string_view piece) { put(piece); });
}

void Writer::lineBreak(std::size_t depth) {
  put('\n');
  put(prefix_);
  for (std::size_t i = 0; i < depth; ++i) put(indent_);
}

void Writer::beforeValue(const char* what) {
  if (open_.empty()) return;
  Frame& frame = open_.back();
  if (frame.object) {
    if (!frame.named) throw fault::Bug(std::string("json: ") + what + " inside an object without a member name");
    frame.named = false;
    return;  // the name wrote the separator
  }
  if (frame.members++ > 0) put(',');
  if (!indent_.empty()) lineBreak(open_.size());
}

const fault::Status& Writer::begin(char bracket, bool object) {
  beforeValue(object ? "an object" : "a list");
  open_.push_back({object, false, 0});
  if (out_.State().ok()) put(bracket);
  return out_.State();
}

const fault::Status& Writer::end(char bracket, bool object) {
  if (open_.empty() || open_.back().object != object) {
    throw fault::Bug(std::string("json: an end of ") + (object ? "object" : "list") + " with none open");
  }
  const Frame frame = open_.back();
  if (frame.named) throw fault::Bug("json: an object ends after a member name without its value");
  open_.pop_back();
  if (!out_.State().ok()) return out_.State();
  if (frame.members > 0 && !indent_.empty()) lineBreak(open_.size());
  put(bracket);
  return out_.State();
}

const fault::Status& Writer::BeginObject() { return begin('{', true); }
const fault::Status& Writer::EndObject() { return end('}', true); }
const fault::Status& Writer::BeginArray() { return begin('[', false); }
const fault::Status& Writer::EndArray() { return end(']', false); }

const fault::Status& Writer::Key(std::string_view name) {
  if (open_.empty() || !open_.back().object) throw fault::Bug("json: a member name outside an object");
  Frame& frame = open_.back();
  if (frame.named) throw fault::Bug("json: two member names without a value between them");
  frame.named = true;
  if (!out_.State().ok()) return out_.State();
  if (frame.members++ > 0) put(',');
  if (!indent_.empty()) lineBreak(open_.size());
  putString(name);
  if (indent_.empty()) {
    put(':');
  } else {
    put(std::string_view(": ", 2));
  }
  return out_.State();
}

const fault::Status& Writer::String(std::string_view text) {
  beforeValue("a text");
  if (out_.State().ok()) putString(text);
  return out_.State();
}

template <typename Whole>
const fault::Status& Writer::whole(Whole number) {
  beforeValue("a number");
  if (!out_.State().ok()) return out_.State();
  char digits[24];
  const auto done = std::to_chars(digits, digits + sizeof digits, number);
  put(std::string_view(digits, static_cast<std::size_t>(done.ptr - digits)));
  return out_.State();
}

const fault::Status& Writer::Int(std::int64_t number) { return whole(number); }
const fault::Status& Writer::UInt(std::uint64_t number) { return whole(number); }

const fault::Status& Writer::Double(double number) {
  beforeValue("a number");
  if (!out_.State().ok()) return out_.State();
  if (!std::isfinite(number)) {
    fail(fault::Error::Plain(std::string(std::isnan(number) ? "NaN" : "an infinite number") + " has no JSON form")
             .Marked(kErrUnencodable));
    return out_.State();
  }
  char digits[32];
  auto done = std::to_chars(digits, digits + sizeof digits, number);
  std::string_view text(digits, static_cast<std::size_t>(done.ptr - digits));
  // The shortest form of a large double can be plain digits ("57777777777777778688"), which a
  // reader takes for a whole number and refuses beyond 64 bits: such a number is written with
  // an exponent instead. Eighteen digits always fit.
  if (text.find_first_of(".e") == std::string_view::npos && text.size() - (number < 0 ? 1 : 0) > 18) {
    done = std::to_chars(digits, digits + sizeof digits, number, std::chars_format::scientific);
    text = std::string_view(digits, static_cast<std::size_t>(done.ptr - digits));
  }
  put(text);
  return out_.State();
}

const fault::Status& Writer::Bool(bool value) {
  beforeValue("a boolean");
  if (out_.State().ok()) put(value ? std::string_view("true") : std::string_view("false"));
  return out_.State();
}

const fault::Status& Writer::Null() {
  beforeValue("a null");
  if (out_.State().ok()) put(std::string_view("null"));
  return out_.State();
}

const fault::Status& Writer::Number(std::string_view raw) {
  beforeValue("a number");
  if (!out_.State().ok()) return out_.State();
  if (!isJsonNumber(raw)) {
    fail(fault::Error::Plain(Quoted(raw) + " is not a number as JSON writes one").Marked(kErrUnencodable));
    return out_.State();
  }
  put(raw);
  return out_.State();
}

const fault::Status& Writer::Verbatim(std::string_view bytes) {
  if (!open_.empty()) throw fault::Bug("json: verbatim bytes inside an open object or list");
  if (out_.State().ok()) put(bytes);
  return out_.State();
}

const fault::Status& Writer::Flush() { return out_.Flush(); }

}  // namespace rvane::json
