#include "domain/seed/draws.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstring>
#include <memory>

#include "fault/bug.h"
#include "shared/hash.h"
#include "shared/utf8.h"

namespace rvane::seed {
namespace {

// The message of a draw is built in this many bytes of the caller's stack; the seed's limit of
// 128 characters keeps the common coordinate well inside.
constexpr std::size_t kMessageRoom = 256;
// Four length prefixes, the row and the round.
constexpr std::size_t kFraming = 4 * 8 + 8 + 4;

std::uint8_t* put64(std::uint8_t* at, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  std::memcpy(at, &v, 8);
  return at + 8;
}

void put32(std::uint8_t* at, std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  std::memcpy(at, &v, 4);
}

// Copies a text of the lengths coordinates have, a few to a few dozen bytes, with fixed-size
// moves of its first and last bytes (overlapping when the length is between two sizes), so that
// building a message makes no call for each of its five texts; only a long text goes to
// memcpy. Every byte read lies within the text.
inline void copyText(std::uint8_t* at, const char* from, std::size_t n) {
  if (n >= 8) {
    if (n > 32) {
      std::memcpy(at, from, n);
      return;
    }
    std::uint64_t a;
    std::uint64_t b;
    if (n > 16) {
      std::uint64_t c;
      std::uint64_t d;
      std::memcpy(&a, from, 8);
      std::memcpy(&b, from + 8, 8);
      std::memcpy(&c, from + n - 16, 8);
      std::memcpy(&d, from + n - 8, 8);
      std::memcpy(at, &a, 8);
      std::memcpy(at + 8, &b, 8);
      std::memcpy(at + n - 16, &c, 8);
      std::memcpy(at + n - 8, &d, 8);
      return;
    }
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(at, &a, 8);
    std::memcpy(at + n - 8, &b, 8);
    return;
  }
  if (n >= 4) {
    std::uint32_t a;
    std::uint32_t b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(at, &a, 4);
    std::memcpy(at + n - 4, &b, 4);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) at[i] = static_cast<std::uint8_t>(from[i]);
}

// The text's length in bytes, then its bytes: moving bytes from one text to the next changes
// the lengths, so every coordinate makes a message of its own.
std::uint8_t* appendFramed(std::uint8_t* at, std::string_view text) {
  at = put64(at, text.size());
  copyText(at, text.data(), text.size());
  return at + text.size();
}

// A message's bytes before its round: the seed, the entity, the row (two's complement), the
// field, and the purpose followed by suffix as one framed text.
std::uint8_t* writeTexts(std::uint8_t* at, std::string_view seed, const Coordinate& c, std::uint64_t row,
                         std::string_view suffix) {
  at = appendFramed(at, seed);
  at = appendFramed(at, c.Entity);
  at = put64(at, row);
  at = appendFramed(at, c.Field);
  at = put64(at, c.Purpose.size() + suffix.size());
  copyText(at, c.Purpose.data(), c.Purpose.size());
  at += c.Purpose.size();
  copyText(at, suffix.data(), suffix.size());
  return at + suffix.size();
}

// SHA-256 works on blocks of 64 bytes; a message is padded with a 0x80 byte, zeros, and its
// length in bits as 8 bytes, to a whole number of blocks.
constexpr std::size_t kBlock = 64;
constexpr std::size_t paddedSize(std::size_t size) {
  return (size + 1 + 8 + kBlock - 1) / kBlock * kBlock;
}

// Drawing ahead. A run draws the same coordinate row after row (every field of every row, every
// block of a share), and the SHA instructions hash two messages in little more time than one,
// and four in less than two pairs; AVX-512's lanes hash sixteen rows of one message in less
// time than four fours. So where either is at hand, a draw's first round hashes its own message
// together with those of the next rows and keeps their digests; the next rows' draws find them
// and hash nothing. A coordinate seen once or at scattered rows has one row hashed ahead, as
// cheap as hashing alone; one that kept coming back row after row, and found what it kept used
// up, has three, or fifteen in the vector lanes. A kept digest is only ever given for a
// coordinate whose message is, byte for byte, the one it was computed from, so what is kept
// changes no value, only the time.
//
// Kept per thread, for every Draws of the thread (a run's draws go through copies of its seed
// source), in slots found by bytes of the field and purpose. This is the seed package's one
// cache, a static one: the draws of a row of the bench people table hash 17 messages alone
// without it and about 9 pairs with it, 1.35 times as many rows a second
// (bench/seed_bench.cpp, BM_IntNRowAfterRow, instructions against portable). Four rows at a
// time once a coordinate runs make that about 4 passes of four messages, and the whole
// generate benchmark about 3% faster than pairs; sixteen in the vector lanes about a tenth
// faster again.
constexpr std::size_t kAheadBlocks = kMostRowBlocks;  // a longer message is hashed alone
constexpr std::size_t kAheadSlots = 256;
constexpr std::size_t kScattered = 2;  // digests hashed at once for a coordinate seen anew
// The digests hashed at once for a coordinate that comes back row after row.
constexpr std::size_t running(Hashing hashing) { return hashing == Hashing::kVectors ? kMostRows : kMostLanes; }
// The most for a field's own kept entries: sixteen rows either way, with the SHA instructions
// in four passes of four, so that a draw finds its entry used up, and takes the longer way
// that hashes, once in sixteen rows rather than once in four. A field's entry runs up to it
// from four rows, twice as many each time it runs on having drawn every row it kept, so that
// a draw made only at some rows hashes no more rows it will not draw than with four.
constexpr std::size_t kRunningKept = kMostRows;
__extension__ using wide = unsigned __int128;

thread_local Hashed hashedHere;

void tally(std::size_t blocks, std::size_t messages) {
  if (blocks <= kMostRowBlocks) {
    ++hashedHere.Calls[blocks][messages];
  } else {
    ++hashedHere.Long;
    hashedHere.LongBlocks += blocks;
  }
}

// v mod n without dividing: m is 2^128 / n rounded up, worked out once for n, and for every
// 64-bit v and every n above 1 the top 64 bits of the 192-bit product of n and the low 128 bits
// of m * v are exactly v mod n (128 bits of m are enough for 64-bit dividends and divisors).
std::uint64_t remainderBy(std::uint64_t v, wide m, std::uint64_t n) {
  const wide low = m * v;
  const wide bottom = static_cast<wide>(static_cast<std::uint64_t>(low)) * n >> 64;
  const wide top = static_cast<wide>(static_cast<std::uint64_t>(low >> 64)) * n;
  return static_cast<std::uint64_t>((bottom + top) >> 64);
}

struct aheadSlot {
  // The lengths of the seed, entity, field and purpose (suffix included), each below 2^15 in a
  // message that is drawn ahead, and the top bit set; 0 for a slot never filled.
  std::uint64_t lengths;
  std::uint64_t row;   // of the first digest
  std::uint64_t kept;  // the digests held, of the rows from row on
  // The last bound a kept digest was reduced by, above 1 (0 for none yet), and its m for
  // remainderBy: a coordinate drawn row after row has the same bound every row, so the
  // division that makes m is paid once, not a 64-bit division a row.
  std::uint64_t bound;
  wide magic;
  Words words[kMostRows];
  // The message the digests were hashed from, whose texts the next draws compare with their own
  // (its row is not compared).
  std::uint8_t message[kAheadBlocks * kBlock];
};
thread_local aheadSlot drawnAhead[kAheadSlots];

std::uint64_t load64(const void* at) {
  std::uint64_t v;
  std::memcpy(&v, at, 8);
  return v;
}

std::uint32_t load32(const void* at) {
  std::uint32_t v;
  std::memcpy(&v, at, 4);
  return v;
}

// Whether the text is the n bytes at b, read in fixed-size pieces that overlap rather than byte
// by byte, and never past the text's end.
bool sameText(const char* a, const std::uint8_t* b, std::size_t n) {
  if (n >= 8) {
    std::uint64_t differ = load64(a + n - 8) ^ load64(b + n - 8);
    for (std::size_t i = 0; i + 8 < n; i += 8) differ |= load64(a + i) ^ load64(b + i);
    return differ == 0;
  }
  if (n >= 4) return ((load32(a) ^ load32(b)) | (load32(a + n - 4) ^ load32(b + n - 4))) == 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (static_cast<std::uint8_t>(a[i]) != b[i]) return false;
  }
  return true;
}

// Up to eight bytes of a text for finding its slot: its first, or its last when tail.
std::uint64_t someBytes(std::string_view text, bool tail) {
  const std::size_t n = text.size();
  if (n >= 8) return load64(text.data() + (tail ? n - 8 : 0));
  if (n >= 4) return load32(text.data()) | std::uint64_t{load32(text.data() + n - 4)} << 32;
  if (n == 0) return 0;
  return static_cast<std::uint8_t>(text[0]) | std::uint64_t{static_cast<std::uint8_t>(text[n - 1])} << 8;
}

// The message of one seed and coordinate, padded in place, built only when it is hashed: a draw
// whose digest was kept hashes nothing and so builds nothing. The rounds of a rejection only
// rewrite the counter at its end. A suffix extends the purpose: the message is the one of the
// coordinate whose purpose is the two joined, built without joining them first. The pinned
// digests of the tests guard every way it is hashed.
class Message {
 public:
  Message(std::string_view seed, const Coordinate& c, std::string_view suffix, Hashing hashing)
      : seed_(seed),
        c_(c),
        suffix_(suffix),
        size_(kFraming + seed.size() + c.Entity.size() + c.Field.size() + c.Purpose.size() +
              suffix.size()),
        padded_(paddedSize(size_)),
        rowAt_(8 + seed.size() + 8 + c.Entity.size()),
        hashing_(hashing) {}
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;

