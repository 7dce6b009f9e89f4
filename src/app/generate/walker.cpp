/*
 * Stores the jumps a walk follows, in one of two forms chosen once from the domain's size: a
 * zeroed array indexed by position, or a list of jumps found through a hash table. Both find and
 * set branch on whether the array exists.
 */
#include "app/generate/walker.h"

#include <cstdlib>
#include <new>

#include "shared/hash.h"

namespace rvane::generate {

// The most positions held in one array: four bytes each, half a gigabyte of address space at
// most, of which only the pages walks reach are ever made.
constexpr std::int64_t kMostDense = std::int64_t{1} << 27;

Walker::jumps::jumps(std::int64_t size) : size_(size) {
  if (size > 0 && size <= kMostDense) {
    // The zero fill matters: 0 reads as no jump.
    auto* made = static_cast<std::uint32_t*>(std::calloc(static_cast<std::size_t>(size), sizeof(std::uint32_t)));
    if (made == nullptr) throw std::bad_alloc();
    dense_.reset(made);
  }
}

shared::OpenTable::Spot Walker::jumps::spotOf(std::int64_t at, std::uint64_t hash) const {
  return found_.Find(hash, [&](std::uint64_t word) {
    // Different positions can share a tag, so the position itself decides.
    return shared::SameTag(word, hash) && sparse_[shared::TaggedValue(word)].at == at;
  });
}

std::optional<std::int64_t> Walker::jumps::find(std::int64_t at) const {
  if (dense_) {
    const std::uint32_t to = dense_.get()[at];
    if (to == 0) return std::nullopt;
    return std::int64_t{to} - 1;
  }
  const std::uint64_t hash = shared::Mix(static_cast<std::uint64_t>(at));
  const shared::OpenTable::Spot spot = spotOf(at, hash);
  if (!spot.held) return std::nullopt;
  return sparse_[shared::TaggedValue(found_.At(spot.at))].to;
}

void Walker::jumps::set(std::int64_t at, std::int64_t to) {
  if (dense_) {
    // Stored one higher, so a jump to position 0 is held as 1. At most 2^27 is stored, which fits
    // 32 bits.
    dense_.get()[at] = static_cast<std::uint32_t>(to + 1);
    return;
  }
  const std::uint64_t hash = shared::Mix(static_cast<std::uint64_t>(at));
  const shared::OpenTable::Spot spot = spotOf(at, hash);
  if (spot.held) {
    sparse_[shared::TaggedValue(found_.At(spot.at))].to = to;
    return;
  }
  // Appended first, because the table stores this entry's index, size - 1.
  sparse_.push_back({at, to});
  found_.Put(spot, hash, shared::Tagged(hash, sparse_.size() - 1), [&](std::uint64_t word) {
    return shared::Mix(static_cast<std::uint64_t>(sparse_[shared::TaggedValue(word)].at));
  });
}

}  // namespace rvane::generate
