#pragma once
// Values quoted in messages: the one quoting every message of the system uses, so that blanks,
// control characters, invisible characters and broken bytes are seen for what they are.

#include <cstdint>
#include <string>
#include <string_view>

namespace rvane::provider {

// The value as a double-quoted literal: a backslash before '"' and '\'; \a \b \f \n \r \t \v
// for their seven control characters; \x and two lower-case hex digits for any other
// character below U+0020, for U+007F and for each byte that is not valid UTF-8; \u and four,
// or \U and eight above U+FFFF, lower-case hex digits for a character that is not printable;
// every printable character as it is. Printable means a letter, mark, number, punctuation or
// symbol, or the ASCII space: other spaces (U+00A0), format characters (U+200B), line and
// paragraph separators, private-use and unassigned characters are written as escapes. This is
// what %q stands for in a message format.
std::string Quote(std::string_view value);

// A value ready to be quoted in a message: shared::Shorten (200 characters, then
// "... (shortened)"), then Quote.
std::string Show(std::string_view value);

// Quote, with every character past ASCII written as its escape as well, printable or not: two
// texts that look alike are told apart by their code points.
std::string QuoteCodes(std::string_view value);

// Two values quoted for a message that shows both, so that values that differ never read the
// same. Each is quoted by Show, unless the two would print alike (they differ only past where
// Show cuts them) or look alike however they are printed (one text in two normalisation forms,
// a ligature and its letters: the same in NFKC). Then each is quoted from the first character
// where they differ, with "..." before the quote when something precedes it, by QuoteCodes
// after shared::Shorten, and followed by how many characters it has in all:
// ..."\u0159\u00e1k" (6 characters).
struct Apart {
  std::string First, Second;
  // How many characters the two begin with alike when the quotes start where they differ; -1
  // when each is quoted whole.
  std::int64_t Alike = -1;
};
Apart ShowApart(std::string_view first, std::string_view second);

}  // namespace rvane::provider