  // v mod n, n above 1, for the value of the last digest derive gave: by the kept bound's m
  // when that digest was one kept from an earlier row.
  std::uint64_t remainder(std::uint64_t v, std::uint64_t n) {
    if (kept_ == nullptr) return v % n;
    if (kept_->bound != n) {
      kept_->bound = n;
      kept_->magic = ~wide{0} / n + 1;
    }
    return remainderBy(v, kept_->magic, n);
  }

  Words derive(std::uint32_t round) {
    if (round == 0 && hashing_ != Hashing::kPortable && padded_ <= kAheadBlocks * kBlock) return ahead();
    build();
    put32(data_ + size_ - 4, round);
    tally(padded_ / kBlock, 1);
    return Hash(hashing_, data_, padded_ / kBlock);
  }

 private:
  void build() {
    if (data_ != nullptr) return;
    if (size_ > kMessageRoom) spill_ = std::make_unique_for_overwrite<std::uint8_t[]>(padded_ + kBlock);
    data_ = spill_ ? spill_.get() : room_;
    std::uint8_t* at = writeTexts(data_, seed_, c_, static_cast<std::uint64_t>(c_.Row), suffix_);
    at += 4;  // the round, written by derive
    *at++ = 0x80;
    // The zeros run from here to the length, fewer than a block of them: a whole block is
    // cleared with fixed-size stores, and the length written over its end.
    std::memset(at, 0, kBlock);
    put64(data_ + padded_ - 8, std::uint64_t{size_} * 8);
  }

