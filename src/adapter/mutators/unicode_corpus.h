#pragma once
// The fixed Unicode material the text and Unicode mutators write or look for: modifier capital
// letters, the Turkish counterparts of i and I, the scripts whose letters stand on their own,
// and the emoji and invisible characters that are inserted. All of it is constant data.

#include <unicode/uscript.h>

#include <array>
#include <string_view>

namespace rvane::mutators {

// An ASCII capital letter and its modifier-letter capital, the raised form that folds back to
// the plain letter under compatibility normalisation.
struct CapitalModifier {
  char capital;
  char32_t modifier;
};

// S, X, Y and Z have no modifier capital in Unicode.
inline constexpr std::array<CapitalModifier, 22> kCapitalModifiers = {{
    {'A', 0x1D2C}, {'B', 0x1D2E}, {'C', 0xA7F2}, {'D', 0x1D30}, {'E', 0x1D31}, {'F', 0xA7F3},
    {'G', 0x1D33}, {'H', 0x1D34}, {'I', 0x1D35}, {'J', 0x1D36}, {'K', 0x1D37}, {'L', 0x1D38},
    {'M', 0x1D39}, {'N', 0x1D3A}, {'O', 0x1D3C}, {'P', 0x1D3E}, {'Q', 0xA7F4}, {'R', 0x1D3F},
    {'T', 0x1D40}, {'U', 0x1D41}, {'V', 0x2C7D}, {'W', 0x1D42},
}};

// The modifier capital of an ASCII capital letter; 0 for any other character or a capital
// without one. A look-up by position, so that a value's letters cost no search.
inline constexpr std::array<char32_t, 26> kModifierOfCapital = [] {
  std::array<char32_t, 26> byLetter{};
  for (const CapitalModifier& row : kCapitalModifiers)
    byLetter[static_cast<std::size_t>(row.capital - 'A')] = row.modifier;
  return byLetter;
}();

constexpr char32_t ModifierCapitalOf(char capital) {
  return capital >= 'A' && capital <= 'Z' ? kModifierOfCapital[static_cast<std::size_t>(capital - 'A')] : 0;
}

// The dotless small i for "i" and the dotted capital I for "I": letters that look like the
// plain ones and change case by other rules.
struct TurkishCounterpart {
  char plain;
  char32_t turkish;
};

inline constexpr std::array<TurkishCounterpart, 2> kTurkishCounterparts = {{
    {'i', 0x0131},
    {'I', 0x0130},
}};

// The scripts whose letters stand on their own between other characters: a character can go
// next to one of them without joining it to a neighbour or splitting a cluster.
inline constexpr std::array<UScriptCode, 9> kStandalone = {
    USCRIPT_LATIN,  USCRIPT_GREEK, USCRIPT_CYRILLIC, USCRIPT_ARMENIAN, USCRIPT_HEBREW,
    USCRIPT_ARABIC, USCRIPT_HAN,   USCRIPT_HIRAGANA, USCRIPT_KATAKANA,
};

// U+1F642 slightly smiling face: one code point, 4 bytes.
inline constexpr std::string_view kBasicEmoji = "\U0001F642";
// Woman, woman, girl and boy joined by zero-width joiners: one visible family, 7 code points
// and 25 bytes.
inline constexpr std::string_view kFamilySequence = "\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
// U+200B zero width space: 3 bytes, no width, no category a reader can see.
inline constexpr std::string_view kZeroWidthSpace = "\u200B";

}  // namespace rvane::mutators
