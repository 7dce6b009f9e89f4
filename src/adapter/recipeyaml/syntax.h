#pragma once
// The YAML parser's own words for what it refused, and the plain words the reader says instead.
// The reader texts are libfyaml's wording; a library test holds them, so a change shows at once.

#include <span>
#include <string>
#include <string_view>

namespace rvane::recipeyaml {

class Reader;

struct Said {
  std::string_view reader;  // a text the parser's message contains
  std::string_view clause;  // what the reader says about the line
  std::string_view hint;    // what to do
  // The bracket the clause says is never closed, told at the line it opens on rather than where
  // the parser gave up; 0 for every other row.
  char opened = 0;
};

// Searched in order; the first row whose reader text the message contains explains it.
std::span<const Said> SyntaxSaid();

// Turns a parser error ("[line:column] message" on its first line) into one whole-file problem.
// The text is the recipe the parser was given, where an unclosed bracket is looked for.
void ReportSyntax(Reader& r, std::string_view error, std::string_view text);

}  // namespace rvane::recipeyaml