  // The first round's digest, kept from a row before or hashed with the next rows'. The kept
  // message is compared with the coordinate's own texts, not with a message built for the
  // purpose: reading back bytes just written in pieces of other sizes waits for the writes.
  Words ahead() {
    const std::uint64_t lengths = std::uint64_t{seed_.size()} | std::uint64_t{c_.Entity.size()} << 16 |
                                  std::uint64_t{c_.Field.size()} << 32 |
                                  std::uint64_t{c_.Purpose.size() + suffix_.size()} << 48 | std::uint64_t{1} << 63;
    const std::string_view last = suffix_.empty() ? c_.Purpose : suffix_;
    const std::uint64_t key = shared::Mix(someBytes(c_.Field, false) ^ someBytes(last, true) << 1 ^ lengths);
    aheadSlot& slot = drawnAhead[key >> 56 & (kAheadSlots - 1)];
    const auto row = static_cast<std::uint64_t>(c_.Row);
    const std::uint64_t step = row - slot.row;
    bool runs = false;
    if (slot.lengths == lengths && step <= slot.kept) {
      const std::size_t field = rowAt_ + 16;
      const std::size_t purpose = field + c_.Field.size() + 8;
      if (sameText(seed_.data(), slot.message + 8, seed_.size()) &&
          sameText(c_.Entity.data(), slot.message + 16 + seed_.size(), c_.Entity.size()) &&
          sameText(c_.Field.data(), slot.message + field, c_.Field.size()) &&
          sameText(c_.Purpose.data(), slot.message + purpose, c_.Purpose.size()) &&
          sameText(suffix_.data(), slot.message + purpose + c_.Purpose.size(), suffix_.size())) {
        if (step < slot.kept) {
          kept_ = &slot;
          return slot.words[step];
        }
        runs = true;  // the row right after the last one kept
      }
    }
    build();
    put32(data_ + size_ - 4, 0);
    const std::size_t lanes = runs ? running(hashing_) : kScattered;
    std::memcpy(slot.message, data_, padded_);
    tally(padded_ / kBlock, lanes);
    HashRows(hashing_, data_, padded_ / kBlock, rowAt_, row, lanes, slot.words);
    slot.lengths = lengths;
    slot.row = row;
    slot.kept = lanes;
    return slot.words[0];
  }

