#pragma once
// What the seed tests of the hashings share: messages and their padding, OpenSSL's digest of a
// message as the oracle, the check that rows hashed together are each row's own digest (which
// the tool's hashings and the sixteen lanes built in software both answer to), and the hashings
// as a test parameter, so that a test runs once for each and one this processor lacks is
// reported as skipped with what it needs, never passed in silence.

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "domain/seed/sha256.h"

namespace rvane::seed {

// The message padded as SHA-256 pads it: a 0x80 byte, zeros, and the length in bits as eight
// bytes, to whole blocks of 64.
inline std::vector<std::uint8_t> Padded(const std::vector<std::uint8_t>& message) {
  std::vector<std::uint8_t> padded = message;
  padded.push_back(0x80);
  while (padded.size() % 64 != 56) padded.push_back(0);
  const std::uint64_t bits = std::uint64_t{message.size()} * 8;
  for (int shift = 56; shift >= 0; shift -= 8) padded.push_back(static_cast<std::uint8_t>(bits >> shift));
  return padded;
}

// OpenSSL's one-shot digest, as words.
inline Words Reference(const std::vector<std::uint8_t>& message) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(message.data(), message.size(), digest);
  Words words;
  for (std::size_t i = 0; i < words.size(); ++i) {
    words[i] = std::uint32_t{digest[4 * i]} << 24 | std::uint32_t{digest[4 * i + 1]} << 16 |
               std::uint32_t{digest[4 * i + 2]} << 8 | digest[4 * i + 3];
  }
  return words;
}

inline std::vector<std::uint8_t> Message(std::size_t size, std::uint8_t salt) {
  std::vector<std::uint8_t> message(size);
  for (std::size_t i = 0; i < size; ++i) message[i] = static_cast<std::uint8_t>(i * 131 + salt * 7 + (i >> 3));
  return message;
}

// What HashRows does, by one hashing or another: count rows from row of the padded message of
// blocks blocks with its row at rowAt.
using RowsHashing = std::function<void(const std::uint8_t* padded, std::size_t blocks, std::size_t rowAt,
                                       std::uint64_t row, std::size_t count, Words* words)>;

// The rows of one message, hashed together, are the messages with each row written in at its
// place, hashed alone by OpenSSL: for every length of up to three blocks, a row at every place
// in the first two words, across the first block's end and at the message's end, every count
// of rows, and rows whose low half carries into the high one or that wrap past 2^64 - 1.
// Gives the first row that differs. The counts are those of HashRows unless given.
inline ::testing::AssertionResult RowsAreEachRowsOwnDigest(const RowsHashing& hashRows,
                                                           const std::vector<std::size_t>& counts = {1, 2, 4, 5, 9,
                                                                                                     kMostRows}) {
  const std::uint64_t starts[] = {0, 0xFFFFFFF8u, ~std::uint64_t{0} - 6, 0x0123456789ABCDEFu};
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
          Words words[kMostRows];
          hashRows(padded.data(), blocks, at, start, count, words);
          for (std::size_t l = 0; l < count; ++l) {
            std::vector<std::uint8_t> own = message;
            for (std::size_t i = 0; i < 8; ++i) own[at + i] = static_cast<std::uint8_t>((start + l) >> (56 - 8 * i));
            if (words[l] != Reference(own)) {
              return ::testing::AssertionFailure() << size << " bytes, row at " << at << ", " << count
                                                   << " rows from " << start << ": row " << l << " differs";
            }
          }
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// What a hashing needs of the processor, for the reason a test of it is skipped.
inline std::string Needs(Hashing hashing) {
  switch (hashing) {
    case Hashing::kPortable:
      return "nothing";
    case Hashing::kInstructions:
      return "the SHA extensions with SSE4.1 and SSSE3";
    case Hashing::kVectors:
      return "AVX-512F, saved by the system, beside the SHA extensions (its lanes are also tested in "
             "software, by SixteenLanes)";
  }
  return "a hashing outside the set";
}

inline constexpr Hashing kEveryHashing[] = {Hashing::kPortable, Hashing::kInstructions, Hashing::kVectors};

// A test of one hashing, given as its parameter, skipped with its reason where it does not run.
class OfEveryHashing : public ::testing::TestWithParam<Hashing> {
 protected:
  void SetUp() override {
    if (!Runs(GetParam())) {
      GTEST_SKIP() << "the " << Name(GetParam()) << " hashing does not run on this processor, which lacks "
                   << Needs(GetParam());
    }
  }
};

// A hashing by its name in a test's output.
inline void PrintTo(Hashing hashing, std::ostream* out) { *out << Name(hashing); }

inline std::string HashingName(const ::testing::TestParamInfo<Hashing>& info) { return std::string(Name(info.param)); }

}  // namespace rvane::seed
