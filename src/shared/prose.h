#pragma once
// The prose every message of the tool is built with: shortened quotes of input, sentences,
// lists of names, and reasons grouped by the rows they concern.

#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rvane::shared {

inline constexpr std::size_t kShortest = 200;  // characters kept by Shorten

// The text unchanged when it has at most 200 characters (an undecodable byte counting as one);
// otherwise its first 200 characters followed by "... (shortened)".
std::string Shorten(std::string_view text);

// The parts joined by ". "; each later part that begins with an all-lower-case ASCII word has
// that word's first letter raised. No full stop is added at the end.
std::string Sentences(const std::vector<std::string>& parts);

// "a", "a and b", "a, b and c"; empty for none.
std::string Listed(const std::vector<std::string>& names);

// The names with between (", " unless told otherwise) between each two: the form of an
// "allowed" line. Takes any list of texts.
template <typename Names>
std::string Joined(const Names& names, std::string_view between = ", ") {
  std::string out;
  bool first = true;
  for (const auto& name : names) {
    if (!first) out += between;
    first = false;
    out += name;
  }
  return out;
}

// "a", "a or b", "a, b or c": the choices of a help text; empty for none. Takes any list of
// texts.
template <typename Names>
std::string Alternatives(const Names& names) {
  std::string out;
  std::size_t at = 0;
  const std::size_t count = std::size(names);
  for (const auto& name : names) {
    if (at > 0) out += at + 1 == count ? " or " : ", ";
    out += name;
    ++at;
  }
  return out;
}

// "1 row", "0 rows", "2 defects": the number in decimal, a space and the word, in the plural
// (an "s" added) unless the number is 1.
std::string Counted(std::int64_t number, std::string_view word);

// The Levenshtein distance of two texts, over bytes.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The candidate nearest to what was typed, compared with both lower-cased (Unicode-aware), when
// it is near enough to suggest: at most two edits away and no more than a third of the length
// of the longer of the two.
// Gives the candidate as it is spelled; none when nothing is near.
std::optional<std::string> Nearest(std::string_view typed, const std::vector<std::string>& candidates);

// The name a user most likely meant by a name this tool does not know: the Nearest candidate,
// or else the one candidate that is what was typed with two neighbouring letters swapped
// ("emial" for "email"), shortened or lengthened ("int" for "integer", "ouput" for "out"):
// compared lower-cased, the letters of the shorter of the two stand in order in the longer, the
// shorter has at least three and the longer is at most three times as long. None when no candidate, or more than one, is such a spelling.
std::optional<std::string> Meant(std::string_view typed, const std::vector<std::string>& candidates);
std::optional<std::string> Meant(std::string_view typed, std::span<const std::string_view> candidates);

// The advice for a name this tool does not know: "<meant> in place of <typed>" for the name
// Meant finds (as "entities in place of entites"), or otherwise when it finds none.
std::string MeantOr(std::string_view typed, const std::vector<std::string>& candidates, std::string_view otherwise);
std::string MeantOr(std::string_view typed, std::span<const std::string_view> candidates, std::string_view otherwise);

// A reason in two wordings: for one row and for several.
struct Reason {
  std::string One;
  std::string Many;
  friend bool operator==(const Reason&, const Reason&) = default;
};

// Reasons with the rows they apply to, each list in the order rows were added.
class Grouped {
 public:
  void Add(const Reason& why, std::int64_t row);
  // One text per reason, reasons in byte order of their One wording (ties in the order first
  // added), each naming at most three of its rows above zero and a count of the rest.
  std::vector<std::string> Said() const;
  bool Empty() const { return entries_.empty(); }

 private:
  struct Entry {
    Reason why;
    std::vector<std::int64_t> rows;
  };
  std::vector<Entry> entries_;
  std::map<std::pair<std::string, std::string>, std::size_t> index_;
};

// The rendering of one reason with its rows (exposed for tests and single reasons).
std::string RenderReason(const Reason& why, const std::vector<std::int64_t>& rows);

}  // namespace rvane::shared