  std::string_view seed_;
  const Coordinate& c_;
  std::string_view suffix_;
  std::size_t size_;    // the message
  std::size_t padded_;  // the message with its padding
  std::size_t rowAt_;   // where the row lies in it
  Hashing hashing_;
  aheadSlot* kept_ = nullptr;  // the slot whose kept digest derive gave last, if it gave one
  std::unique_ptr<std::uint8_t[]> spill_;  // only for a message longer than kMessageRoom
  std::uint8_t* data_ = nullptr;           // once built
  // The message within kMessageRoom, its padding and the block of zeros cleared past it; left
  // unset, since every byte hashed is written first.
  std::uint8_t room_[kMessageRoom + 2 * kBlock];
};

[[noreturn]] void badBound(std::int64_t bound) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, bound).ptr;
  throw fault::Bug("seed: IntN needs a bound above zero, got " + std::string(digits, end));
}

// Every byte of a text of at most 16 bytes in two words, so that two texts of the same length
// are the same exactly when their words are; only the two words' start of a longer one.
inline void wordsOf(std::string_view text, std::uint64_t* two) {
  const std::size_t n = text.size();
  const char* p = text.data();
  if (n >= 8) {
    two[0] = load64(p);
    two[1] = load64(p + n - 8);
  } else if (n >= 4) {
    two[0] = load32(p) | std::uint64_t{load32(p + n - 4)} << 32;
    two[1] = 0;
  } else {
    two[0] = n == 0 ? 0
                    : static_cast<std::uint8_t>(p[0]) | std::uint64_t{static_cast<std::uint8_t>(p[n / 2])} << 8 |
                          std::uint64_t{static_cast<std::uint8_t>(p[n - 1])} << 16;
    two[1] = 0;
  }
}

std::atomic<std::uint64_t> seedSources{0};

}  // namespace

// The messages of one purpose and suffix of a field, written out once for each lane the SHA
// instructions take at once, so that hashing the next rows only writes each lane's eight row
// bytes.
struct Kept::messages {
  std::size_t purposeAt = 0;  // where the purpose's text lies in the message
  std::size_t rowAt = 0;
  std::size_t blocks = 0;
  alignas(64) std::uint8_t lanes[kMostLanes][kAheadBlocks * kBlock];
};

Kept::Kept() = default;
Kept::~Kept() = default;

Draws::Draws(std::string seed, Hashing hashing)
    : seed_(std::move(seed)), hashing_(hashing), drawsId_(seedSources.fetch_add(1, std::memory_order_relaxed) + 1) {}

namespace {

// The key of a purpose and suffix of at most 16 bytes each.
__attribute__((always_inline)) inline void keyOf(std::string_view purpose, std::string_view suffix,
                                                std::uint64_t& lengths, std::uint64_t* purposeWords,
                                                std::uint64_t* suffixWords) {
  lengths = std::uint64_t{purpose.size()} | std::uint64_t{suffix.size()} << 32;
  wordsOf(purpose, purposeWords);
  wordsOf(suffix, suffixWords);
}

}  // namespace

