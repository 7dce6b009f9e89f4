#pragma once
// The hash of a text or a number for the process's open-addressed table (open_table.h). No
// table is ever read in the order of its slots, so nothing but the speed depends on it, and it
// may change freely.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rvane::shared {

// The last step of MurmurHash3: every bit of the input moves every bit of the output.
inline std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdu;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53u;
  x ^= x >> 33;
  return x;
}

// Eight bytes a step, then mixed: both the low bits and the high half are usable.
inline std::uint64_t HashText(std::string_view text) {
  std::uint64_t h = 0x9e3779b97f4a7c15u ^ text.size();
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w = 0;
    std::copy_n(text.data() + i, 8, reinterpret_cast<char*>(&w));
    h = (h ^ w) * 0xbf58476d1ce4e5b9u;
    h ^= h >> 31;
  }
  if (i < text.size()) {
    std::uint64_t w = 0;
    std::copy_n(text.data() + i, text.size() - i, reinterpret_cast<char*>(&w));
    h ^= w;
  }
  return Mix(h);
}

}  // namespace rvane::shared
