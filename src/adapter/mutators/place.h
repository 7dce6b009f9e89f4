#pragma once
// Where a mutator that inserts a character puts it: the "position" parameter read, and the
// middle of a value found between two characters that stand on their own, so that what is
// inserted neither joins a neighbour nor splits a cluster. Nothing here keeps state.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "domain/mutator/mutator.h"
#include "fault/result.h"

namespace rvane::mutators {

enum class Position { kStart, kMiddle, kEnd };

// The "position" parameter: "start", "middle" or "end". A plain error carries the reason,
// for a Skipped outcome, when it is not text or none of the three.
fault::Result<Position> PositionOf(const mutator::Parameters& params);

// Whether a character can stand next to an insertion: a letter of one of the standalone
// scripts, or a number, punctuation, a math or currency symbol or a space separator. Marks,
// other symbols, format characters, letters of other scripts and undecodable bytes
// (shared::kInvalidRune) are not.
bool Ordinary(char32_t rune);

// The byte offset of the middle of value: of the boundaries between two ordinary characters,
// the one nearest the middle by code points, the earlier of two equally near. None when
// there is no such boundary.
std::optional<std::size_t> MiddleOf(std::string_view value);

// The byte offset an insertion goes at: 0 for start, the value's size for end, MiddleOf for
// middle. A plain error carries the reason, for a Skipped outcome, when there is no middle.
fault::Result<std::size_t> OffsetOf(std::string_view value, Position at);

// The value with the pieces written one after another at byte offset at, in one string
// reserved once.
std::string Inserted(std::string_view value, std::size_t at, std::initializer_list<std::string_view> pieces);

}  // namespace rvane::mutators
