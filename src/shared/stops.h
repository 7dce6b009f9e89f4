#pragma once
// Finding the first of up to four bytes in a run of text, sixteen bytes compared at once: what
// both the CSV reader (the end of a run of field text) and the CSV writer (a reason to quote a
// field) spend their time on. A Stops is a plain value, made once per file.

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rvane::shared {

struct Stops {
  unsigned char table[256] = {};
  unsigned char bytes[4] = {};

  // The set of the four bytes given; a byte may repeat to make a set of fewer.
  static Stops Of(unsigned char a, unsigned char b, unsigned char c, unsigned char d);
};

// The first index from from on, below end, of text that holds one of the stops; end when none.
// Inline, since it runs for every field read or written; most fields are short, so sixteen
// bytes compared at once usually find the end in one step.
inline std::size_t FirstStop(const Stops& stops, const char* text, std::size_t from, std::size_t end) {
#if defined(__SSE2__)
  const __m128i a = _mm_set1_epi8(static_cast<char>(stops.bytes[0]));
  const __m128i b = _mm_set1_epi8(static_cast<char>(stops.bytes[1]));
  const __m128i c = _mm_set1_epi8(static_cast<char>(stops.bytes[2]));
  const __m128i d = _mm_set1_epi8(static_cast<char>(stops.bytes[3]));
  while (from + 16 <= end) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, c), _mm_cmpeq_epi8(v, d)));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    from += 16;
  }
#endif
  while (from < end && !stops.table[static_cast<unsigned char>(text[from])]) ++from;
  return from;
}

}  // namespace rvane::shared
