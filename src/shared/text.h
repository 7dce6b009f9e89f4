#pragma once
// Small text rules every check of a document leans on: what counts as blank, how a whole
// number is printed in a problem, and how the word of a closed set is read back; and the copy
// of a short text the writers of values and lines share.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace rvane::shared {

// True when the text is empty after trimming white space at both ends, white space being the
// Unicode White_Space characters (tab to carriage return, space, U+0085, U+00A0, U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). A byte that is not valid UTF-8 is
// not white space, so a text of broken bytes is never blank.
bool Blank(std::string_view text);

// The text without the white space (as Blank reads it) at either end.
std::string_view Trimmed(std::string_view text);

// The same two for the ASCII white space a person types around a fixed word (space, tab, line
// ends, vertical tab, form feed), for keys, numbers, versions and the words of a document,
// where any other character, a no-break space too, is part of what was written.
bool BlankASCII(std::string_view text);
std::string_view TrimmedASCII(std::string_view text);

// The number in decimal, with a leading "-" when negative; the same on every machine.
std::string Decimal(std::int64_t number);
// The same, appended to out without a string of its own: for lines written once per entry.
void AppendDecimal(std::string& out, std::int64_t number);

// The value of a closed set whose word is word, given the set's words in the order of its
// enumerators; compared byte for byte, none for any other text.
template <typename Enum, std::size_t N>
std::optional<Enum> ValueOfWord(const std::array<std::string_view, N>& words, std::string_view word) {
  const auto at = std::find(words.begin(), words.end(), word);
  if (at == words.end()) return std::nullopt;
  return static_cast<Enum>(at - words.begin());
}

// Copies n bytes with two fixed-size copies, the first and last bytes of them, overlapping in
// the middle: the compiler makes each a load and a store, where a call of memcpy for each of
// the many short texts of a line or a value would cost more than the copy.
[[gnu::always_inline]] inline void CopyShort(char* to, const char* from, std::size_t n) {
  const auto ends = [&](std::size_t width) {
    std::memcpy(to, from, width);
    std::memcpy(to + n - width, from + n - width, width);
  };
  if (n > 64) {
    std::memcpy(to, from, n);
  } else if (n > 32) {
    ends(32);
  } else if (n >= 16) {
    ends(16);
  } else if (n >= 8) {
    ends(8);
  } else if (n >= 4) {
    ends(4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

}  // namespace rvane::shared
