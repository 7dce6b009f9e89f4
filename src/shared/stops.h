#pragma once
// Finding the first of a few bytes in a run of text, sixteen bytes compared at once: what the
// CSV reader (the end of a run of field text, the end of a run of ASCII), the CSV writer (a
// reason to quote a field or a line) and the SQL writer (a text that needs no escaping) spend
// their time on. A Stops is a plain value, made once per file or once for the program.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rvane::shared {

struct Stops {
  unsigned char table[256] = {};
  unsigned char bytes[4] = {};
  bool hasBytes = true;      // false when only the floor makes stops
  signed char floor = -128;  // a byte below it, read as signed, is a stop: none by default

  // The set of the four bytes given; a byte may repeat to make a set of fewer.
  static constexpr Stops Of(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
    Stops s;
    const unsigned char given[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
      s.table[given[i]] = 1;
      s.bytes[i] = given[i];
    }
    return s;
  }
  // The same, and every byte that, read as a signed char, is below floor: 0 adds every byte
  // from 0x80 up, a space adds those and the control characters below it.
  static constexpr Stops Of(unsigned char a, unsigned char b, unsigned char c, unsigned char d,
                            signed char floor) {
    Stops s = Below(floor);
    const unsigned char given[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
      s.table[given[i]] = 1;
      s.bytes[i] = given[i];
    }
    s.hasBytes = true;
    return s;
  }
  // Only the bytes that, read as a signed char, are below floor.
  static constexpr Stops Below(signed char floor) {
    Stops s;
    s.hasBytes = false;
    s.floor = floor;
    for (int byte = 0; byte < 256; ++byte) {
      if (static_cast<signed char>(byte) < floor) s.table[byte] = 1;
    }
    return s;
  }
};

// The first index from from on, below end, of text that holds one of the stops; end when none.
// One byte at a time through the table: what a build without SSE2 runs, and what a scan of
// fewer than sixteen bytes runs. Every build compiles it, and the tests hold it to the same
// cases as FirstStop.
inline std::size_t FirstStopByByte(const Stops& stops, const char* text, std::size_t from, std::size_t end) {
  while (from < end && !stops.table[static_cast<unsigned char>(text[from])]) ++from;
  return from;
}

#if defined(__SSE2__)
// A set's four bytes, each in every lane of a block, and the lanes of a block that hold one of
// them: what the scanner and the tally compare.
struct ByteLanes {
  explicit ByteLanes(const Stops& stops)
      : a(_mm_set1_epi8(static_cast<char>(stops.bytes[0]))),
        b(_mm_set1_epi8(static_cast<char>(stops.bytes[1]))),
        c(_mm_set1_epi8(static_cast<char>(stops.bytes[2]))),
        d(_mm_set1_epi8(static_cast<char>(stops.bytes[3]))) {}
  __m128i In(__m128i v) const {
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)),
                        _mm_or_si128(_mm_cmpeq_epi8(v, c), _mm_cmpeq_epi8(v, d)));
  }
  __m128i a, b, c, d;
};

