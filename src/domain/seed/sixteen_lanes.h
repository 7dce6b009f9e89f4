#pragma once
// The sixteen-lane hashing of rows: sixteen rows of one padded message hashed at once, each
// 32-bit element of a vector the same word of another row's state. Written once against
// AVX-512's intrinsic names and built twice: natively by sha256.cpp, for the tool, and against
// SIMDe's software intrinsics by the seed tests, so that these lanes are tested on every
// processor, not only on those that run them.
//
// The includer has the names __m512i, __mmask16 and the _mm512_ intrinsics in scope (and, on
// x86, the SHA instructions' ones) and defines RVANE_LANES, the attributes the lane functions
// are compiled with (the AVX-512 target natively, nothing in software), and RVANE_LANES_UNROLL,
// a pragma unrolling the 64 rounds or nothing (unrolled, the software build takes minutes to
// compile). Everything here is private to the includer.

#include <cstddef>
#include <cstdint>

#include "domain/seed/sha256.h"

namespace rvane::seed {
namespace {

alignas(16) constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

alignas(16) constexpr std::uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

inline std::uint32_t BigEndian32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

// The 64 words of a block's schedule, each with its round's constant added, from its sixteen
// words: what a block every row shares is given to the lanes as.
using Schedule = void (*)(const std::uint32_t* words, std::uint32_t* plus);

// A Schedule by the SHA instructions' own schedule steps, four words at a time: what the tool
// gives the lanes. It needs the SHA extensions, which every processor with the lanes has.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("sha,sse4.1,ssse3"))) void scheduled(const std::uint32_t* words, std::uint32_t* plus) {
  __m128i w[4];
  for (int g = 0; g < 16; ++g) {
    if (g < 4) {
      w[g] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4 * g));
    } else {
      const __m128i older = _mm_sha256msg1_epu32(w[g & 3], w[(g + 1) & 3]);
      const __m128i middle = _mm_alignr_epi8(w[(g + 3) & 3], w[(g + 2) & 3], 4);
      w[g & 3] = _mm_sha256msg2_epu32(_mm_add_epi32(older, middle), w[(g + 3) & 3]);
    }
    const __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kRound + 4 * g));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(plus + 4 * g), _mm_add_epi32(w[g & 3], k));
  }
}
#endif

// A rotation and a shift of every lane, in the forms that take every lane from their operand:
// the plain forms start from an undefined vector, which GCC's warning takes for one never set.
constexpr __mmask16 kEveryLane = 0xFFFF;
template <int N>
[[gnu::always_inline]] RVANE_LANES inline __m512i Rotated(__m512i x) {
  return _mm512_maskz_ror_epi32(kEveryLane, x, N);
}
template <unsigned N>
[[gnu::always_inline]] RVANE_LANES inline __m512i Shifted(__m512i x) {
  return _mm512_maskz_srli_epi32(kEveryLane, x, N);
}

