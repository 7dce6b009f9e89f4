#pragma once
// The one source of every random choice. A draw is SHA-256 of the run's seed text, a coordinate
// that names what the draw is for, and a round counter; nothing a draw gives depends on an
// earlier one, so the same seed and coordinate give the same value in any order of calls and
// on any thread. (A thread keeps digests it hashed ahead for the next rows, which only saves
// time: draws.cpp.)

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/seed/sha256.h"

namespace rvane::seed {

inline constexpr std::size_t kSize = 32;      // bytes of a digest
inline constexpr std::size_t kLongest = 128;  // characters of a seed

using Digest = std::array<std::uint8_t, kSize>;

// What a draw is keyed on. A coordinate is made for every drawn value, so its texts are views
// of names the caller already holds (or literals) and a draw copies and allocates none of them.
// The viewed texts must outlive the call the coordinate is passed to; a Share copies what it
// keeps. A component that needs several independent draws for one value extends Purpose with a
// suffix of its own beginning with a colon.
class Kept;  // below

struct Coordinate {
  std::string_view Entity;
  std::int64_t Row = 0;
  std::string_view Field;
  std::string_view Purpose;
  // Where the draws of this coordinate keep the digests they hashed ahead for the next rows: a
  // field's own, fixed when a run prepares the field; null for the thread's shared slots.
  Kept* Ahead = nullptr;
};

// The digests one field's draws hashed ahead for its next rows, and the messages they were
// hashed from, kept built so that the next rows' messages differ only in the eight row bytes.
// A draw whose coordinate carries one finds its digests among a few entries, one a purpose
// and suffix the field draws with, instead of working out a shared slot and comparing the
// seed, entity and field texts with the kept message's: the first draw binds it to its seed
// source, entity and field, and a draw with any other (or past the entries it holds) goes
// the shared way, so what it keeps is only ever given for the message it was hashed from.
// The entity and field are recognised by where their texts lie, so they must stay as they
// are while the Kept is drawn with them, as the names a run holds do. A field that keeps
// coming back row after row has sixteen rows hashed at once. What a draw reads lies together,
// the messages apart (draws.cpp). One thread's; a copy starts empty.
class Kept {
 public:
  Kept();
  ~Kept();
  Kept(const Kept&) : Kept() {}
  Kept& operator=(const Kept&) { return *this; }

 private:
  friend class Draws;
  struct messages;

  // The lengths of an entry not yet made, which no purpose and suffix have.
  static constexpr std::uint64_t kNoLengths = ~std::uint64_t{0};
  // What tells one entry's purpose and suffix from another's: their lengths and, for texts of
  // at most 16 bytes, all of their bytes in two words each (the entry's messages hold longer
  // ones).
  struct key {
    std::uint64_t lengths = kNoLengths;
    std::uint64_t purpose[2] = {0, 0};
    std::uint64_t suffix[2] = {0, 0};
  };
  // What a draw reads of an entry before it reads a digest, in one line of the cache: an
  // entry is drawn once a row, between the draws of every other field, so a line a draw
  // touches has often left the nearest cache by then, and each one more is waited for.
  struct alignas(64) entry {
    key asked;
    std::uint64_t row = 0;    // of the first digest
    std::uint32_t kept = 0;   // the digests held, of the rows from row on
    std::uint32_t taken = 0;  // the draws that took one of them
    // The last bound a kept digest was reduced by with a division, above 1 (0 for none yet).
    std::uint64_t bound = 0;
  };
  static_assert(sizeof(entry) == 64);

  // The most entries it holds: a field draws with a few purposes and suffixes row after row,
  // and a later attempt at a unique value with one more each, which the shared slots serve
  // once these are taken.
  static constexpr std::size_t kEntries = 8;

