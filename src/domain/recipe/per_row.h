#pragma once
// How many orders a damaged row receives: one, or several drawn together. A recipe's policy and
// the corrupt command's flag name it with a word; the readers turn the word into its value once,
// and everything after asks the value.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace rvane::recipe {

enum class PerRow : std::uint8_t {
  kExactlyOne,  // "exactly_one", also what a policy that says nothing gets
  kAny,         // "any"
};

// The words, in the order of the enumerators: "exactly_one", "any".
std::span<const std::string_view> PerRowChoices();
// The word the value is written as.
std::string_view Text(PerRow perRow);
// The value a word names, compared byte for byte; none for any other text, the empty one too.
std::optional<PerRow> ParsePerRow(std::string_view word);

}  // namespace rvane::recipe
