#include "shared/stops.h"

#include <gtest/gtest.h>

#include <string>

namespace rvane::shared {
namespace {

// Every place of a stop, before, inside and after a block of sixteen, and none at all: the
// compared blocks and the byte loop after them have to agree.
TEST(FirstStop, FindsTheFirstStopAtEveryPlace) {
  const Stops stops = Stops::Of(',', '"', '\n', '\r');
  for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 40u}) {
    const std::string plain(size, 'a');
    EXPECT_EQ(FirstStop(stops, plain.data(), 0, plain.size()), size);
    for (std::size_t at = 0; at < size; ++at) {
      for (char stop : {',', '"', '\n', '\r'}) {
        std::string text = plain;
        text[at] = stop;
        if (at + 1 < size) text[size - 1] = ',';
        EXPECT_EQ(FirstStop(stops, text.data(), 0, text.size()), at) << size << " " << at;
        EXPECT_EQ(FirstStop(stops, text.data(), at + 1, text.size()), at + 1 < size ? size - 1 : size);
      }
    }
  }
  // A byte above 127 whose low seven bits are a stop is no stop.
  const std::string high = "\xac\xa2\x8a\x8d zażółć gęślą jaźń \xac\xa2\x8a\x8d";
  EXPECT_EQ(FirstStop(stops, high.data(), 0, high.size()), high.size());
  EXPECT_EQ(FirstStop(stops, (high + ",").data(), 0, high.size() + 1), high.size());
}

}  // namespace
}  // namespace rvane::shared
