#pragma once
// Values quoted in messages: the one quoting every message of the system uses, so that blanks,
// control characters, invisible characters and broken bytes are seen for what they are.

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

}  // namespace rvane::provider
