#pragma once
// Where the elements of one list in a large document stand, found by a pass over its bytes
// rather than by parsing it: so that a reader can parse the list a part at a time with one
// Parser, in memory it reuses, instead of holding the parsed form of the whole document.
//
// The pass only finds places; it checks nothing a parser would. Parsing the parts, and the
// document with the list's elements left out (Around), reads every byte of the text, so a text
// that is not valid JSON is refused by one of them; the reader then finds where
// (json::Refusal).

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fault/result.h"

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

// The same list found in a text that arrives a piece at a time, for a document larger than is
// worth holding: more writes what follows of the text into its argument, as far as it has room,
// and gives how many bytes that was, none at the end (its failure ends the reading with that
// failure). Each part of about partBytes is
// handed to each as a list of its elements, with the number of the first and how many there
// are, and then dropped, so that no more of the text is held than a part, a piece and what
// stands around the list. The list is the text where it lies, from the byte before the first
// element to the one after the last, which stand apart from them and read "[" and "]" during
// the call, with kPadding bytes readable after it: Parser::ParseInPlace reads it as it is. The
// result is the document with the list emptied, as Around gives it but from the document's "{"
// to its "}" (the white space around it, and a leading byte order mark, are passed over without
// being held, so a document may stand in any amount of it), or nothing when FindListParts would
// give nothing for the same text; parts handed on before that are to be thrown away. A text
// that holds more than 64 MiB at once (one element, or what stands before the list) without
// standing plainly as such a document gives nothing too, rather than being held to its end.
// What stands after the list is walked over as what stands before it is, and checked no
// further: parsing the result does that. each answers whether to go on: a reader that has
// met a part it cannot take ends the reading there, with nothing, and no more of the text is
// read.
fault::Result<std::optional<std::string>> StreamListParts(
    const std::function<fault::Result<std::size_t>(std::span<char>)>& more, std::string_view name, std::size_t partBytes,
    const std::function<bool(std::string_view, std::size_t, std::size_t)>& each);

}  // namespace rvane::json
