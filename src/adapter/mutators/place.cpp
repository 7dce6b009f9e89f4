/*
 * Finds the place in a UTF-8 value where a mutator's text goes, and splices the text in there.
 * PositionOf reads the wanted position from the parameters, OffsetOf turns it into a byte offset,
 * and Inserted builds the new string around that offset. Start and end exist in every value, even
 * an empty one, while the middle can be refused: MiddleOf takes a boundary only where Ordinary
 * holds for the code points on both sides.
 */
#include "adapter/mutators/place.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>

#include "adapter/mutators/unicode_corpus.h"
#include "domain/provider/show.h"
#include "shared/utf8.h"

namespace rvane::mutators {

namespace {

constexpr std::string_view kPositionName = "position";

// ASCII by its general category: letters (Latin), digits, punctuation, the math and currency
// symbols and the space are ordinary; controls and the two modifier symbols ^ and ` are not.
constexpr std::array<bool, 128> kAsciiOrdinary = [] {
  std::array<bool, 128> ordinary{};
  for (std::size_t c = 0x20; c < 0x7F; ++c) ordinary[c] = true;
  ordinary['^'] = false;
  ordinary['`'] = false;
  return ordinary;
}();

// A script ICU cannot report counts as not standalone, so a failed lookup makes the letter not
// ordinary.
bool standaloneScript(char32_t rune) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(static_cast<UChar32>(rune), &status);
  return U_SUCCESS(status) && std::find(kStandalone.begin(), kStandalone.end(), script) != kStandalone.end();
}

}  // namespace

// The match is exact and case-sensitive, and a missing position is an error, with no default to
// fall back on.
fault::Result<Position> PositionOf(const mutator::Parameters& params) {
  const std::optional<std::string_view> named = params.Text(kPositionName);
  if (!named) {
    return fault::Error::Plain("no " + std::string(kPositionName) +
                               " was given, so nothing says where in the value to put it");
  }
  if (*named == "start") return Position::kStart;
  if (*named == "middle") return Position::kMiddle;
  if (*named == "end") return Position::kEnd;
  return fault::Error::Plain("the " + std::string(kPositionName) + " " + provider::Quote(*named) +
                             " is none of start, middle or end");
}

bool Ordinary(char32_t rune) {
  if (rune < 0x80) return kAsciiOrdinary[rune];
  if (rune == shared::kInvalidRune) return false;
  const std::uint32_t category = U_GET_GC_MASK(static_cast<UChar32>(rune));
  // Letters are decided by script alone, everything else by category. A combining mark such as
  // U+0301 is neither, so no middle is placed beside it.
  if ((category & U_GC_L_MASK) != 0) return standaloneScript(rune);
  constexpr std::uint32_t kStanding = U_GC_N_MASK | U_GC_P_MASK | U_GC_SM_MASK | U_GC_SC_MASK | U_GC_ZS_MASK;
  return (category & kStanding) != 0;
}

std::optional<std::size_t> MiddleOf(std::string_view value) {
  const std::size_t n = shared::CountRunes(value);
  if (n < 2) return std::nullopt;
  // Boundary i lies before code point i. Its distance |2i - n| falls until the middle and
  // rises after it, so once past the middle no later boundary beats the best one found.
  std::optional<std::size_t> best;
  std::size_t bestDistance = 0;
  bool before = false;  // whether code point i - 1 is ordinary
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const shared::Decoded here = shared::DecodeAt(value, at);
    const bool ordinary = Ordinary(here.rune);
    if (i > 0) {
      // The larger operand comes first because these are unsigned and would wrap below zero.
      const std::size_t distance = 2 * i > n ? 2 * i - n : n - 2 * i;
      if (best && 2 * i >= n && distance >= bestDistance) break;
      // The strict comparison gives a tie to the earlier boundary: in "abc" boundaries 1 and 2 are
      // both at distance 1, and 1 is kept.
      if (before && ordinary && (!best || distance < bestDistance)) {
        // Kept in bytes, not code points: for "€5" the boundary is i = 1 but the offset is 3.
        best = at;
        bestDistance = distance;
      }
    }
    before = ordinary;
    at += here.width;
  }
  return best;
}

fault::Result<std::size_t> OffsetOf(std::string_view value, Position at) {
  switch (at) {
    case Position::kStart:
      return std::size_t{0};
    case Position::kEnd:
      return value.size();
    case Position::kMiddle:
      break;
  }
  const std::optional<std::size_t> middle = MiddleOf(value);
  if (!middle) {
    return fault::Error::Plain(
        "the value has no place inside it with an ordinary letter, digit, space or punctuation mark on each "
        "side, so there is no middle this build can be sure of");
  }
  return *middle;
}

// The offset must not exceed the value's size, or substr throws. Pieces are written in the order
// given.
std::string Inserted(std::string_view value, std::size_t at, std::initializer_list<std::string_view> pieces) {
  std::size_t size = value.size();
  for (std::string_view piece : pieces) size += piece.size();
  std::string out;
  out.reserve(size);
  out.append(value.substr(0, at));
  for (std::string_view piece : pieces) out.append(piece);
  out.append(value.substr(at));
  return out;
}

}  // namespace rvane::mutators
