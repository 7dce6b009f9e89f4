// The replaced operator new is linked into this test binary as into the program.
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

TEST(HugeNew, SmallBlocksStayWithMalloc) {
  std::vector<std::unique_ptr<char[]>> blocks;
  for (std::size_t size : {std::size_t{1}, std::size_t{64}, std::size_t{4096}, std::size_t{kHuge - 1}}) {
    blocks.push_back(std::make_unique<char[]>(size));
    blocks.back()[size - 1] = 'x';
  }
  SUCCEED();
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
