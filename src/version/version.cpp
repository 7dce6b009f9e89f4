/*
 * Decides how a document claiming one version reads to a program that speaks another. Both are
 * trimmed, their major numbers must match, and their minor parts are then compared from left to
 * right.
 */
#include "version/version.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "shared/text.h"

namespace rvane::version {

namespace {

// True for an empty text too, which is why plainNumber tests for that first.
bool allDigits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A number part without a leading zero, except the single digit "0".
bool plainNumber(std::string_view text) {
  return !text.empty() && allDigits(text) && (text[0] != '0' || text.size() == 1);
}

// The minor parts of a version (after the first "."), each one to nine digits; none when one
// of them is not so.
std::optional<std::vector<std::uint32_t>> minors(std::string_view version) {
  std::vector<std::uint32_t> parts;
  const std::size_t dot = version.find('.');
  // "2" has no minor parts and gives an empty list, while "2." has one empty part and is refused.
  if (dot == std::string_view::npos) return parts;
  std::string_view rest = version.substr(dot + 1);
  for (;;) {
    const std::size_t next = rest.find('.');
    const std::string_view part = rest.substr(0, next);
    // Nine digits reach at most 999999999, which fits 32 bits, so the sum below cannot overflow.
    if (!plainNumber(part) || part.size() > 9) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : part) value = value * 10 + static_cast<std::uint32_t>(c - '0');
    parts.push_back(value);
    if (next == std::string_view::npos) return parts;
    rest = rest.substr(next + 1);
  }
}

}  // namespace

Reading Compatibility(std::string_view speaks, std::string_view claimed) {
  speaks = shared::TrimmedASCII(speaks);
  claimed = shared::TrimmedASCII(claimed);
  // Equal texts match before any parsing, even when they are not numbers.
  if (!claimed.empty() && speaks == claimed) return Reading::kAsWritten;

  const std::string_view ourMajor = speaks.substr(0, speaks.find('.'));
  const std::string_view theirMajor = claimed.substr(0, claimed.find('.'));
  if (!plainNumber(ourMajor) || !plainNumber(theirMajor) || ourMajor != theirMajor) return Reading::kUnreadable;

  const auto ours = minors(speaks);
  const auto theirs = minors(claimed);
  // The majors agree here, so unreadable minors such as in "1.x" count as later, not as
  // unreadable.
  if (!ours || !theirs) return Reading::kLater;
  const std::size_t n = std::max(ours->size(), theirs->size());
  for (std::size_t i = 0; i < n; ++i) {
    // Missing parts count as 0, so "1.2" equals "1.2.0". Parts compare as numbers: "1.10" is later
    // than "1.2".
    const std::uint32_t a = i < ours->size() ? (*ours)[i] : 0;
    const std::uint32_t b = i < theirs->size() ? (*theirs)[i] : 0;
    if (b < a) return Reading::kEarlier;
    if (b > a) return Reading::kLater;
  }
  return Reading::kAsWritten;
}

}  // namespace rvane::version
