#include "domain/seed/sha256.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

#include "fault/bug.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define RVANE_SHA_INSTRUCTIONS 1
#define RVANE_LANES __attribute__((target("avx512f")))
#define RVANE_LANES_UNROLL _Pragma("GCC unroll 64")
#include "domain/seed/sixteen_lanes.h"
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

void scheduled(const std::uint32_t*, std::uint32_t*) {
  throw fault::Bug("seed: the SHA instructions were asked for where this build has none");
}

template <void (*)(const std::uint32_t*, std::uint32_t*)>
void rowsInLanes(const std::uint8_t*, std::size_t, std::size_t, std::uint64_t, std::size_t, Words*) {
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

bool AgreesWithPortable(Hashing hashing) {
  // A message of three blocks, its row crossing from one word into the next and from the first
  // block into the second, sixteen rows from one that carries into the high half: every lane of
  // the vectors, both kinds of their blocks (the row's, and one every row shares) and each of
  // four messages in flight.
  constexpr std::size_t kBlocks = kMostRowBlocks, kRowAt = 61;
  std::uint8_t padded[kBlocks * kBlock];
  for (std::size_t i = 0; i < sizeof padded; ++i) padded[i] = static_cast<std::uint8_t>(i * 167 + 13);
  constexpr std::uint64_t kFirstRow = 0x00000001FFFFFFF9u;
  Words rows[kMostRows];
  HashRows(hashing, padded, kBlocks, kRowAt, kFirstRow, kMostRows, rows);
  Words expected[kMostRows];
  HashRows(Hashing::kPortable, padded, kBlocks, kRowAt, kFirstRow, kMostRows, expected);
  const std::uint8_t* messages[kMostLanes] = {padded, padded + kBlock, padded + 2 * kBlock, padded + kBlock / 2};
  Words lanes[kMostLanes];
  HashLanes(hashing, messages, kMostLanes, 1, lanes);
  bool same = std::equal(rows, rows + kMostRows, expected) && Hash(hashing, padded, kBlocks) == portable(padded, kBlocks);
  for (std::size_t l = 0; l < kMostLanes; ++l) same = same && lanes[l] == portable(messages[l], 1);
  return same;
}

Choice Choose(const std::vector<Hashing>& candidates, const std::function<bool(Hashing)>& agrees) {
  Choice choice;
  for (const Hashing hashing : candidates) {
    if (hashing == Hashing::kPortable) break;
    if (agrees(hashing)) {
      choice.hashing = hashing;
      break;
    }
    choice.distrusted.push_back(hashing);
  }
  return choice;
}

const Choice& Chosen() {
  static const Choice kChosen = [] {
    std::vector<Hashing> fastestFirst = Running();
    std::reverse(fastestFirst.begin(), fastestFirst.end());
    return Choose(fastestFirst);
  }();
  return kChosen;
}

Hashing Fastest() { return Chosen().hashing; }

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
    RowsInLanes<scheduled>(padded, blocks, rowAt, row, count, words);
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
