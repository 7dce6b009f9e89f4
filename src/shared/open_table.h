#pragma once
// The one open-addressed table of the process (the texts a table's rows have taken, the postal
// register's names and regions, the repeats of a list): 64-bit words found from a hash by
// linear probing, 0 marking a free slot. What a word stands for is its owner's: a number, or a
// place in the owner's storage with a piece of the key's hash beside it (Tagged). The table
// finds, puts and removes words, and asks the owner for the hash of a word only to move it.
// No table is read in the order of its slots, so nothing but the speed depends on where a
// word lands.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "shared/huge_pages.h"

namespace rvane::shared {

class OpenTable {
 public:
  // Where a word is held, or the free slot where it would go.
  struct Spot {
    std::size_t at = 0;
    bool held = false;
  };

  // The slots of a table that holds keys words within its limit: at most three quarters full,
  // where a search rarely passes the cache line it starts in (eight slots a line) and the
  // texts of a keyed table of ten million rows cost under eleven bytes each in slots. Sixteen
  // at least.
  static std::size_t SlotsFor(std::size_t keys) { return std::max<std::size_t>(16, keys + (keys + 2) / 3); }

  OpenTable() = default;
  // Room for keys words from the start.
  explicit OpenTable(std::size_t keys) : slots_(SlotsFor(keys), 0) {}

  std::size_t Size() const { return used_; }
  std::size_t Slots() const { return slots_.size(); }
  std::uint64_t At(std::size_t at) const { return slots_[at]; }

  // The word same(word) accepts among those the hash may have placed, or the free slot where
  // a word of that hash would go. An empty table holds nothing and has no free slot.
  template <typename Same>
  Spot Find(std::uint64_t hash, const Same& same) const {
    if (slots_.empty()) return {};
    std::size_t at = home(hash);
    for (std::uint64_t word; (word = slots_[at]) != 0;) {
      if (same(word)) return {at, true};
      if (++at == slots_.size()) at = 0;
    }
    return {at, false};
  }

  // Puts a nonzero word the table lacks, of the hash given: at free, the spot Find gave for
  // that hash with nothing put or removed since, unless the table has to grow first (it then
  // doubles). hashOf(word) gives the hash of any held word, for moving it. The slot it took.
  template <typename HashOf>
  std::size_t Put(Spot free, std::uint64_t hash, std::uint64_t word, const HashOf& hashOf) {
    if (4 * (used_ + 1) > 3 * slots_.size()) {
      rehash(std::max(SlotsFor(used_ + 1), 2 * slots_.size()), hashOf);
      free = Find(hash, [](std::uint64_t) { return false; });
    }
    slots_[free.at] = word;
    ++used_;
    return free.at;
  }
  // Put where Find has not been asked.
  template <typename HashOf>
  std::size_t Put(std::uint64_t hash, std::uint64_t word, const HashOf& hashOf) {
    return Put(Find(hash, [](std::uint64_t) { return false; }), hash, word, hashOf);
  }

  // Room for keys words in all, so that no Put moves a word until there are more.
  template <typename HashOf>
  void Reserve(std::size_t keys, const HashOf& hashOf) {
    if (const std::size_t slots = SlotsFor(keys); slots > slots_.size()) rehash(slots, hashOf);
  }

  // Puts a nonzero word of the same hash in place of the word held at at (a held word's slot),
  // where a search for that hash still finds it.
  void Replace(std::size_t at, std::uint64_t word) { slots_[at] = word; }

  // Empties the slot at (a held word's) and moves later words of the same run back into it
  // where their first slot allows, so that no search stops short at the gap: there are no
  // marks of removed words.
  template <typename HashOf>
  void Remove(std::size_t at, const HashOf& hashOf) {
    std::size_t gap = at;
    std::size_t next = at;
    for (;;) {
      if (++next == slots_.size()) next = 0;
      if (slots_[next] == 0) break;
      const std::size_t want = home(hashOf(slots_[next]));
      // The word at next stays unless its first slot lies after the gap, up to next itself,
      // going round the end.
      const bool stays = gap <= next ? (gap < want && want <= next) : (gap < want || want <= next);
      if (stays) continue;
      slots_[gap] = slots_[next];
      gap = next;
    }
    slots_[gap] = 0;
    --used_;
  }

