/*
 * Turns a PerRow value into its word and back through one shared table, so the two directions
 * cannot disagree.
 */
#include "domain/recipe/per_row.h"

#include <array>

#include "shared/text.h"

namespace rvane::recipe {

namespace {

// Indexed by enumerator value: kAny is 1, so "any" must stay second.
constexpr std::array<std::string_view, 2> kPerRowWords = {"exactly_one", "any"};

}  // namespace

std::span<const std::string_view> PerRowChoices() { return kPerRowWords; }

std::string_view Text(PerRow perRow) { return kPerRowWords[static_cast<std::size_t>(perRow)]; }

std::optional<PerRow> ParsePerRow(std::string_view word) { return shared::ValueOfWord<PerRow>(kPerRowWords, word); }

}  // namespace rvane::recipe
