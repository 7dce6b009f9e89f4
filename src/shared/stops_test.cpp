#include "shared/stops.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

namespace rvane::shared {
namespace {

// The scanner every build runs (sixteen bytes at once where SSE2 is there) and the portable one
// a build without SSE2 runs alone: each is held to every case, so a fault in the portable one
// shows on this machine too.
struct Scanner {
  const char* name;
  std::size_t (*first)(const Stops&, const char*, std::size_t, std::size_t);
};
const Scanner kScanners[] = {{"FirstStop", FirstStop}, {"FirstStopByByte", FirstStopByByte}};
// The same with the entry for sets of bytes only, for the cases whose sets have no floor.
const Scanner kByteScanners[] = {
    {"FirstStop", FirstStop}, {"FirstByteStop", FirstByteStop}, {"FirstStopByByte", FirstStopByByte}};

// Every place of a stop, before, inside and after a block of sixteen, and none at all, from the
// start and from just past the stop: the compared blocks, the last sixteen compared again and
// the byte loop of a short text have to agree.
TEST(FirstStop, FindsTheFirstStopAtEveryPlace) {
  const Stops stops = Stops::Of(',', '"', '\n', '\r');
  for (const Scanner& scan : kByteScanners) {
    for (std::size_t size : {0u, 1u, 7u, 8u, 9u, 12u, 15u, 16u, 17u, 40u}) {
      const std::string plain(size, 'a');
      EXPECT_EQ(scan.first(stops, plain.data(), 0, plain.size()), size) << scan.name;
      for (std::size_t at = 0; at < size; ++at) {
        for (char stop : {',', '"', '\n', '\r'}) {
          std::string text = plain;
          text[at] = stop;
          if (at + 1 < size) text[size - 1] = ',';
          EXPECT_EQ(scan.first(stops, text.data(), 0, text.size()), at) << scan.name << " " << size << " " << at;
          EXPECT_EQ(scan.first(stops, text.data(), at + 1, text.size()), at + 1 < size ? size - 1 : size)
              << scan.name;
        }
      }
    }
    // A byte above 127 whose low seven bits are a stop is no stop.
    const std::string high = "\xac\xa2\x8a\x8d zażółć gęślą jaźń \xac\xa2\x8a\x8d";
    EXPECT_EQ(scan.first(stops, high.data(), 0, high.size()), high.size()) << scan.name;
    EXPECT_EQ(scan.first(stops, (high + ",").data(), 0, high.size() + 1), high.size()) << scan.name;
  }
}

// Sets of fewer bytes and sets with a floor, each byte of the 256 placed alone in a text of
// forty bytes at a place inside the first block and at one in the last, partial one: a stop is
// found there, any other byte is passed over.
TEST(FirstStop, StopsExactlyTheBytesOfTheSet) {
  struct Case {
    const char* name;
    Stops stops;
    bool (*stop)(unsigned char);
  };
  const Case cases[] = {
      {"a quote and a line feed", Stops::Of('"', '\n', '"', '\n'),
       [](unsigned char c) { return c == '"' || c == '\n'; }},
      {"from 0x80 up", Stops::Below(0), [](unsigned char c) { return c >= 0x80; }},
      {"a comma and from 0x80 up", Stops::Of(',', ',', ',', ',', 0),
       [](unsigned char c) { return c == ',' || c >= 0x80; }},
      {"below a space", Stops::Below(' '), [](unsigned char c) { return c < ' ' || c >= 0x80; }},
      {"an SQL literal", Stops::Of('\'', '\\', '$', 0x7f, ' '),
       [](unsigned char c) { return c < ' ' || c >= 0x7f || c == '\'' || c == '\\' || c == '$'; }},
      {"a NUL and a semicolon", Stops::Of(0, ';', 0, ';'), [](unsigned char c) { return c == 0 || c == ';'; }},
  };
  for (const Case& c : cases) {
    const std::span<const Scanner> fit = c.stops.floor == -128 ? std::span<const Scanner>(kByteScanners)
                                                                : std::span<const Scanner>(kScanners);
    for (const Scanner& scan : fit) {
      for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        const char filler = c.stop('a') ? 'b' : 'a';
        for (const std::size_t at : {std::size_t{5}, std::size_t{37}}) {
          std::string text(40, filler);
          text[at] = static_cast<char>(b);
          EXPECT_EQ(scan.first(c.stops, text.data(), 0, text.size()), c.stop(b) ? at : text.size())
              << c.name << " " << scan.name << " byte " << byte << " at " << at;
        }
        // And in a text of two hundred bytes, in each block of 64 and in the sixteens after them.
        for (const std::size_t at : {std::size_t{0}, std::size_t{70}, std::size_t{150}, std::size_t{199}}) {
          std::string text(200, filler);
          text[at] = static_cast<char>(b);
          EXPECT_EQ(scan.first(c.stops, text.data(), 0, text.size()), c.stop(b) ? at : text.size())
              << c.name << " " << scan.name << " byte " << byte << " at " << at << " of 200";
          EXPECT_EQ(scan.first(c.stops, text.data(), 3, text.size()), c.stop(b) && at >= 3 ? at : text.size())
              << c.name << " " << scan.name << " byte " << byte << " at " << at << " of 200, from 3";
        }
        // And in a text of eleven bytes, compared as two eights, in each and where they overlap.
        for (const std::size_t at : {std::size_t{1}, std::size_t{4}, std::size_t{9}}) {
          std::string text(11, filler);
          text[at] = static_cast<char>(b);
          EXPECT_EQ(scan.first(c.stops, text.data(), 0, text.size()), c.stop(b) ? at : text.size())
              << c.name << " " << scan.name << " byte " << byte << " at " << at << " of 11";
        }
      }
    }
  }
}

// The mask of a block, in the scanner every build runs and in the portable one: every byte of
// the 256 alone at every one of the 64 places, in a block whose other bytes are no stop, sets
// its bit exactly when it is in the set; and a block of several stops sets all of their bits.
TEST(StopBits, SetsTheBitOfEveryStopInTheBlock) {
  struct Masker {
    const char* name;
    std::uint64_t (*bits)(const Stops&, const char*);
  };
  const Masker maskers[] = {{"StopBits", StopBits},
                            {"StopMasker", [](const Stops& s, const char* t) { return StopMasker(s).Of(t); }},
                            {"StopBitsByByte", StopBitsByByte}};
  struct Case {
    const char* name;
    Stops stops;
    bool (*stop)(unsigned char);
  };
  const Case cases[] = {
      {"a comma, a quote and the line ends", Stops::Of(',', '"', '\n', '\r'),
       [](unsigned char c) { return c == ',' || c == '"' || c == '\n' || c == '\r'; }},
      {"the first byte of a two-byte delimiter", Stops::Of(0xC2, '"', '\n', '\r'),
       [](unsigned char c) { return c == 0xC2 || c == '"' || c == '\n' || c == '\r'; }},
  };
  for (const Masker& m : maskers) {
    for (const Case& c : cases) {
      for (int byte = 0; byte < 256; ++byte) {
        for (unsigned at = 0; at < 64; ++at) {
          std::string block(64, 'a');
          block[at] = static_cast<char>(byte);
          const std::uint64_t want = c.stop(static_cast<unsigned char>(byte)) ? std::uint64_t{1} << at : 0;
          ASSERT_EQ(m.bits(c.stops, block.data()), want) << m.name << " " << c.name << " byte " << byte << " at " << at;
        }
      }
    }
    const std::string several = std::string("a,b\"c\r\nd") + std::string(53, 'x') + ",\"\n";
    ASSERT_EQ(several.size(), 64u);
    EXPECT_EQ(m.bits(cases[0].stops, several.data()),
              (std::uint64_t{1} << 1) | (std::uint64_t{1} << 3) | (std::uint64_t{1} << 5) | (std::uint64_t{1} << 6) |
                  (std::uint64_t{7} << 61))
        << m.name;
  }
}

// The tally of a line, in the scanner every build runs and in the portable one: every count of
// the counted byte at places in the blocks and in the last, partial one (whose bytes counted
// already must not count twice), a stop at every place or none, and bytes above 127 that are
// neither.
TEST(Tallied, CountsTheByteAndSeesAnyStopAtEveryPlace) {
  struct Tallier {
    const char* name;
    Tally (*tally)(const Stops&, unsigned char, const char*, std::size_t);
  };
  const Tallier talliers[] = {{"Tallied", Tallied}, {"TallyByByte", TallyByByte}};
  const Stops stops = Stops::Of('"', '\r', '\n', '\n');
  for (const Tallier& t : talliers) {
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 33u, 40u}) {
      std::string text(size, 'a');
      for (std::size_t at = 0; at < size; at += 3) text[at] = ',';
      const std::size_t commas = (size + 2) / 3;
      const Tally plain = t.tally(stops, ',', text.data(), text.size());
      EXPECT_FALSE(plain.stopped) << t.name << " " << size;
      EXPECT_EQ(plain.counted, commas) << t.name << " " << size;
      for (std::size_t at = 1; at < size; at += 3) {
        for (char stop : {'"', '\r', '\n'}) {
          std::string stopped = text;
          stopped[at] = stop;
          const Tally got = t.tally(stops, ',', stopped.data(), stopped.size());
          EXPECT_TRUE(got.stopped) << t.name << " " << size << " " << at;
          EXPECT_EQ(got.counted, commas) << t.name << " " << size << " " << at;
        }
      }
    }
    const std::string high = "\xac\xa2\x8a\x8d za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 g\xc4\x99\xc5\x9bl\xc4\x85 \xac\xa2\x8a\x8d;";
    const Tally got = t.tally(stops, ';', high.data(), high.size());
    EXPECT_FALSE(got.stopped) << t.name;
    EXPECT_EQ(got.counted, 1u) << t.name;
  }
}

}  // namespace
}  // namespace rvane::shared
