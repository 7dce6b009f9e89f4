#pragma once
// Advice to the kernel that a large buffer about to be written from end to end be backed by
// transparent huge pages.
//
// The few big buffers of a run (a document of tens of megabytes read whole, the JSON parser's
// index, tape and strings over it) are each touched once from end to end. Where the kernel takes
// a fault for every 4 KiB page first touched, as virtual machines do, that costs more than the
// work done on the data: verifying two 48 MiB documents spent more time in page faults than in
// parsing them. The kernel gives 2 MiB pages only to memory a process marks for them
// (transparent huge pages in "madvise" mode), so the owner of such a buffer marks it here,
// before its first write; everything else stays as malloc gives it.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace rvane::shared {

// Marks the whole 2 MiB pages that lie inside [data, data + size) for transparent huge pages.
// A buffer that holds no whole huge page is left alone, and so is a system that declines: the
// advice changes how fast the buffer is first touched, never what it holds.
void AdviseHugePages(void* data, std::size_t size) noexcept;

// Room in v for one more element, with the new room marked before the elements move in: a list
// that grows to megabytes one element at a time is written from end to end, once in every room
// it has had. Room nothing is written to costs no memory, only addresses, so the room grows four
// times over while it is under 64 MiB, and each element is moved a third of a time on average
// rather than once; beyond that it doubles, so that the addresses asked for stay within twice
// what is used.
template <typename T>
void RoomForOneMore(std::vector<T>& v) {
  if (v.size() < v.capacity()) return;
  constexpr std::size_t kQuadrupled = std::size_t{64} << 20;
  std::vector<T> larger;
  const std::size_t room =
      std::max<std::size_t>(64, (v.capacity() * sizeof(T) < kQuadrupled ? 4 : 2) * v.capacity());
  larger.reserve(room);
  AdviseHugePages(larger.data(), room * sizeof(T));
  std::move(v.begin(), v.end(), std::back_inserter(larger));
  v.swap(larger);
}

}  // namespace rvane::shared