__attribute__((always_inline)) inline const Words* Draws::keptHere(const Coordinate& c, std::string_view suffix,
                                                              std::size_t& at) const {
  const Kept& k = *c.Ahead;
  if (((k.drawsId_ ^ drawsId_) | (reinterpret_cast<std::uintptr_t>(k.entity_) ^
                                  reinterpret_cast<std::uintptr_t>(c.Entity.data())) |
       (k.entitySize_ ^ c.Entity.size()) |
       (reinterpret_cast<std::uintptr_t>(k.field_) ^ reinterpret_cast<std::uintptr_t>(c.Field.data())) |
       (k.fieldSize_ ^ c.Field.size())) != 0 ||
      c.Purpose.size() > 16 || suffix.size() > 16) {
    return nullptr;
  }
  Kept::key asked;
  keyOf(c.Purpose, suffix, asked.lengths, asked.purpose, asked.suffix);
  const auto holds = [&](const Kept::key& held) {
    return ((held.lengths ^ asked.lengths) | (held.purpose[0] ^ asked.purpose[0]) |
            (held.purpose[1] ^ asked.purpose[1]) | (held.suffix[0] ^ asked.suffix[0]) |
            (held.suffix[1] ^ asked.suffix[1])) == 0;
  };
  std::size_t i = k.next_;
  if (!holds(k.entries_[i].asked)) {
    // A draw made at some rows only leaves the one after it out of turn.
    for (i = 0; i < k.held_ && !holds(k.entries_[i].asked); ++i) {
    }
    if (i == k.held_) return nullptr;
  }
  const Kept::entry& e = k.entries_[i];
  const std::uint64_t step = static_cast<std::uint64_t>(c.Row) - e.row;
  if (step >= e.kept) return nullptr;
  at = i;
  return &k.words_[i][step];
}

__attribute__((always_inline)) inline void Draws::took(const Coordinate& c, std::size_t at, const Words* words) {
  Kept& k = *c.Ahead;
  k.next_ = at + 1 == k.held_ ? 0 : at + 1;
  ++k.entries_[at].taken;
  // The next row's digest, in the line after this one every other row: a row's other work
  // has most often pushed it out of the nearest cache by the time that row draws.
  __builtin_prefetch(reinterpret_cast<const char*>(words) + sizeof(Words));
}

__attribute__((always_inline)) inline const Words* Draws::kept(const Coordinate& c, std::string_view suffix,
                                                              std::size_t& at) const {
  if (const Words* words = keptHere(c, suffix, at)) {
    took(c, at, words);
    return words;
  }
  return keptAside(c, suffix, at);
}

__attribute__((noinline)) const Words* Draws::keptAside(const Coordinate& c, std::string_view suffix,
                                                        std::size_t& at) const {
  Kept& k = *c.Ahead;
  if (k.drawsId_ != drawsId_ || k.entity_ != c.Entity.data() || k.entitySize_ != c.Entity.size() ||
      k.field_ != c.Field.data() || k.fieldSize_ != c.Field.size()) {
    if (k.drawsId_ != 0) return nullptr;
    k.drawsId_ = drawsId_;
    k.entity_ = c.Entity.data();
    k.entitySize_ = c.Entity.size();
    k.field_ = c.Field.data();
    k.fieldSize_ = c.Field.size();
  }
  Kept::key asked;
  keyOf(c.Purpose, suffix, asked.lengths, asked.purpose, asked.suffix);
  // Texts longer than 16 bytes are told apart by their bytes in the entry's message too.
  const bool longTexts = c.Purpose.size() > 16 || suffix.size() > 16;
  std::size_t i = 0;
  for (; i < k.held_; ++i) {
    const Kept::key& held = k.entries_[i].asked;
    if (((held.lengths ^ asked.lengths) | (held.purpose[0] ^ asked.purpose[0]) | (held.purpose[1] ^ asked.purpose[1]) |
         (held.suffix[0] ^ asked.suffix[0]) | (held.suffix[1] ^ asked.suffix[1])) != 0) {
      continue;
    }
    if (!longTexts) break;
    const Kept::messages& m = *k.messages_[i];
    if (sameText(c.Purpose.data(), m.lanes[0] + m.purposeAt, c.Purpose.size()) &&
        sameText(suffix.data(), m.lanes[0] + m.purposeAt + c.Purpose.size(), suffix.size())) {
      break;
    }
  }
  if (i == k.held_) return hashKept(c, suffix, asked, Kept::kEntries, at);
  const Kept::entry& e = k.entries_[i];
  const std::uint64_t step = static_cast<std::uint64_t>(c.Row) - e.row;
  if (step < e.kept) {
    at = i;
    took(c, i, &k.words_[i][step]);
    return &k.words_[i][step];
  }
  return hashKept(c, suffix, asked, i, at);
}

