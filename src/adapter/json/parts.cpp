#include "adapter/json/parts.h"

#include "adapter/json/read.h"
#include "adapter/json/scan.h"

namespace rvane::json {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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
    if (c == '{' || c == '[') {
      std::size_t depth = 0;
      for (; i < n_; ++i) {
        switch (data_[i]) {
          case '"':
            i = text(i);
            if (i == kNpos) return kNpos;
            --i;
            break;
          case '{':
          case '[':
            if (++depth > room) return kNpos;
            break;
          case '}':
          case ']':
            if (--depth == 0) return i + 1;
            break;
          default:
            break;
        }
      }
      return kNpos;
    }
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

}  // namespace rvane::json
