// The replaced operator new is linked into this test binary as into the program.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;

std::uintptr_t offsetInHugePage(const void* p) { return reinterpret_cast<std::uintptr_t>(p) & (kHuge - 1); }

TEST(HugeNew, LargeBlocksStartJustPastAHugePageAndHoldTheirBytes) {
  for (std::size_t size : {kHuge, kHuge + 1, 3 * kHuge - 64, 3 * kHuge, 40 * kHuge + 12345}) {
    auto block = std::make_unique<unsigned char[]>(size);
    EXPECT_EQ(offsetInHugePage(block.get()), 64u) << size;
    std::memset(block.get(), 0xA5, size);
    EXPECT_EQ(block[0], 0xA5);
    EXPECT_EQ(block[size - 1], 0xA5);
  }
}

// What any operator new promises: a block aligned for every fundamental type, whose bytes are
// all the caller's, of every size on both sides of the size the replacement takes over at.
TEST(HugeNew, EveryBlockIsAlignedForAnyTypeAndHoldsEachOfItsBytes) {
  std::vector<std::unique_ptr<unsigned char[]>> blocks;
  const std::size_t sizes[] = {1, 7, 64, 4096, kHuge - 1, kHuge, kHuge + 1};
  for (std::size_t size : sizes) {
    blocks.push_back(std::make_unique<unsigned char[]>(size));
    unsigned char* block = blocks.back().get();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u) << size;
    for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<unsigned char>(i * 31 + size);
  }
  // Written all at once and read back afterwards: no two blocks overlap.
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < sizes[b]; ++i) wrong += blocks[b][i] != static_cast<unsigned char>(i * 31 + sizes[b]);
    EXPECT_EQ(wrong, 0u) << sizes[b];
  }
}

TEST(HugeNew, GrowingAndFreeingManyLargeBuffersKeepsWorking) {
  std::string text;
  for (int round = 0; round < 6; ++round) {
    text.assign(static_cast<std::size_t>(round + 1) * kHuge, static_cast<char>('a' + round));
    std::vector<std::uint64_t> numbers(kHuge / 4, static_cast<std::uint64_t>(round));
    EXPECT_EQ(text.back(), 'a' + round);
    EXPECT_EQ(numbers.back(), static_cast<std::uint64_t>(round));
  }
  void* nothrow = ::operator new(5 * kHuge, std::nothrow);
  ASSERT_NE(nothrow, nullptr);
  ::operator delete(nothrow);
  ::operator delete(nullptr);
}

}  // namespace
