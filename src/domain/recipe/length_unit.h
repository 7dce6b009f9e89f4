#pragma once
// The unit a column's maximum length counts in, and which part of a person's name a column
// holds. Both are texts as a recipe writes them; the empty text has a meaning of its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace rvane::recipe {

inline constexpr std::string_view kCharacters = "characters";
inline constexpr std::string_view kBytes = "bytes";
inline constexpr std::string_view kGraphemes = "graphemes";

// "characters" (also the meaning of the empty unit), "bytes" or "graphemes". The text is kept
// as written so that the recipe checks can name a unit they refuse.
class LengthUnit {
 public:
  LengthUnit() = default;
  LengthUnit(std::string text) : text_(std::move(text)) {}  // NOLINT: implicit, a unit is its text
  LengthUnit(std::string_view text) : text_(text) {}        // NOLINT
  LengthUnit(const char* text) : text_(text) {}             // NOLINT

  const std::string& Text() const { return text_; }
  bool Empty() const { return text_.empty(); }

  // The length of value in this unit: bytes for "bytes"; user-perceived characters by ICU's
  // character break rules for "graphemes" (a letter with a combining accent, a flag, a CR LF
  // pair each count 1); UTF-8 characters (code points, an undecodable byte counting as one) for
  // "characters", the empty unit and any other. This is the single place that decides it.
  std::int64_t Count(std::string_view value) const;

  friend bool operator==(const LengthUnit&, const LengthUnit&) = default;

 private:
  std::string text_;
};

// Which part of a person's name a column holds: "given", "surname", "full", or empty for a
// column that holds no name (or that nobody has told apart).
using NamePart = std::string;

inline constexpr std::string_view kGiven = "given";
inline constexpr std::string_view kSurname = "surname";
inline constexpr std::string_view kFull = "full";

}  // namespace rvane::recipe