// One block on sixteen lanes: the words of the block are in w, one vector a word, or, when
// Shared, the same for every lane and already scheduled in plus.
template <bool Shared>
[[gnu::always_inline]] RVANE_LANES inline void VectorBlock(__m512i* state, __m512i* w, const std::uint32_t* plus) {
  __m512i a = state[0], b = state[1], c = state[2], d = state[3];
  __m512i e = state[4], f = state[5], g = state[6], h = state[7];
  RVANE_LANES_UNROLL
  for (int t = 0; t < 64; ++t) {
    __m512i wk;
    if constexpr (Shared) {
      wk = _mm512_set1_epi32(static_cast<int>(plus[t]));
    } else {
      if (t >= 16) {
        const __m512i older = w[(t - 15) & 15], newer = w[(t - 2) & 15];
        // 0x96 is the exclusive or of three.
        const __m512i s0 = _mm512_ternarylogic_epi32(Rotated<7>(older), Rotated<18>(older),
                                                     Shifted<3>(older), 0x96);
        const __m512i s1 = _mm512_ternarylogic_epi32(Rotated<17>(newer), Rotated<19>(newer),
                                                     Shifted<10>(newer), 0x96);
        w[t & 15] = _mm512_add_epi32(_mm512_add_epi32(w[t & 15], s0), _mm512_add_epi32(w[(t - 7) & 15], s1));
      }
      wk = _mm512_add_epi32(w[t & 15], _mm512_set1_epi32(static_cast<int>(kRound[t])));
    }
    const __m512i bigSigma1 =
        _mm512_ternarylogic_epi32(Rotated<6>(e), Rotated<11>(e), Rotated<25>(e), 0x96);
    const __m512i choice = _mm512_ternarylogic_epi32(e, f, g, 0xCA);  // e ? f : g
    const __m512i t1 = _mm512_add_epi32(_mm512_add_epi32(h, bigSigma1), _mm512_add_epi32(choice, wk));
    const __m512i bigSigma0 =
        _mm512_ternarylogic_epi32(Rotated<2>(a), Rotated<13>(a), Rotated<22>(a), 0x96);
    const __m512i majority = _mm512_ternarylogic_epi32(a, b, c, 0xE8);
    h = g;
    g = f;
    f = e;
    e = _mm512_add_epi32(d, t1);
    d = c;
    c = b;
    b = a;
    a = _mm512_add_epi32(t1, _mm512_add_epi32(bigSigma0, majority));
  }
  state[0] = _mm512_add_epi32(state[0], a);
  state[1] = _mm512_add_epi32(state[1], b);
  state[2] = _mm512_add_epi32(state[2], c);
  state[3] = _mm512_add_epi32(state[3], d);
  state[4] = _mm512_add_epi32(state[4], e);
  state[5] = _mm512_add_epi32(state[5], f);
  state[6] = _mm512_add_epi32(state[6], g);
  state[7] = _mm512_add_epi32(state[7], h);
}

// Sixteen rows of one message in the lanes, as HashRows gives them (count of them kept in out).
// The rows differ only in the two or three words the row lies in, so every other word is loaded
// once for all lanes, and a block the row does not touch is scheduled once, by scheduled.
template <Schedule scheduled>
RVANE_LANES void RowsInLanes(const std::uint8_t* padded, std::size_t blocks, std::size_t rowAt, std::uint64_t row,
                             std::size_t count, Words* out) {
  std::uint32_t common[kMostRowBlocks * 16];
  for (std::size_t i = 0; i < blocks * 16; ++i) common[i] = BigEndian32(padded + 4 * i);
  // The words the row lies in, lane by lane: two when it starts a word, else three, read as one
  // big-endian number with the row's 64 bits put in at its place. (Bytes written one size and
  // read back another would wait on the stores.)
  const std::size_t first = rowAt / 4, last = (rowAt + 7) / 4, spread = last - first + 1;
  __extension__ using wide = unsigned __int128;
  wide around = 0;
  for (std::size_t k = 0; k < spread; ++k) around = around << 32 | common[first + k];
  const unsigned low = 32 * static_cast<unsigned>(spread) - 8 * static_cast<unsigned>(rowAt % 4) - 64;
  around &= ~(wide{~std::uint64_t{0}} << low);
  alignas(64) std::uint32_t byRow[3][kMostRows];
  for (std::size_t l = 0; l < kMostRows; ++l) {
    const wide words = around | wide{row + l} << low;
    for (std::size_t k = 0; k < spread; ++k) byRow[k][l] = static_cast<std::uint32_t>(words >> (32 * (spread - 1 - k)));
  }
  __m512i state[8];
  for (int i = 0; i < 8; ++i) state[i] = _mm512_set1_epi32(static_cast<int>(kInitial[i]));
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t from = 16 * b;
    if (last < from || first >= from + 16) {
      std::uint32_t plus[64];
      scheduled(common + from, plus);
      VectorBlock<true>(state, nullptr, plus);
      continue;
    }
    __m512i w[16];
    for (std::size_t t = 0; t < 16; ++t) {
      const std::size_t at = from + t;
      w[t] = at >= first && at <= last ? _mm512_load_si512(byRow[at - first])
                                       : _mm512_set1_epi32(static_cast<int>(common[at]));
    }
    VectorBlock<false>(state, w, nullptr);
  }
  alignas(64) std::uint32_t lanes[8][kMostRows];
  for (int i = 0; i < 8; ++i) _mm512_store_si512(lanes[i], state[i]);
  for (std::size_t l = 0; l < count; ++l) {
    for (std::size_t i = 0; i < 8; ++i) out[l][i] = lanes[i][l];
  }
}

}  // namespace
}  // namespace rvane::seed
