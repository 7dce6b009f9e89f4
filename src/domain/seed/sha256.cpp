#include "domain/seed/sha256.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

#include "fault/bug.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define RVANE_SHA_INSTRUCTIONS 1
#endif

namespace rvane::seed {
namespace {

constexpr std::size_t kBlock = 64;

Words portable(const std::uint8_t* padded, std::size_t blocks) {
  // The blocks go to OpenSSL's block function in one update and the state is read from the
  // context: SHA256_Final would pad again and hash a block of its own. The low-level interface
  // needs no allocation and no algorithm look-up per call; OpenSSL 3 marks it deprecated, not
  // removed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  SHA256_CTX ctx;
  SHA256_Init(&ctx);
  SHA256_Update(&ctx, padded, blocks * kBlock);
#pragma GCC diagnostic pop
  Words words;
  static_assert(sizeof ctx.h == sizeof words);
  std::memcpy(words.data(), ctx.h, sizeof words);
  return words;
}

#ifdef RVANE_SHA_INSTRUCTIONS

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

bool hasInstructions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  const bool ssse3 = (c & bit_SSSE3) != 0;
  const bool sse41 = (c & bit_SSE4_1) != 0;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  const bool sha = (b & bit_SHA) != 0;
  return ssse3 && sse41 && sha;
}

// AVX-512's foundation, and the system saving the vector and mask registers on a switch (the
// SSE, AVX, mask and both upper halves of XCR0), beside the SHA instructions.
bool hasVectors() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!hasInstructions() || __get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0) return false;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0 || (b & bit_AVX512F) == 0) return false;
  unsigned low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  constexpr unsigned kSaved = 0xE6;
  return (low & kSaved) == kSaved;
}

std::uint32_t bigEndian32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

// The 64 words of a block's schedule, each with its round's constant added: rows whose block is
// the same share it, so it is worked out once for all lanes, four words at a time by the SHA
// instructions' own schedule steps.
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

// A rotation and a shift of every lane, in the forms that take every lane from their operand:
// the plain forms start from an undefined vector, which GCC's warning takes for one never set.
constexpr __mmask16 kEveryLane = 0xFFFF;
template <int N>
__attribute__((target("avx512f"), always_inline)) inline __m512i rotated(__m512i x) {
  return _mm512_maskz_ror_epi32(kEveryLane, x, N);
}
template <unsigned N>
__attribute__((target("avx512f"), always_inline)) inline __m512i shifted(__m512i x) {
  return _mm512_maskz_srli_epi32(kEveryLane, x, N);
}

// One block on sixteen lanes, each 32-bit element of a vector the same word of another lane's
// state: the words of the block are in w, one vector a word, or, when Shared, the same for
// every lane and already scheduled in plus.
template <bool Shared>
__attribute__((target("avx512f"), always_inline)) inline void vectorBlock(__m512i* state, __m512i* w,
                                                                         const std::uint32_t* plus) {
  __m512i a = state[0], b = state[1], c = state[2], d = state[3];
  __m512i e = state[4], f = state[5], g = state[6], h = state[7];
#pragma GCC unroll 64
  for (int t = 0; t < 64; ++t) {
    __m512i wk;
    if constexpr (Shared) {
      wk = _mm512_set1_epi32(static_cast<int>(plus[t]));
    } else {
      if (t >= 16) {
        const __m512i older = w[(t - 15) & 15], newer = w[(t - 2) & 15];
        // 0x96 is the exclusive or of three.
        const __m512i s0 = _mm512_ternarylogic_epi32(rotated<7>(older), rotated<18>(older),
                                                     shifted<3>(older), 0x96);
        const __m512i s1 = _mm512_ternarylogic_epi32(rotated<17>(newer), rotated<19>(newer),
                                                     shifted<10>(newer), 0x96);
        w[t & 15] = _mm512_add_epi32(_mm512_add_epi32(w[t & 15], s0), _mm512_add_epi32(w[(t - 7) & 15], s1));
      }
      wk = _mm512_add_epi32(w[t & 15], _mm512_set1_epi32(static_cast<int>(kRound[t])));
    }
    const __m512i bigSigma1 =
        _mm512_ternarylogic_epi32(rotated<6>(e), rotated<11>(e), rotated<25>(e), 0x96);
    const __m512i choice = _mm512_ternarylogic_epi32(e, f, g, 0xCA);  // e ? f : g
    const __m512i t1 = _mm512_add_epi32(_mm512_add_epi32(h, bigSigma1), _mm512_add_epi32(choice, wk));
    const __m512i bigSigma0 =
        _mm512_ternarylogic_epi32(rotated<2>(a), rotated<13>(a), rotated<22>(a), 0x96);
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

// Sixteen rows of one message in AVX-512's lanes. The rows differ only in the two or three
// words the row lies in, so every other word is loaded once for all lanes, and a block the row
// does not touch is scheduled once.
__attribute__((target("avx512f"))) void rowsInVectors(const std::uint8_t* padded, std::size_t blocks,
                                                      std::size_t rowAt, std::uint64_t row, std::size_t count,
                                                      Words* out) {
  std::uint32_t common[kMostRowBlocks * 16];
  for (std::size_t i = 0; i < blocks * 16; ++i) common[i] = bigEndian32(padded + 4 * i);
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
      vectorBlock<true>(state, nullptr, plus);
      continue;
    }
    __m512i w[16];
    for (std::size_t t = 0; t < 16; ++t) {
      const std::size_t at = from + t;
      w[t] = at >= first && at <= last ? _mm512_load_si512(byRow[at - first])
                                       : _mm512_set1_epi32(static_cast<int>(common[at]));
    }
    vectorBlock<false>(state, w, nullptr);
  }
  alignas(64) std::uint32_t lanes[8][kMostRows];
  for (int i = 0; i < 8; ++i) _mm512_store_si512(lanes[i], state[i]);
  for (std::size_t l = 0; l < count; ++l) {
    for (std::size_t i = 0; i < 8; ++i) out[l][i] = lanes[i][l];
  }
}

