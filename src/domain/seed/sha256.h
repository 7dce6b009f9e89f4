#pragma once
// SHA-256 of messages a draw has already padded to whole 64-byte blocks, as the eight words of
// the state the last block leaves. Two ways to compute it give the same words: OpenSSL's block
// function, one message at a time, which runs everywhere; and the processor's SHA instructions,
// which can also take up to four messages at once, their rounds interleaved, two in little more
// time than one. The caller owns the messages and the words; nothing is kept between calls.

#include <array>
#include <cstddef>
#include <cstdint>

namespace rvane::seed {

// The digest as the eight 32-bit words SHA-256 ends with; the digest is their big-endian bytes.
using Words = std::array<std::uint32_t, 8>;

enum class Hashing {
  kPortable,      // OpenSSL's block function
  kInstructions,  // the SHA extensions of x86 processors
};

// Whether this processor can run the hashing: kPortable always, kInstructions where it has the
// SHA extensions with SSE4.1.
bool Runs(Hashing hashing);

// kInstructions where this processor runs it, else kPortable; looked up once.
Hashing Fastest();

// The state after the blocks of one padded message. The hashing must run here.
Words Hash(Hashing hashing, const std::uint8_t* padded, std::size_t blocks);

// The most messages HashLanes takes at once.
inline constexpr std::size_t kMostLanes = 4;

// The same for count padded messages of the same number of blocks, count from 1 to kMostLanes,
// into words[0] to words[count - 1]: with kInstructions in one pass that keeps them all in
// flight, with kPortable one after another.
void HashLanes(Hashing hashing, const std::uint8_t* const* messages, std::size_t count, std::size_t blocks,
               Words* words);

}  // namespace rvane::seed
