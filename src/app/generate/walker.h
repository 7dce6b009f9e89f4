#pragma once
// The walk a unique field or a key takes when its redraws keep landing on values already
// used: a search for a free position that remembers where earlier searches found one.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "shared/open_table.h"

namespace rvane::generate {

// A search over positions 0 to size - 1 for a free one, from a start and onwards round the
// end, that remembers where earlier searches found a free position: a later search that reaches
// a position an earlier one passed jumps straight to what that one found. That holds as long as
// a position found taken stays taken, which every caller keeps.
class Walker {
 public:
  explicit Walker(std::int64_t size) : size_(size) {}

  std::int64_t size() const { return size_; }

  // The first free position from start on; none when every position is taken.
  template <typename Free>
  std::optional<std::int64_t> next(std::int64_t start, Free&& free);

 private:
  // Where a search that reaches a position jumps to. A walk runs when a table is nearly
  // full, so it may pass most positions: up to a bound they are held in one array of the
  // domain's size, whose pages are only made as walks reach them; past it, in a hash table.
  class jumps {
   public:
    explicit jumps(std::int64_t size);
    // The position a search reaching at jumps to; none when no search passed at.
    std::optional<std::int64_t> find(std::int64_t at) const;
    void set(std::int64_t at, std::int64_t to);

   private:
    struct freed {
      void operator()(std::uint32_t* p) const { std::free(p); }
    };
    // Where the jump from at is held in the table, or the free slot for it.
    shared::OpenTable::Spot spotOf(std::int64_t at, std::uint64_t hash) const;

    struct jump {
      std::int64_t at;
      std::int64_t to;
    };
    std::int64_t size_;
    std::unique_ptr<std::uint32_t, freed> dense_;  // to + 1 by position, 0 for none
    // Beyond what one array holds: the jumps made so far, found through the table by at.
    std::vector<jump> sparse_;
    shared::OpenTable found_;
  };

  std::int64_t size_;
  std::optional<jumps> jump_;  // made by the first search
  std::vector<std::int64_t> passed_;  // kept between searches only for its room
};

template <typename Free>
std::optional<std::int64_t> Walker::next(std::int64_t start, Free&& free) {
  passed_.clear();
  if (!jump_) jump_.emplace(size_);
  std::int64_t travelled = 0;
  std::int64_t at = start;
  while (travelled < size_) {
    if (const std::optional<std::int64_t> to = jump_->find(at)) {
      passed_.push_back(at);
      std::int64_t ahead = *to - at;
      if (ahead < 0) ahead += size_;
      travelled += ahead;
      at = *to;
      continue;
    }
    if (free(at)) {
      for (const std::int64_t p : passed_) jump_->set(p, at);
      return at;
    }
    passed_.push_back(at);
    at = at + 1 == size_ ? 0 : at + 1;
    ++travelled;
  }
  return std::nullopt;
}

}  // namespace rvane::generate
