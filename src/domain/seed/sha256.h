#pragma once
// SHA-256 of messages a draw has already padded to whole 64-byte blocks, as the eight words of
// the state the last block leaves. Three ways to compute it give the same words: OpenSSL's block
// function, one message at a time, which runs everywhere; the processor's SHA instructions,
// which can also take up to four messages at once, their rounds interleaved, two in little more
// time than one; and those instructions beside AVX-512's sixteen vector lanes, which hash
// sixteen rows of one coordinate at once (sixteen_lanes.h). The caller owns the messages and
// the words; nothing is kept between calls. A run takes the fastest that this processor runs and
// that gives kPortable's words on fixed messages, checked once before it is trusted.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace rvane::seed {

// The digest as the eight 32-bit words SHA-256 ends with; the digest is their big-endian bytes.
using Words = std::array<std::uint32_t, 8>;

enum class Hashing {
  kPortable,      // OpenSSL's block function
  kInstructions,  // the SHA extensions of x86 processors
  kVectors,       // the SHA extensions, and AVX-512 for many rows of one message
};

// Whether this processor can run the hashing: kPortable always, kInstructions where it has the
// SHA extensions with SSE4.1, kVectors where it also has AVX-512 and the system keeps its
// registers.
bool Runs(Hashing hashing);

// What a hashing is checked on before it is trusted: its digests of fixed messages, alone, four
// side by side and sixteen rows of one message, beside kPortable's of the same messages.
bool AgreesWithPortable(Hashing hashing);

// The hashing a run takes, and each faster one that runs here but failed its check, fastest
// first: what --verbose names.
struct Choice {
  Hashing hashing = Hashing::kPortable;
  std::vector<Hashing> distrusted;
};

// The first of the candidates, fastest first, that agrees; kPortable, the yardstick, when none
// does. The check is a seam so that a test can plant a failing one.
Choice Choose(const std::vector<Hashing>& candidates,
              const std::function<bool(Hashing)>& agrees = AgreesWithPortable);

// Choose over the hashings this processor runs, fastest first; worked out once, on first use.
const Choice& Chosen();

// The hashing Chosen() takes.
Hashing Fastest();

// Every hashing this processor runs, kPortable first: what a test compares with each other.
std::vector<Hashing> Running();

// The hashing's word for a log or a test's trace: "portable", "instructions", "vectors".
std::string_view Name(Hashing hashing);

// The state after the blocks of one padded message. The hashing must run here.
Words Hash(Hashing hashing, const std::uint8_t* padded, std::size_t blocks);

// The most messages HashLanes takes at once.
inline constexpr std::size_t kMostLanes = 4;

// The same for count padded messages of the same number of blocks, count from 1 to kMostLanes,
// into words[0] to words[count - 1]: with kInstructions in one pass that keeps them all in
// flight, with kPortable one after another.
void HashLanes(Hashing hashing, const std::uint8_t* const* messages, std::size_t count, std::size_t blocks,
               Words* words);

// The most rows HashRows takes at once, and the most blocks of their message.
inline constexpr std::size_t kMostRows = 16;
inline constexpr std::size_t kMostRowBlocks = 3;

// The states of count messages, count from 1 to kMostRows, that are the padded message with the
// eight bytes at rowAt (rowAt + 8 within the message) replaced by the big-endian numbers row,
// row + 1, ..., wrapping past 2^64 - 1: the messages of one coordinate at the rows from row on.
// With kVectors, more than eight rows go through the vector lanes at once, the words they share
// loaded once; otherwise each row's message is written out and hashed as HashLanes does.
void HashRows(Hashing hashing, const std::uint8_t* padded, std::size_t blocks, std::size_t rowAt, std::uint64_t row,
              std::size_t count, Words* words);

}  // namespace rvane::seed
