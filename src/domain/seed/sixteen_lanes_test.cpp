// The sixteen lanes of the vectors hashing, built here against SIMDe's software intrinsics in
// place of AVX-512's, so that they are tested on every processor, not only on the few that run
// them; the same code the tool builds natively (sixteen_lanes.h).
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>  // the SHA instructions, which schedule a block every row shares
#define RVANE_HAS_SHA_INTRINSICS 1
#endif
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <gtest/gtest.h>
#include <simde/x86/avx512.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "domain/seed/sha256.h"
#include "domain/seed/sha256_test.h"

// The version of SIMDe Debian ships lacks the zero-masked shift; it is the shift with the lanes
// outside the mask zeroed, as its definition says.
#undef _mm512_maskz_srli_epi32
#define _mm512_maskz_srli_epi32(k, a, imm8) simde_mm512_maskz_mov_epi32(k, simde_mm512_srli_epi32(a, imm8))
// Vectors of 64 bytes passed by value without AVX-512: the note that their passing changed in
// GCC 4.6 concerns no one here.
#pragma GCC diagnostic ignored "-Wpsabi"
#define RVANE_LANES
#define RVANE_LANES_UNROLL
#include "domain/seed/sixteen_lanes.h"

namespace rvane::seed {
namespace {

std::uint32_t rotatedRight(std::uint32_t x, unsigned n) { return x >> n | x << (32 - n); }

// A block's schedule word by word as the standard defines it, for processors without the SHA
// instructions that schedule it in the tool.
void scheduledPlainly(const std::uint32_t* words, std::uint32_t* plus) {
  std::uint32_t w[64];
  for (int t = 0; t < 64; ++t) {
    if (t < 16) {
      w[t] = words[t];
    } else {
      const std::uint32_t s0 = rotatedRight(w[t - 15], 7) ^ rotatedRight(w[t - 15], 18) ^ w[t - 15] >> 3;
      const std::uint32_t s1 = rotatedRight(w[t - 2], 17) ^ rotatedRight(w[t - 2], 19) ^ w[t - 2] >> 10;
      w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    plus[t] = w[t] + kRound[t];
  }
}

// The lanes hash sixteen rows whatever the count, which only says how many are kept: HashRows
// gives them more than eight, so nine and sixteen are the counts that matter.
const std::vector<std::size_t> kLaneCounts = {9, kMostRows};

// The lanes with each way of scheduling a shared block.
TEST(SixteenLanes, InSoftwareRowsOfOneMessageAreEachRowsOwnDigest) {
  EXPECT_TRUE(RowsAreEachRowsOwnDigest(RowsInLanes<scheduledPlainly>, kLaneCounts));
}

TEST(SixteenLanes, InSoftwareWithTheSharedBlocksScheduledByTheShaInstructions) {
#ifdef RVANE_HAS_SHA_INTRINSICS
  if (!Runs(Hashing::kInstructions)) {
    GTEST_SKIP() << "this processor lacks " << Needs(Hashing::kInstructions)
                 << ", which schedule the blocks the lanes share in the tool";
  }
  EXPECT_TRUE(RowsAreEachRowsOwnDigest(RowsInLanes<scheduled>, kLaneCounts));
#else
  GTEST_SKIP() << "this build has no SHA instructions to schedule the blocks the lanes share";
#endif
}

}  // namespace
}  // namespace rvane::seed
