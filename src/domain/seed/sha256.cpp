#include "domain/seed/sha256.h"

#include <openssl/sha.h>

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

template <int Lanes>
void rounds(const std::uint8_t* const*, std::size_t, Words*) {
  throw fault::Bug("seed: the SHA instructions were asked for where this build has none");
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
  }
  return false;
}

Hashing Fastest() {
  static const Hashing kFastest = Runs(Hashing::kInstructions) ? Hashing::kInstructions : Hashing::kPortable;
  return kFastest;
}

Words Hash(Hashing hashing, const std::uint8_t* padded, std::size_t blocks) {
  switch (hashing) {
    case Hashing::kPortable:
      return portable(padded, blocks);
    case Hashing::kInstructions: {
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
    case Hashing::kInstructions: {
      using lanes = void (*)(const std::uint8_t* const*, std::size_t, Words*);
      static constexpr lanes kByCount[kMostLanes] = {rounds<1>, rounds<2>, rounds<3>, rounds<4>};
      if (count == 0 || count > kMostLanes) throw fault::Bug("seed: HashLanes takes 1 to 4 messages");
      kByCount[count - 1](messages, blocks, words);
      return;
    }
  }
  throw fault::Bug("seed: a hashing outside the set");
}

}  // namespace rvane::seed
