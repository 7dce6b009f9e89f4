#include "domain/seed/draws.h"

#include <openssl/sha.h>

#include <bit>
#include <charconv>
#include <cstring>
#include <memory>

#include "fault/bug.h"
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

// SHA-256 works on blocks of 64 bytes; a message is padded with a 0x80 byte, zeros, and its
// length in bits as 8 bytes, to a whole number of blocks.
constexpr std::size_t kBlock = 64;
constexpr std::size_t paddedSize(std::size_t size) {
  return (size + 1 + 8 + kBlock - 1) / kBlock * kBlock;
}

// A digest as the eight 32-bit words SHA-256 ends with; the digest is their big-endian bytes.
using Words = std::array<std::uint32_t, 8>;

// The message of one seed and coordinate, built once per draw, padded in place: the rounds of a
// rejection only rewrite the counter at its end. A suffix extends the purpose: the message is
// the one of the coordinate whose purpose is the two joined, built without joining them first.
//
// The message is padded here and the blocks handed to OpenSSL's block function in one update,
// the state read from the context: SHA256_Final would pad again in the context's own buffer,
// hash the last block in a call of its own and wipe the buffer, which at the length of a
// typical coordinate is a sixth to a quarter of the time (bench/seed_bench.cpp measures both).
// The low-level interface needs no allocation and no algorithm look-up per call; OpenSSL 3
// marks it deprecated, not removed. The pinned digests of the tests guard the state read here.
class Message {
 public:
  Message(std::string_view seed, const Coordinate& c, std::string_view suffix)
      : size_(kFraming + seed.size() + c.Entity.size() + c.Field.size() + c.Purpose.size() +
              suffix.size()),
        padded_(paddedSize(size_)) {
    if (size_ > kMessageRoom) spill_ = std::make_unique_for_overwrite<std::uint8_t[]>(padded_ + kBlock);
    data_ = spill_ ? spill_.get() : room_;
    std::uint8_t* at = appendFramed(data_, seed);
    at = appendFramed(at, c.Entity);
    at = put64(at, static_cast<std::uint64_t>(c.Row));  // two's complement
    at = appendFramed(at, c.Field);
    at = put64(at, c.Purpose.size() + suffix.size());
    copyText(at, c.Purpose.data(), c.Purpose.size());
    at += c.Purpose.size();
    copyText(at, suffix.data(), suffix.size());
    at += suffix.size();
    at += 4;  // the round, written by derive
    *at++ = 0x80;
    // The zeros run from here to the length, fewer than a block of them: a whole block is
    // cleared with fixed-size stores, and the length written over its end.
    std::memset(at, 0, kBlock);
    put64(data_ + padded_ - 8, std::uint64_t{size_} * 8);
  }
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;

  Words derive(std::uint32_t round) {
    put32(data_ + size_ - 4, round);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, data_, padded_);
#pragma GCC diagnostic pop
    Words words;
    static_assert(sizeof ctx.h == sizeof words);
    std::memcpy(words.data(), ctx.h, sizeof words);
    return words;
  }

 private:
  std::size_t size_;    // the message
  std::size_t padded_;  // the message with its padding
  std::unique_ptr<std::uint8_t[]> spill_;  // only for a message longer than kMessageRoom
  std::uint8_t* data_;
  // The message within kMessageRoom, its padding and the block of zeros cleared past it; left
  // unset, since every byte hashed is written first.
  std::uint8_t room_[kMessageRoom + 2 * kBlock];
};

[[noreturn]] void badBound(std::int64_t bound) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, bound).ptr;
  throw fault::Bug("seed: IntN needs a bound above zero, got " + std::string(digits, end));
}

}  // namespace

bool TooLong(std::string_view seed) {
  return seed.size() > kLongest && shared::CountRunes(seed) > kLongest;
}

std::int64_t Draws::IntN(const Coordinate& c, std::string_view suffix, std::int64_t bound) const {
  if (bound <= 0) badBound(bound);
  const auto n = static_cast<std::uint64_t>(bound);
  Message message(seed_, c, suffix);
  for (std::uint32_t round = 0;; ++round) {
    const Words words = message.derive(round);
    const std::uint64_t v = std::uint64_t{words[0]} << 32 | words[1];  // the digest's first 8 bytes
    // The values below 2^64 mod n are the surplus that would make some results likelier than
    // others, so they are drawn again. That threshold is below n, so a value of n or more is
    // taken without working it out: for a bound far below 2^64 the first round serves, at the
    // cost of one division.
    if (v >= n || v >= (0 - n) % n) return static_cast<std::int64_t>(v % n);
  }
}

Digest Draws::Bytes(const Coordinate& c, std::string_view suffix) const {
  const Words words = Message(seed_, c, suffix).derive(0);
  Digest digest;
  for (std::size_t i = 0; i < words.size(); ++i) put32(digest.data() + 4 * i, words[i]);
  return digest;
}

}  // namespace rvane::seed
