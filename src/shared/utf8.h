#pragma once
// Strict UTF-8 decoding, one character at a time. A byte that does not start a well-formed
// sequence (overlong forms, surrogates and values above U+10FFFF included) decodes as one
// invalid character of length 1, so every text splits into characters without loss.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rvane::shared {

struct Decoded {
  char32_t rune;      // the character, or kInvalidRune
  std::size_t width;  // bytes taken, 1 to 4; 0 only at the end of the text
};

inline constexpr char32_t kInvalidRune = 0xFFFFFFFF;
inline constexpr char32_t kReplacement = 0xFFFD;

// The character at byte offset at. at must be below text.size().
Decoded DecodeAt(std::string_view text, std::size_t at);

// The number of characters, an invalid byte counting as one.
std::size_t CountRunes(std::string_view text);

// Whether every byte is below 0x80.
bool ASCII(std::string_view text);

// Whether the whole text is well-formed UTF-8.
bool WellFormed(std::string_view text);

// Appends the UTF-8 form of a valid character.
void AppendRune(std::string& out, char32_t rune);

// The NFC form of text: text itself when it is already in NFC, or when it is not well-formed
// UTF-8 and so has no form but its own bytes (and, should the normalisation data fail to load,
// always); otherwise the form written into scratch, which the result then views. Text in NFC,
// the usual case, costs a scan and no allocation.
std::string_view Composed(std::string_view text, std::string& scratch);

}  // namespace rvane::shared