  // Asks the processor to fetch the first slot of a hash; nothing changes.
  void Prefetch(std::uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[home(hash)]);
  }

 private:
  // The first slot of a hash: the high half of the 128-bit product of the hash and the number
  // of slots, which takes any number of slots and reads the hash's high bits.
  std::size_t home(std::uint64_t hash) const {
    __extension__ using wide = unsigned __int128;
    return static_cast<std::size_t>((static_cast<wide>(hash) * slots_.size()) >> 64);
  }

  template <typename HashOf>
  void rehash(std::size_t size, const HashOf& hashOf) {
    // Words land anywhere in a table of tens of megabytes: with 4 KiB pages nearly every
    // search would miss the translation cache as well as the data cache.
    std::vector<std::uint64_t> old;
    old.reserve(size);
    AdviseHugePages(old.data(), size * sizeof(std::uint64_t));
    old.resize(size, 0);
    old.swap(slots_);
    for (const std::uint64_t word : old) {
      if (word == 0) continue;
      std::size_t at = home(hashOf(word));
      while (slots_[at] != 0) {
        if (++at == slots_.size()) at = 0;
      }
      slots_[at] = word;
    }
  }

  std::vector<std::uint64_t> slots_;
  std::size_t used_ = 0;
};

// The hashes of keys 0 to count - 1 of a run looked up in a table one after another, each key's
// first slot asked for a few keys before its turn: keys that land anywhere in a table of
// megabytes then overlap the misses of the cache rather than wait on each in turn. hashAt(i)
// gives the hash of key i; Next gives them in order.
template <typename HashAt>
class HashesAhead {
 public:
  HashesAhead(const OpenTable& table, std::size_t count, HashAt hashAt)
      : table_(table), count_(count), hashAt_(std::move(hashAt)) {
    for (std::size_t i = 0; i < std::min(kAhead, count_); ++i) fetch(i);
  }

  // The hash of the next key, the first at first.
  std::uint64_t Next() {
    const std::uint64_t hash = ahead_[next_ % kAhead];
    if (next_ + kAhead < count_) fetch(next_ + kAhead);
    ++next_;
    return hash;
  }

 private:
  static constexpr std::size_t kAhead = 8;

  void fetch(std::size_t i) {
    ahead_[i % kAhead] = hashAt_(i);
    table_.Prefetch(ahead_[i % kAhead]);
  }

  const OpenTable& table_;
  std::size_t count_;
  HashAt hashAt_;
  std::uint64_t ahead_[kAhead] = {};
  std::size_t next_ = 0;
};

// A word of an OpenTable naming a value below kTaggedValues (a place in the owner's storage):
// one more than the value in the low 40 bits, and the low 24 bits of its key's hash above, so
// that most keys that merely meet in a run of slots are told apart without reading the
// storage; those bits are not the ones that chose the first slot.
inline constexpr std::uint64_t kTaggedValueBits = 40;
inline constexpr std::uint64_t kTaggedValueMask = (std::uint64_t{1} << kTaggedValueBits) - 1;
inline constexpr std::uint64_t kTaggedValues = kTaggedValueMask;

inline std::uint64_t Tagged(std::uint64_t hash, std::uint64_t value) {
  return hash << kTaggedValueBits | (value + 1);
}
inline bool SameTag(std::uint64_t word, std::uint64_t hash) {
  return (word ^ hash << kTaggedValueBits) >> kTaggedValueBits == 0;
}
inline std::uint64_t TaggedValue(std::uint64_t word) { return (word & kTaggedValueMask) - 1; }

}  // namespace rvane::shared