// FirstStop for one kind of set, sixteen bytes a step, compared only with what the set has: its
// bytes, its floor or both. A text of sixteen bytes or more ends with its last sixteen compared
// once more, which is exact: the bytes compared twice held no stop the first time. A text of
// eight to fifteen bytes is compared as its first eight and its last eight in the same way,
// which the short fields and names of most lines are; a shorter one goes byte by byte.
template <bool withBytes, bool withFloor>
[[gnu::always_inline]] inline std::size_t FirstStopIn(const Stops& stops, const char* text, std::size_t from,
                                                      std::size_t end) {
  const ByteLanes bytes(stops);
  const __m128i below = _mm_set1_epi8(stops.floor);
  // The lanes of the sixteen bytes at at that hold a stop, as a bit mask.
  const auto stopLanes = [&](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i hit = _mm_setzero_si128();
    if constexpr (withBytes) hit = bytes.In(v);
    if constexpr (withFloor) hit = _mm_or_si128(hit, _mm_cmplt_epi8(v, below));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  };
  // The same for the eight bytes at at, loaded into the low lanes; the high lanes, zero, are
  // masked off, as a zero byte may be a stop.
  const auto lowLanes = [&](const char* at) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
    __m128i hit = _mm_setzero_si128();
    if constexpr (withBytes) hit = bytes.In(v);
    if constexpr (withFloor) hit = _mm_or_si128(hit, _mm_cmplt_epi8(v, below));
    return static_cast<unsigned>(_mm_movemask_epi8(hit)) & 0xFFu;
  };
  const std::size_t start = from;
  if constexpr (!withBytes && withFloor) {
    // Every byte from 0x80 up and nothing else, as the check of UTF-8 looks for the end of a
    // run of ASCII: the high bits of four blocks joined tell at once whether any of 64 bytes is
    // one, and the blocks of sixteen below find which.
    if (stops.floor == 0) {
      const auto at = [&](std::size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)); };
      for (; from + 64 <= end; from += 64) {
        const __m128i joined =
            _mm_or_si128(_mm_or_si128(at(from), at(from + 16)), _mm_or_si128(at(from + 32), at(from + 48)));
        if (_mm_movemask_epi8(joined) != 0) break;
      }
    }
  }
  for (; from + 16 <= end; from += 16) {
    if (const unsigned lanes = stopLanes(text + from)) return from + static_cast<std::size_t>(__builtin_ctz(lanes));
  }
  if (from >= end) return from;
  if (from == start) {
    if (end - from < 8) return FirstStopByByte(stops, text, from, end);
    if (const unsigned lanes = lowLanes(text + from)) return from + static_cast<std::size_t>(__builtin_ctz(lanes));
    const unsigned lanes = lowLanes(text + end - 8);
    return lanes == 0 ? end : end - 8 + static_cast<std::size_t>(__builtin_ctz(lanes));
  }
  const unsigned lanes = stopLanes(text + end - 16);
  return lanes == 0 ? end : end - 16 + static_cast<std::size_t>(__builtin_ctz(lanes));
}
#endif

// The same, sixteen bytes compared at once where the processor can, for any set.
[[gnu::always_inline]] inline std::size_t FirstStop(const Stops& stops, const char* text, std::size_t from, std::size_t end) {
#if defined(__SSE2__)
  if (stops.floor == -128) return FirstStopIn<true, false>(stops, text, from, end);
  if (!stops.hasBytes) return FirstStopIn<false, true>(stops, text, from, end);
  return FirstStopIn<true, true>(stops, text, from, end);
#else
  return FirstStopByByte(stops, text, from, end);
#endif
}

// FirstStop for a set of bytes only (made by Of without a floor), with no choice of kind to make
// on each call: the CSV reader and writer ask once per field, and the choice cost the reader's
// survey a twenty-fifth of its time. Always inlined, since GCC 12 does not inline it by itself
// everywhere; most fields are short, so one step usually finds the end.
[[gnu::always_inline]] inline std::size_t FirstByteStop(const Stops& stops, const char* text, std::size_t from,
                                                        std::size_t end) {
#if defined(__SSE2__)
  return FirstStopIn<true, false>(stops, text, from, end);
#else
  return FirstStopByByte(stops, text, from, end);
#endif
}

// The stops among the 64 bytes at text, as a mask whose bit i is set when text[i] is one: a
// tokenizer that walks the set bits finds every delimiter, quote and line end of a block with
// one scan, instead of one scan for each field. All 64 bytes are read, so the caller keeps 64
// readable bytes past any place it asks about and masks off the bits past its text. The set is
// of bytes only (made by Of without a floor). One byte at a time: what a build without SSE2
// runs; every build compiles it, and the tests hold it to the same cases as StopBits.
inline std::uint64_t StopBitsByByte(const Stops& stops, const char* text) {
  std::uint64_t bits = 0;
  for (unsigned i = 0; i < 64; ++i) {
    if (stops.table[static_cast<unsigned char>(text[i])]) bits |= std::uint64_t{1} << i;
  }
  return bits;
}

