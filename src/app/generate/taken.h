#pragma once
// The texts a table's rows have taken: the values of a unique field, or the keys of a primary
// key. Asked and added to once or more for every row of a keyed table, so held in flat
// tables: a text that spells a whole number in its one plain way is held as that number; any
// other text either by a reference its owner gives (the row and attempt that drew it), from
// which the owner's recaller draws the same text again, or else once in one buffer; either is
// found through a hash of it. A text held by reference costs its slot alone, under eleven
// bytes, where one in the buffer costs its length and more. Drawing again costs a value or
// three, so a text held by reference that an insert repeats is kept whole from then on, while
// the whole texts so kept stay within a few bytes a row: the values a generator repeats are
// few and repeated again.
//
// Membership is exact: a hash only decides where a text is looked for, never whether it is
// taken, so nothing written depends on it. A text held by reference whose slot keeps the same
// bits of the hash as a text looked for is drawn again (or read where it is kept) and compared
// whole; nothing else draws a text again, since its slot keeps all a move of it needs. The recaller must give exactly the
// text added under a reference, and stay callable as long as the set.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/open_table.h"

namespace rvane::generate {

class TakenSet {
 public:
  // The text added under a reference, drawn again.
  using recaller = std::function<std::string(std::uint64_t ref)>;
  // A reference no set holds a text by.
  static constexpr std::uint64_t kNoRef = ~std::uint64_t{0};

  // Expected is the number of texts the set is likely to end with (a table's rows); room for
  // that many is made at once, up to a bound, so that a table of known size is not copied as
  // it grows. The references insert is given are below refs (none without a recaller): the
  // fewer they are, the more of a text's hash its slot keeps beside one.
  explicit TakenSet(std::int64_t expected = 0, recaller recall = {}, std::uint64_t refs = 0);

  // Numbers from first to first + count - 1 are likely texts of this set (the bounds of an
  // integer field): when they are few enough beside the expected count, each is held as one
  // bit, which is smaller and found without a hash. Any other text is held as before. Called
  // before the first insert.
  void expectNumbers(std::int64_t first, std::uint64_t count);

  bool contains(std::string_view text) const;
  // Adds the text; false when it was held already. Given a reference, a text that is not a
  // plain number is held by it where the set can hold it so, else in the buffer.
  bool insert(std::string_view text);
  bool insert(std::string_view text, std::uint64_t ref);
  // Asks the processor to fetch the slot where the text would be looked for, so that a look-up
  // made after other work finds it at hand; nothing else changes.
  void prefetch(std::string_view text) const;
  // Removes the text if it is held. Removing the text added last gives back its room.
  void erase(std::string_view text);

  std::size_t size() const { return count_; }

 private:
  // Numbers are held in one table, n as n + 1 in unsigned arithmetic: -1 is the one number that
  // would read as a free slot, and is held apart as a flag. A text held by reference is a word
  // of refs_: the high bits of its hash above, in the low bits refMask_ covers, (ref + 1) << 1,
  // or once kept whole its place in kept_ << 1 | 1; those high bits alone stand as its hash in
  // that table, so that they tell where it goes. Any other text is held once in buffer_ and
  // named in texts_ by a tagged word of its place there.
  using spot = shared::OpenTable::Spot;

  spot findNumber(std::uint64_t word) const;
  spot findText(std::uint64_t hash, std::string_view text) const;
  spot findRef(std::uint64_t hash, std::string_view text) const;
  // The text of a word of refs_: a view into kept_, or into recalled_ until the next call.
  std::string_view refText(std::uint64_t word) const;
  // Keeps whole the text of the word of refs_ at at, which the text is, while kept_ has room.
  void keep(std::size_t at, std::string_view text);
  std::uint64_t refHash(std::uint64_t hash) const { return hash & ~refMask_; }
  std::uint64_t hashOfText(std::uint64_t word) const;
  // Room for the expected count in the first table of the set to be used.
  void reserveFirst(shared::OpenTable& t, bool numbers);
  // Whether no table of the set has been used yet: the first to be gets that room.
  bool unused() const;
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
  shared::OpenTable refs_;
  recaller recall_;
  std::uint64_t refsBelow_ = 0;   // the references held: those below it
  std::uint64_t refMask_ = 0;     // the low bits of a word of refs_ that name its text
  std::string kept_;              // the texts of refs_ kept whole, each as buffer_ holds one
  std::size_t keptBelow_ = 0;     // the bytes kept_ may hold
  mutable std::string recalled_;  // the text of the reference last drawn again
  bool minusOne_ = false;  // -1 is held
  std::string buffer_;      // each held text: its length as a base-128 number, then its bytes
  std::size_t count_ = 0;
  std::size_t expected_ = 0;
};

}  // namespace rvane::generate
