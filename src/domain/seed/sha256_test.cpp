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
  std::vector<Hashing> hashings{Hashing::kPortable};
  if (Runs(Hashing::kInstructions)) hashings.push_back(Hashing::kInstructions);
  for (const Hashing hashing : hashings) {
    for (std::size_t size = 0; size <= 5 * 64; ++size) {
      SCOPED_TRACE(std::to_string(size) + (hashing == Hashing::kPortable ? " bytes, portable" : " bytes, instructions"));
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

TEST(Sha256, TheFastestHashingRunsHere) { EXPECT_TRUE(Runs(Fastest())); }

}  // namespace
}  // namespace rvane::seed