// StopBits made ready once for a loop over many blocks: the set's bytes spread into the lanes
// of a block where the processor compares sixteen at once, which a loop that stores what it
// finds would otherwise have to read and spread again for every block, since a store may change
// any byte as far as the compiler knows. The set outlives it.
class StopMasker {
 public:
  explicit StopMasker(const Stops& stops)
      : stops_(stops)
#if defined(__SSE2__)
        ,
        lanes_(stops)
#endif
  {
  }
  // The mask of the 64 bytes at text, as StopBits gives it.
  [[gnu::always_inline]] std::uint64_t Of(const char* text) const {
#if defined(__SSE2__)
    const auto lanes = [&](unsigned at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lanes_.In(v))));
    };
    return lanes(0) | lanes(16) << 16 | lanes(32) << 32 | lanes(48) << 48;
#else
    return StopBitsByByte(stops_, text);
#endif
  }

 private:
  const Stops& stops_;
#if defined(__SSE2__)
  ByteLanes lanes_;
#endif
};

// The same, sixteen bytes compared at once where the processor can.
[[gnu::always_inline]] inline std::uint64_t StopBits(const Stops& stops, const char* text) {
  return StopMasker(stops).Of(text);
}

// What a text holds of a set of stops and of one byte counted apart: whether any stop is in
// it, and how often the counted byte is. The CSV writer asks it once a line, since a line joined
// from fields needs no quotes when it holds no quote or line break and its delimiter exactly as
// often as it was put there. The set is of bytes only (made by Of without a floor).
struct Tally {
  bool stopped = false;
  std::size_t counted = 0;
};

// One byte at a time: what a build without SSE2 runs, and what a text of fewer than sixteen
// bytes gets. Every build compiles it, and the tests hold it to the same cases as Tallied.
inline Tally TallyByByte(const Stops& stops, unsigned char counted, const char* text, std::size_t n) {
  Tally t;
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == counted) ++t.counted;
    if (stops.table[c]) t.stopped = true;
  }
  return t;
}

// The same, sixteen bytes a step where the processor can, the counted byte summed in two 64-bit
// lanes, which no text can overflow; never reads past the text. A text of sixteen bytes or more
// ends with its last sixteen, the lanes already counted masked off.
inline Tally Tallied(const Stops& stops, unsigned char counted, const char* text, std::size_t n) {
#if defined(__SSE2__)
  if (n >= 16) {
    const ByteLanes bytes(stops);
    const __m128i k = _mm_set1_epi8(static_cast<char>(counted));
    const __m128i one = _mm_set1_epi8(1);
    const __m128i zero = _mm_setzero_si128();
    __m128i hit = zero;
    __m128i seen = zero;
    const auto step = [&](std::size_t at, __m128i fresh) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
      hit = _mm_or_si128(hit, bytes.In(v));
      seen = _mm_add_epi64(seen, _mm_sad_epu8(_mm_and_si128(_mm_cmpeq_epi8(v, k), fresh), zero));
    };
    std::size_t from = 0;
    for (; from + 16 <= n; from += 16) step(from, one);
    if (from < n) {
      // Lane i of the last sixteen is new when i >= 16 - (n - from).
      const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
      const __m128i fresh = _mm_cmpgt_epi8(lanes, _mm_set1_epi8(static_cast<char>(15 - (n - from))));
      step(n - 16, _mm_and_si128(fresh, one));
    }
    std::uint64_t sums[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums), seen);
    return Tally{_mm_movemask_epi8(hit) != 0, static_cast<std::size_t>(sums[0] + sums[1])};
  }
#endif
  return TallyByByte(stops, counted, text, n);
}

}  // namespace rvane::shared