// The rounds of Lanes messages side by side: each lane's rounds depend on the one before, so one
// message leaves the SHA unit waiting on each result, and a second fills those waits. The state
// is held as the instructions want it, ABEF and CDGH.
template <int Lanes>
__attribute__((target("sha,sse4.1,ssse3"))) void rounds(const std::uint8_t* const* messages,
                                                        std::size_t blocks, Words* out) {
  const __m128i order = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  __m128i abef[Lanes];
  __m128i cdgh[Lanes];
  for (int l = 0; l < Lanes; ++l) {
    const __m128i dcba = _mm_shuffle_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(kInitial)), 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(kInitial + 4)), 0x1B);
    abef[l] = _mm_alignr_epi8(dcba, efgh, 8);
    cdgh[l] = _mm_blend_epi16(efgh, dcba, 0xF0);
  }
  for (std::size_t b = 0; b < blocks; ++b) {
    __m128i savedAbef[Lanes];
    __m128i savedCdgh[Lanes];
    __m128i w[Lanes][4];
    for (int l = 0; l < Lanes; ++l) {
      savedAbef[l] = abef[l];
      savedCdgh[l] = cdgh[l];
      const std::uint8_t* block = messages[l] + b * kBlock;
      for (int j = 0; j < 4; ++j) {
        w[l][j] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * j)), order);
      }
    }
#pragma GCC unroll 16
    for (int g = 0; g < 16; ++g) {
      const __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kRound + 4 * g));
#pragma GCC unroll 4
      for (int l = 0; l < Lanes; ++l) {
        __m128i x;
        if (g < 4) {
          x = w[l][g];
        } else {
          // The next four words of the schedule from the sixteen before them.
          const __m128i older = _mm_sha256msg1_epu32(w[l][g & 3], w[l][(g + 1) & 3]);
          const __m128i middle = _mm_alignr_epi8(w[l][(g + 3) & 3], w[l][(g + 2) & 3], 4);
          x = _mm_sha256msg2_epu32(_mm_add_epi32(older, middle), w[l][(g + 3) & 3]);
          w[l][g & 3] = x;
        }
        __m128i m = _mm_add_epi32(x, k);
        cdgh[l] = _mm_sha256rnds2_epu32(cdgh[l], abef[l], m);
        m = _mm_shuffle_epi32(m, 0x0E);
        abef[l] = _mm_sha256rnds2_epu32(abef[l], cdgh[l], m);
      }
    }
    for (int l = 0; l < Lanes; ++l) {
      abef[l] = _mm_add_epi32(abef[l], savedAbef[l]);
      cdgh[l] = _mm_add_epi32(cdgh[l], savedCdgh[l]);
    }
  }
  for (int l = 0; l < Lanes; ++l) {
    const __m128i feba = _mm_shuffle_epi32(abef[l], 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh[l], 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out[l].data()), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out[l].data() + 4), _mm_alignr_epi8(dchg, feba, 8));
  }
}

