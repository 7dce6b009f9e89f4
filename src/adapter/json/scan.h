#pragma once
// The reader's own pass over a JSON text: a quick bound on nesting before the parser runs, and,
// after the parser refused a text, the search for the first flaw with its line and column. Both
// walk the bytes once with a counter or an explicit stack, never recursing. Internal to json.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fault/error.h"
#include "fault/result.h"

namespace rvane::json::scan {

// The offset just after the quote that ends the text whose opening quote is at quote (only a
// quote after an even run of backslashes ends it), or npos when none does.
std::size_t TextEnd(std::string_view text, std::size_t quote);

// The offset of the first bracket that opens a level beyond max, or nothing.
std::optional<std::size_t> TooDeepAt(std::string_view text, std::size_t max);

struct Flaw {
  enum class Sort { kSyntax, kEmpty, kTrailing, kTooDeep };
  Sort sort;
  std::size_t at;     // byte offset
  std::string what;   // a lower-case clause
  std::string where;  // "line 3, column 14", as Where says it of at
};

// The first reason why text is not exactly one JSON value between white space, or nothing
// when it is one. Numbers are held to what the parser holds them to: a whole number written
// without fraction or exponent fits 64 bits, a decimal does not overflow a double.
std::optional<Flaw> FirstFlaw(std::string_view text, std::size_t maxDepth);

// The same of a text that more writes into its argument a piece at a time, as far as it has
// room, giving how many bytes that was (none at the end); a leading byte order mark is passed
// over and offsets count from after it. The pass stops at the flaw, so no more is read than
// the text up to it and a piece; what is held is a piece and the word or number being read. A
// failure of more is the result's.
fault::Result<std::optional<Flaw>> FirstFlaw(const std::function<fault::Result<std::size_t>(std::span<char>)>& more,
                                             std::size_t maxDepth);

// "line 3, column 14" for a byte offset; columns count characters.
std::string Where(std::string_view text, std::size_t at);

}  // namespace rvane::json::scan