  std::uint64_t drawsId_ = 0;  // the seed source bound to, 0 before the first draw
  const char* entity_ = nullptr;
  std::size_t entitySize_ = 0;
  const char* field_ = nullptr;
  std::size_t fieldSize_ = 0;
  std::size_t held_ = 0;
  // The entry after the one drawn last (the first after the last held): a field draws its
  // purposes and suffixes in the same order row after row, so the entry a draw asks for is
  // most often this one, which is the only one a draw compares before it takes the longer way.
  std::size_t next_ = 0;
  entry entries_[kEntries];
  // By entry, the m that reduces a kept digest by a bound without a division, and that bound
  // (0 for none yet): a field draws the same bound row after row.
  struct magic {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::uint64_t of = 0;
  };
  magic magic_[kEntries];
  Words words_[kEntries][kMostRows];       // by entry, the digests from its row on
  // The messages the digests were hashed from, which a draw reads only when it hashes.
  std::unique_ptr<messages> messages_[kEntries];
};

// True when the seed has more than kLongest characters (UTF-8 code points, an invalid byte
// counting as one). The recipe reader and the command line refuse such a seed.
bool TooLong(std::string_view seed);

class Share;  // domain/seed/share.h

// What the draws of this thread have hashed since it began, by hashing call: how many blocks
// each message had and how many messages the call took at once. Counting costs one increment a
// call; the generate benchmark reads it to hash as many messages of the same lengths, the same
// way, with nothing else around them: the floor generate is measured against.
struct Hashed {
  // Calls by the blocks of their messages (1 to kMostRowBlocks) and the messages they took at
  // once (1 to kMostRows).
  std::array<std::array<std::uint64_t, kMostRows + 1>, kMostRowBlocks + 1> Calls{};
  // Messages of more than kMostRowBlocks blocks, each hashed alone, and their blocks together.
  std::uint64_t Long = 0;
  std::uint64_t LongBlocks = 0;
};
Hashed HashedSoFar();

// The run's seed text and the way its messages are hashed: a plain value, copied freely. Every
// hashing gives the same digests; the fastest this processor runs is the one a run takes.
class Draws {
 public:
  explicit Draws(std::string seed, Hashing hashing = Fastest());

  const std::string& Seed() const { return seed_; }

  // A whole number in [0, bound), exactly uniform. The bound is signed so that a miscomputed
  // bound arrives as the negative number it is: a bound of 0 or below is a programming fault
  // and throws fault::Bug.
  std::int64_t IntN(const Coordinate& c, std::int64_t bound) const { return IntN(c, {}, bound); }
  // IntN of the coordinate whose purpose is c's followed by suffix (a draw's own colon-led
  // part, ":pesel-year"), without joining the two anywhere first.
  std::int64_t IntN(const Coordinate& c, std::string_view suffix, std::int64_t bound) const;

  // The 32-byte digest of the coordinate with round 0, its purpose followed by suffix.
  Digest Bytes(const Coordinate& c, std::string_view suffix = {}) const;

  // A reproducible choice of percent % of a table's rows, keyed on the entity, field and
  // purpose of at (its Row is not used). The percentage counts in parts per 10000, rounded
  // halves away from zero; not a number and anything at or below 0 take no row, 100 and above
  // take every row.
  seed::Share Share(const Coordinate& at, double percent) const;

 private:
  // The digest of round 0 for the coordinate, from its field's kept entries, hashing its next
  // rows with it when they hold none; null when the coordinate's Kept cannot serve it. At is
  // set to the entry it came from.
  const Words* kept(const Coordinate& c, std::string_view suffix, std::size_t& at) const;
  // The part of kept that changes nothing: the digest the entry after the last drawn holds for
  // the coordinate, when the Kept is bound to this seed source and the coordinate's entity and
  // field, its purpose and suffix are of at most 16 bytes, and the entry is theirs; null
  // otherwise. Took is what a draw that takes it changes.
  const Words* keptHere(const Coordinate& c, std::string_view suffix, std::size_t& at) const;
  static void took(const Coordinate& c, std::size_t at, const Words* words);
  // What kept does when the entry after the last drawn holds no digest for the coordinate:
  // the Kept bound to the seed source, entity and field when it is not yet, and the entry
  // looked for among all those held.
  const Words* keptAside(const Coordinate& c, std::string_view suffix, std::size_t& at) const;
  // What kept does when the entry held (kEntries when there is none, and one is to be made)
  // holds no digest for the row: the entry hashed at the row and the next rows.
  const Words* hashKept(const Coordinate& c, std::string_view suffix, const Kept::key& asked, std::size_t held,
                        std::size_t& at) const;
  // IntN but for what its first lines serve.
  std::int64_t intNAside(const Coordinate& c, std::string_view suffix, std::int64_t bound) const;
  // IntN by building the coordinate's message and hashing it, from the round first on.
  std::int64_t drawn(const Coordinate& c, std::string_view suffix, std::uint64_t bound, std::uint32_t first) const;

  std::string seed_;
  Hashing hashing_;
  // Which seed text this is, the same for its copies and for no other Draws: what a Kept is
  // bound to.
  std::uint64_t drawsId_;
};

}  // namespace rvane::seed
