#pragma once
// Finding the first of up to four bytes in a run of text, sixteen bytes compared at once: what
// both the CSV reader (the end of a run of field text) and the CSV writer (a reason to quote a
// field) spend their time on. A Stops is a plain value, made once per file.

#include <cstddef>
#include <string_view>

namespace rvane::fault {

struct Stops {
  unsigned char table[256] = {};
  unsigned char bytes[4] = {};

  // The set of the four bytes given; a byte may repeat to make a set of fewer.
  static Stops Of(unsigned char a, unsigned char b, unsigned char c, unsigned char d);
};

// The first index from from on, below end, of text that holds one of the stops; end when none.
std::size_t FirstStop(const Stops& stops, const char* text, std::size_t from, std::size_t end);

inline bool HasStop(const Stops& stops, std::string_view text) {
  return FirstStop(stops, text.data(), 0, text.size()) != text.size();
}

}  // namespace rvane::fault