#else

bool hasInstructions() { return false; }
bool hasVectors() { return false; }

template <int Lanes>
void rounds(const std::uint8_t* const*, std::size_t, Words*) {
  throw fault::Bug("seed: the SHA instructions were asked for where this build has none");
}

void rowsInVectors(const std::uint8_t*, std::size_t, std::size_t, std::uint64_t, std::size_t, Words*) {
  throw fault::Bug("seed: the vector lanes were asked for where this build has none");
}

#endif

}  // namespace

bool Runs(Hashing hashing) {
  switch (hashing) {
    case Hashing::kPortable:
      return true;
    case Hashing::kInstructions: {
      static const bool kHas = hasInstructions();
      return kHas;
    }
    case Hashing::kVectors: {
      static const bool kHas = hasVectors();
      return kHas;
    }
  }
  return false;
}

Hashing Fastest() {
  static const Hashing kFastest = Runs(Hashing::kVectors)        ? Hashing::kVectors
                                  : Runs(Hashing::kInstructions) ? Hashing::kInstructions
                                                                 : Hashing::kPortable;
  return kFastest;
}

std::vector<Hashing> Running() {
  std::vector<Hashing> all{Hashing::kPortable};
  for (const Hashing hashing : {Hashing::kInstructions, Hashing::kVectors}) {
    if (Runs(hashing)) all.push_back(hashing);
  }
  return all;
}

std::string_view Name(Hashing hashing) {
  switch (hashing) {
    case Hashing::kPortable:
      return "portable";
    case Hashing::kInstructions:
      return "instructions";
    case Hashing::kVectors:
      return "vectors";
  }
  throw fault::Bug("seed: a hashing outside the set");
}

Words Hash(Hashing hashing, const std::uint8_t* padded, std::size_t blocks) {
  switch (hashing) {
    case Hashing::kPortable:
      return portable(padded, blocks);
    case Hashing::kInstructions:
    case Hashing::kVectors: {
      Words words;
      rounds<1>(&padded, blocks, &words);
      return words;
    }
  }
  throw fault::Bug("seed: a hashing outside the set");
}

void HashLanes(Hashing hashing, const std::uint8_t* const* messages, std::size_t count, std::size_t blocks,
               Words* words) {
  switch (hashing) {
    case Hashing::kPortable:
      for (std::size_t l = 0; l < count; ++l) words[l] = portable(messages[l], blocks);
      return;
    case Hashing::kInstructions:
    case Hashing::kVectors: {
      using lanes = void (*)(const std::uint8_t* const*, std::size_t, Words*);
      static constexpr lanes kByCount[kMostLanes] = {rounds<1>, rounds<2>, rounds<3>, rounds<4>};
      if (count == 0 || count > kMostLanes) throw fault::Bug("seed: HashLanes takes 1 to 4 messages");
      kByCount[count - 1](messages, blocks, words);
      return;
    }
  }
  throw fault::Bug("seed: a hashing outside the set");
}

void HashRows(Hashing hashing, const std::uint8_t* padded, std::size_t blocks, std::size_t rowAt, std::uint64_t row,
              std::size_t count, Words* words) {
  if (count == 0 || count > kMostRows || blocks == 0 || blocks > kMostRowBlocks || rowAt + 8 > blocks * kBlock) {
    throw fault::Bug("seed: HashRows takes 1 to 16 rows of a message of 1 to 3 blocks");
  }
  // Beyond eight rows the sixteen lanes cost less than the SHA instructions' fours.
  if (hashing == Hashing::kVectors && count > 8) {
    rowsInVectors(padded, blocks, rowAt, row, count, words);
    return;
  }
  std::uint8_t copies[kMostLanes][kMostRowBlocks * kBlock];
  for (std::size_t done = 0; done < count; done += kMostLanes) {
    const std::size_t lanes = std::min(kMostLanes, count - done);
    const std::uint8_t* messages[kMostLanes];
    for (std::size_t l = 0; l < lanes; ++l) {
      std::memcpy(copies[l], padded, blocks * kBlock);
      const std::uint64_t r = row + done + l;
      for (std::size_t i = 0; i < 8; ++i) copies[l][rowAt + i] = static_cast<std::uint8_t>(r >> (56 - 8 * i));
      messages[l] = copies[l];
    }
    HashLanes(hashing, messages, lanes, blocks, words + done);
  }
}

}  // namespace rvane::seed
