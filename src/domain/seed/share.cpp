#include "domain/seed/share.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <utility>

namespace rvane::seed {
namespace {

constexpr std::int64_t kWholeShare = 10000;  // parts of a whole

// Row counts reach 2^63 - 1 and a block start is a product of a block number and 10000, so the
// block arithmetic is done on 128 bits, where none of its products can overflow.
__extension__ typedef __int128 Wide;

// Parts per 10000 of a percentage: percent x 100, halves away from zero. The halving is decided
// on the shortest decimal that reads back as the same number, which is the text the user wrote
// whenever it had at most 15 digits: 1.005 % is 101 parts even though the nearest binary
// number to 1.005, times 100, lies just below 100.5.
std::int64_t partsOf(double percent) {
  if (!(percent > 0)) return 0;  // not a number too
  if (percent >= 100) return kWholeShare;
  // Below 0.001 % no digit reaches the rounding, and fixed notation would run long.
  if (percent < 0.001) return 0;
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, percent, std::chars_format::fixed);
  if (ec != std::errc()) return static_cast<std::int64_t>(std::round(percent * 100));
  std::int64_t whole = 0;
  const char* at = text;
  for (; at != end && *at != '.'; ++at) whole = whole * 10 + (*at - '0');
  int decimals[3] = {0, 0, 0};
  if (at != end) ++at;  // the point
  for (int i = 0; i < 3 && at != end; ++i, ++at) decimals[i] = *at - '0';
  const std::int64_t parts =
      whole * 100 + decimals[0] * 10 + decimals[1] + (decimals[2] >= 5 ? 1 : 0);
  return parts < kWholeShare ? parts : kWholeShare;
}

// The first row of block b: the ceiling of b x kWholeShare / part.
Wide start(Wide b, std::int64_t part) { return (b * kWholeShare + part - 1) / part; }

}  // namespace

Share Draws::Share(const Coordinate& at, double percent) const {
  std::int64_t part = partsOf(percent);
  const bool flipped = 2 * part > kWholeShare;
  if (flipped) part = kWholeShare - part;
  return seed::Share(*this, at, part, flipped);
}

Share::Share(Draws draws, const Coordinate& at, std::int64_t part, bool flipped)
    : draws_(std::move(draws)),
      entity_(at.Entity),
      field_(at.Field),
      purpose_(at.Purpose),
      part_(part),
      flipped_(flipped) {}

// The picked row of block b as an offset from the block's start. A block holds at least two
// rows, since part is at most half of kWholeShare.
std::int64_t Share::place(std::int64_t block) const {
  const auto size = static_cast<std::int64_t>(start(Wide(block) + 1, part_) - start(block, part_));
  return draws_.IntN({entity_, block, field_, purpose_}, size);
}

bool Share::picked(std::int64_t row) const {
  if (part_ == 0) return false;
  if (row < from_ || row > last_) {
    constexpr Wide kLargestRow = INT64_MAX;
    const auto block = static_cast<std::int64_t>(Wide(part_) * row / kWholeShare);
    const Wide first = start(block, part_);  // at most row
    const Wide picked = first + place(block);
    from_ = static_cast<std::int64_t>(first);
    last_ = static_cast<std::int64_t>(std::min(start(Wide(block) + 1, part_) - 1, kLargestRow));
    pickedRow_ = picked <= kLargestRow ? static_cast<std::int64_t>(picked) : -1;
  }
  return row == pickedRow_;
}

bool Share::Takes(std::int64_t row) const { return row >= 0 && picked(row) != flipped_; }

std::int64_t Share::NextTaken(std::int64_t row) const {
  row = std::max<std::int64_t>(row, 0);
  if (part_ == 0 && !flipped_) return -1;
  for (;;) {
    if (Takes(row)) return row;
    if (flipped_) {
      // The complement leaves one row of each block of at least two, so a taken row is near.
      if (row == INT64_MAX) return -1;
      ++row;
      continue;
    }
    // Takes remembered the block of row, whose one picked row is ahead of it or behind.
    if (pickedRow_ > row) return pickedRow_;
    if (last_ == INT64_MAX) return -1;
    row = last_ + 1;
  }
}

std::int64_t Share::Within(std::int64_t rows) const {
  if (rows <= 0) return 0;
  std::int64_t count = 0;
  if (part_ != 0) {
    // Every block that lies wholly below rows gives exactly one row; the last, partial block
    // gives one when its picked row falls inside.
    const auto full = static_cast<std::int64_t>(Wide(part_) * rows / kWholeShare);
    const Wide first = start(full, part_);
    count = full + (first < rows && first + place(full) < rows ? 1 : 0);
  }
  return flipped_ ? rows - count : count;
}

}  // namespace rvane::seed