__attribute__((noinline)) const Words* Draws::hashKept(const Coordinate& c, std::string_view suffix,
                                                       const Kept::key& asked, std::size_t held,
                                                       std::size_t& at) const {
  Kept& k = *c.Ahead;
  const auto row = static_cast<std::uint64_t>(c.Row);
  std::size_t runs = 0;  // the rows hashed when the coordinate runs on from what was kept
  if (held == Kept::kEntries) {
    const std::size_t size =
        kFraming + seed_.size() + c.Entity.size() + c.Field.size() + c.Purpose.size() + suffix.size();
    if (k.held_ == Kept::kEntries || paddedSize(size) > kAheadBlocks * kBlock) return nullptr;
    held = k.held_++;
    k.messages_[held] = std::make_unique<Kept::messages>();
    k.entries_[held].asked = asked;
    Kept::messages& m = *k.messages_[held];
    m.blocks = paddedSize(size) / kBlock;
    m.rowAt = 8 + seed_.size() + 8 + c.Entity.size();
    m.purposeAt = m.rowAt + 16 + c.Field.size() + 8;
    std::uint8_t* to = writeTexts(m.lanes[0], seed_, c, row, suffix);
    put32(to, 0);  // round 0
    to += 4;
    *to++ = 0x80;
    std::memset(to, 0, static_cast<std::size_t>(m.lanes[0] + m.blocks * kBlock - to));
    put64(m.lanes[0] + m.blocks * kBlock - 8, std::uint64_t{size} * 8);
    for (std::size_t l = 1; l < kMostLanes; ++l) std::memcpy(m.lanes[l], m.lanes[0], m.blocks * kBlock);
  } else {
    const Kept::entry& e = k.entries_[held];
    // The row right after the last one kept: twice as many rows as before, up to sixteen,
    // when every row kept was drawn, and four when some were not.
    if (row - e.row == e.kept) {
      runs = e.taken >= e.kept ? std::clamp<std::size_t>(2 * e.kept, kMostLanes, kRunningKept) : kMostLanes;
    }
  }
  Kept::messages& m = *k.messages_[held];
  Words* words = k.words_[held];
  const std::size_t count = runs != 0 ? runs : kScattered;
  if (hashing_ == Hashing::kVectors && count > kMostLanes) {
    tally(m.blocks, count);
    HashRows(hashing_, m.lanes[0], m.blocks, m.rowAt, row, count, words);
  } else {
    for (std::size_t done = 0; done < count; done += kMostLanes) {
      const std::size_t lanes = std::min(kMostLanes, count - done);
      const std::uint8_t* messages[kMostLanes];
      for (std::size_t l = 0; l < lanes; ++l) {
        put64(m.lanes[l] + m.rowAt, row + done + l);
        messages[l] = m.lanes[l];
      }
      tally(m.blocks, lanes);
      HashLanes(hashing_, messages, lanes, m.blocks, words + done);
    }
  }
  Kept::entry& e = k.entries_[held];
  e.row = row;
  e.kept = static_cast<std::uint32_t>(count);
  e.taken = 1;
  k.next_ = held + 1 == k.held_ ? 0 : held + 1;
  at = held;
  return &words[0];
}

Hashed HashedSoFar() { return hashedHere; }

