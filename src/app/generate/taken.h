#pragma once
// The texts a table's rows have taken: the values of a unique field, or the keys of a primary
// key. Asked and added to once or more for every row of a keyed table, so held in one flat
// table: a text that spells a whole number in its one plain way is held as that number, any
// other text once in one buffer, found through a hash of it.
//
// Membership is exact: a hash only decides where a text is looked for, never whether it is
// taken, so nothing written depends on it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/open_table.h"

namespace rvane::generate {

class takenSet {
 public:
  // Expected is the number of texts the set is likely to end with (a table's rows); room for
  // that many is made at once, up to a bound, so that a table of known size is not copied as
  // it grows.
  explicit takenSet(std::int64_t expected = 0);

  // Numbers from first to first + count - 1 are likely texts of this set (the bounds of an
  // integer field): when they are few enough beside the expected count, each is held as one
  // bit, which is smaller and found without a hash. Any other text is held as before. Called
  // before the first insert.
  void expectNumbers(std::int64_t first, std::uint64_t count);

  bool contains(std::string_view text) const;
  // Adds the text; false when it was held already.
  bool insert(std::string_view text);
  // Asks the processor to fetch the slot where the text would be looked for, so that a look-up
  // made after other work finds it at hand; nothing else changes.
  void prefetch(std::string_view text) const;
  // Removes the text if it is held. Removing the text added last gives back its room.
  void erase(std::string_view text);

  std::size_t size() const { return count_; }

 private:
  // Numbers are held in one table, n as n + 1 in unsigned arithmetic: -1 is the one number that
  // would read as a free slot, and is held apart as a flag. Any other text is held once in
  // buffer_ and named in the other table by a tagged word of its place there.
  using spot = shared::OpenTable::Spot;

  spot findNumber(std::uint64_t word) const;
  spot findText(std::uint64_t hash, std::string_view text) const;
  std::uint64_t hashOfText(std::uint64_t word) const;
  // Room for the expected count in the first table of the set to be used.
  void reserveFirst(shared::OpenTable& t, bool numbers);
  std::string_view textAt(std::uint64_t word) const;

  // The bit of a number among the expected ones, or none.
  bool expected(std::int64_t n, std::size_t& bit) const {
    const std::uint64_t offset = static_cast<std::uint64_t>(n) - static_cast<std::uint64_t>(bitsFirst_);
    bit = static_cast<std::size_t>(offset);
    return offset < bitsCount_;
  }

  std::int64_t bitsFirst_ = 0;
  std::uint64_t bitsCount_ = 0;
  std::vector<std::uint64_t> bits_;
  shared::OpenTable numbers_;
  shared::OpenTable texts_;
  bool minusOne_ = false;  // -1 is held
  std::string buffer_;      // each held text: its length as a base-128 number, then its bytes
  std::size_t count_ = 0;
  std::size_t expected_ = 0;
};

}  // namespace rvane::generate
