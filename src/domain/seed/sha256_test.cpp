#include "domain/seed/sha256.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <string>
#include <vector>

namespace rvane::seed {
namespace {

// The message padded as SHA-256 pads it: a 0x80 byte, zeros, and the length in bits as eight
// bytes, to whole blocks of 64.
std::vector<std::uint8_t> Padded(const std::vector<std::uint8_t>& message) {
  std::vector<std::uint8_t> padded = message;
  padded.push_back(0x80);
  while (padded.size() % 64 != 56) padded.push_back(0);
  const std::uint64_t bits = std::uint64_t{message.size()} * 8;
  for (int shift = 56; shift >= 0; shift -= 8) padded.push_back(static_cast<std::uint8_t>(bits >> shift));
  return padded;
}

// OpenSSL's one-shot digest, as words.
Words Reference(const std::vector<std::uint8_t>& message) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(message.data(), message.size(), digest);
  Words words;
  for (std::size_t i = 0; i < words.size(); ++i) {
    words[i] = std::uint32_t{digest[4 * i]} << 24 | std::uint32_t{digest[4 * i + 1]} << 16 |
               std::uint32_t{digest[4 * i + 2]} << 8 | digest[4 * i + 3];
  }
  return words;
}

std::vector<std::uint8_t> Message(std::size_t size, std::uint8_t salt) {
  std::vector<std::uint8_t> message(size);
  for (std::size_t i = 0; i < size; ++i) message[i] = static_cast<std::uint8_t>(i * 131 + salt * 7 + (i >> 3));
  return message;
}

// Every hashing the processor runs gives OpenSSL's digest for messages of every length up to
// five blocks, alone and side by side in every number of lanes; the messages of the lanes
// differ so that a mixed-up lane shows.
TEST(Sha256, EveryHashingGivesTheDigestOfEveryLength) {
  for (const Hashing hashing : Running()) {
    const std::string name(Name(hashing));
    for (std::size_t size = 0; size <= 5 * 64; ++size) {
      SCOPED_TRACE(std::to_string(size) + " bytes, " + name);
      std::vector<std::vector<std::uint8_t>> plain;
      std::vector<std::vector<std::uint8_t>> padded;
      const std::uint8_t* messages[kMostLanes];
      for (std::size_t l = 0; l < kMostLanes; ++l) {
        plain.push_back(Message(size, static_cast<std::uint8_t>(l + 1)));
        padded.push_back(Padded(plain.back()));
      }
      for (std::size_t l = 0; l < kMostLanes; ++l) messages[l] = padded[l].data();
      const std::size_t blocks = padded[0].size() / 64;
      ASSERT_EQ(Hash(hashing, messages[0], blocks), Reference(plain[0]));
      for (std::size_t count = 1; count <= kMostLanes; ++count) {
        Words words[kMostLanes];
        HashLanes(hashing, messages, count, blocks, words);
        for (std::size_t l = 0; l < count; ++l) ASSERT_EQ(words[l], Reference(plain[l])) << count << " lanes, lane " << l;
      }
    }
  }
}

// The rows of one message, hashed together, are the messages with each row written in at its
// place, hashed alone by OpenSSL: for every length of up to three blocks, a row at every place
// in the first two words, across the first block's end and at the message's end, every count
// of rows, and rows whose low half carries into the high one or that wrap past 2^64 - 1.
TEST(Sha256, RowsOfOneMessageAreEachRowsOwnDigest) {
  const std::uint64_t starts[] = {0, 0xFFFFFFF8u, ~std::uint64_t{0} - 6, 0x0123456789ABCDEFu};
  const std::size_t counts[] = {1, 2, 4, 5, 9, kMostRows};
  for (const Hashing hashing : Running()) {
    const std::string name(Name(hashing));
    for (std::size_t size = 8; size <= 3 * 64 - 9; ++size) {
      const std::vector<std::uint8_t> message = Message(size, 3);
      const std::vector<std::uint8_t> padded = Padded(message);
      const std::size_t blocks = padded.size() / 64;
      std::vector<std::size_t> places{0, 1, 2, 3, 5, 7, size - 8};
      for (std::size_t at = 56; at <= 60 && at + 8 <= size; ++at) places.push_back(at);
      for (const std::size_t at : places) {
        if (at + 8 > size) continue;
        for (const std::uint64_t start : starts) {
          for (const std::size_t count : counts) {
            SCOPED_TRACE(std::to_string(size) + " bytes, row at " + std::to_string(at) + ", " +
                         std::to_string(count) + " rows from " + std::to_string(start) + ", " + name);
            Words words[kMostRows];
            HashRows(hashing, padded.data(), blocks, at, start, count, words);
            for (std::size_t l = 0; l < count; ++l) {
              std::vector<std::uint8_t> own = message;
              for (std::size_t i = 0; i < 8; ++i) own[at + i] = static_cast<std::uint8_t>((start + l) >> (56 - 8 * i));
              ASSERT_EQ(words[l], Reference(own)) << "row " << l;
            }
          }
        }
      }
    }
  }
}

TEST(Sha256, TheFastestHashingRunsHere) { EXPECT_TRUE(Runs(Fastest())); }

}  // namespace
}  // namespace rvane::seed