bool TooLong(std::string_view seed) {
  return seed.size() > kLongest && shared::CountRunes(seed) > kLongest;
}

std::int64_t Draws::IntN(const Coordinate& c, std::string_view suffix, std::int64_t bound) const {
  // Every digest gives 0 for a bound of 1, so there is nothing to hash.
  if (bound == 1) return 0;
  // A field drawn row after row with a bound it was drawn with before, from a digest its Kept
  // holds, asks nothing more: the rest is intNAside's.
  std::size_t i = 0;
  if (c.Ahead != nullptr && bound > 1) {
    if (const Words* words = keptHere(c, suffix, i)) {
      const auto n = static_cast<std::uint64_t>(bound);
      const std::uint64_t v = std::uint64_t{(*words)[0]} << 32 | (*words)[1];
      const Kept::magic& m = c.Ahead->magic_[i];
      if (v >= n && m.of == n) {
        took(c, i, words);
        return static_cast<std::int64_t>(remainderBy(v, static_cast<wide>(m.high) << 64 | m.low, n));
      }
    }
  }
  return intNAside(c, suffix, bound);
}

__attribute__((noinline)) std::int64_t Draws::intNAside(const Coordinate& c, std::string_view suffix,
                                                        std::int64_t bound) const {
  if (bound <= 0) badBound(bound);
  if (bound == 1) return 0;
  const auto n = static_cast<std::uint64_t>(bound);
  if (c.Ahead == nullptr || hashing_ == Hashing::kPortable) return drawn(c, suffix, n, 0);
  std::size_t i = 0;
  const Words* words = kept(c, suffix, i);
  if (words == nullptr) return drawn(c, suffix, n, 0);
  // The rounds as drawn takes them, the first from the digest kept.
  const std::uint64_t v = std::uint64_t{(*words)[0]} << 32 | (*words)[1];
  if (v >= n) {
    Kept& k = *c.Ahead;
    Kept::magic& m = k.magic_[i];
    if (m.of != n) {
      // A bound other than the last one stays with a division until it comes twice in a row:
      // the bound of a day in its month, or of the names of the row's gender, changes from row
      // to row, and working out m costs several divisions.
      Kept::entry& e = k.entries_[i];
      if (e.bound != n) {
        e.bound = n;
        return static_cast<std::int64_t>(v % n);
      }
      const wide magic = ~wide{0} / n + 1;
      m = {static_cast<std::uint64_t>(magic), static_cast<std::uint64_t>(magic >> 64), n};
    }
    return static_cast<std::int64_t>(remainderBy(v, static_cast<wide>(m.high) << 64 | m.low, n));
  }
  if (v >= (0 - n) % n) return static_cast<std::int64_t>(v);
  return drawn(c, suffix, n, 1);
}

__attribute__((noinline)) std::int64_t Draws::drawn(const Coordinate& c, std::string_view suffix, std::uint64_t n,
                                                    std::uint32_t first) const {
  Message message(seed_, c, suffix, hashing_);
  for (std::uint32_t round = first;; ++round) {
    const Words words = message.derive(round);
    const std::uint64_t v = std::uint64_t{words[0]} << 32 | words[1];  // the digest's first 8 bytes
    // The values below 2^64 mod n are the surplus that would make some results likelier than
    // others, so they are drawn again. That threshold is below n, so a value of n or more is
    // taken without working it out: for a bound far below 2^64 the first round serves, at the
    // cost of one division.
    if (v >= n) return static_cast<std::int64_t>(message.remainder(v, n));
    if (v >= (0 - n) % n) return static_cast<std::int64_t>(v);  // below n, its own remainder
  }
}

Digest Draws::Bytes(const Coordinate& c, std::string_view suffix) const {
  std::size_t i = 0;
  const Words* held = c.Ahead != nullptr && hashing_ != Hashing::kPortable ? kept(c, suffix, i) : nullptr;
  const Words words = held != nullptr ? *held : Message(seed_, c, suffix, hashing_).derive(0);
  Digest digest;
  for (std::size_t w = 0; w < words.size(); ++w) put32(digest.data() + 4 * w, words[w]);
  return digest;
}

}  // namespace rvane::seed
