#pragma once
// Where the elements of one list in a large document stand, found by a pass over its bytes
// rather than by parsing it: so that a reader can parse the list a part at a time with one
// Parser, in memory it reuses, instead of holding the parsed form of the whole document.
//
// The pass only finds places; it checks nothing a parser would. Parsing the parts, and the
// document with the list's elements left out (Around), reads every byte of the text, so a text
// that is not valid JSON is refused by one of them; the reader then parses the whole text to
// say where.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rvane::json {

struct ListParts {
  // Elements first up to first + count, one after another in text[begin, end), commas between
  // them and nothing around them.
  struct Part {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t first = 0;
    std::size_t count = 0;
  };

  std::size_t open = 0;   // the offset of the list's "["
  std::size_t close = 0;  // the offset of its "]"
  std::vector<Part> parts;

  // The document with the list emptied: the text before its "[" and from its "]" on.
  std::string Around(std::string_view text) const;
};

// The parts, of about partBytes each (an element larger than that is a part of its own), of
// the list that is the value of the member called name, compared without regard to letter case,
// of the object that is the whole text. Nothing when the text is not plainly such a document,
// and the reader parses it whole: the object is not alone between white space (a byte order
// mark counts against it); a member name holds an escape, a control character or a byte beyond
// ASCII; no member, or more than one, has that name; its value is not a list, or is an empty
// one; or the pass meets anything it cannot place.
std::optional<ListParts> FindListParts(std::string_view text, std::string_view name, std::size_t partBytes);

}  // namespace rvane::json
