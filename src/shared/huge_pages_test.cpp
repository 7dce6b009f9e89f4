#include "shared/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace rvane::shared {
namespace {

constexpr std::size_t kHuge = std::size_t{2} << 20;

// The VmFlags of the mapping of /proc/self/smaps that holds the address; empty when none does.
std::string flagsAt(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
      inside = from <= at && at < to;
      continue;
    }
    if (inside && line.starts_with("VmFlags:")) return line;
  }
  return {};
}

bool marked(const void* address) { return flagsAt(address).find(" hg") != std::string::npos; }

// A mapping of five huge pages, its start on a huge page boundary, unmapped at the end.
class Mapped : public ::testing::Test {
 protected:
  void SetUp() override {
    void* raw = ::mmap(nullptr, 6 * kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(raw, MAP_FAILED);
    raw_ = static_cast<char*>(raw);
    base_ = raw_ + (kHuge - reinterpret_cast<std::uintptr_t>(raw_) % kHuge) % kHuge;
    if (flagsAt(base_).empty()) GTEST_SKIP() << "no /proc/self/smaps to read the advice back from";
  }
  void TearDown() override {
    if (raw_ != nullptr) ::munmap(raw_, 6 * kHuge);
  }
  char* raw_ = nullptr;
  char* base_ = nullptr;
};

TEST_F(Mapped, MarksOnlyTheWholeHugePagesInsideTheBuffer) {
  // From 100 bytes into the first huge page to 100 bytes into the fourth: the second and third
  // are whole inside it.
  AdviseHugePages(base_ + 100, 3 * kHuge);
  EXPECT_FALSE(marked(base_));
  EXPECT_TRUE(marked(base_ + kHuge));
  EXPECT_TRUE(marked(base_ + 3 * kHuge - 1));
  EXPECT_FALSE(marked(base_ + 3 * kHuge));
  // What the buffer holds is untouched by the advice.
  base_[kHuge] = 'x';
  EXPECT_EQ(base_[kHuge], 'x');
}

TEST_F(Mapped, LeavesABufferWithNoWholeHugePageAlone) {
  AdviseHugePages(base_ + 1, kHuge);
  AdviseHugePages(base_ + kHuge, kHuge - 1);
  AdviseHugePages(nullptr, 4 * kHuge);
  for (std::size_t page = 0; page < 5; ++page) EXPECT_FALSE(marked(base_ + page * kHuge)) << page;
}

// A list grown a room at a time holds what was put in it, in order, moved rather than copied,
// and its room grows four times over, so that a list of n elements moves each a third of a time
// on average; the room of a list of megabytes is marked before the first element moves in.
TEST(RoomForOneMore, KeepsTheElementsInOrderAndGrowsTheRoomFourTimes) {
  std::vector<std::unique_ptr<std::size_t>> list;
  std::vector<std::size_t> rooms;
  for (std::size_t i = 0; i < 1000; ++i) {
    RoomForOneMore(list);
    ASSERT_LT(list.size(), list.capacity());
    if (rooms.empty() || rooms.back() != list.capacity()) rooms.push_back(list.capacity());
    list.push_back(std::make_unique<std::size_t>(i));
  }
  for (std::size_t i = 0; i < list.size(); ++i) ASSERT_EQ(*list[i], i);
  EXPECT_EQ(rooms, (std::vector<std::size_t>{64, 256, 1024}));

  std::vector<std::uint64_t> large(kHuge);  // 16 MiB of room, full
  large.shrink_to_fit();
  if (large.capacity() != large.size()) GTEST_SKIP() << "the library keeps more room than asked for";
  RoomForOneMore(large);
  if (flagsAt(large.data()).empty()) GTEST_SKIP() << "no /proc/self/smaps to read the advice back from";
  const auto first = reinterpret_cast<std::uintptr_t>(large.data());
  EXPECT_TRUE(marked(reinterpret_cast<const char*>((first + 2 * kHuge) & ~(kHuge - 1))));
}

}  // namespace
}  // namespace rvane::shared
