/*
 * Narrows a buffer to its whole 2 MiB pages and advises the kernel on those alone.
 */
#include "shared/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace rvane::shared {

namespace {

constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;  // the huge page size of x86-64

}  // namespace

void AdviseHugePages(void* data, std::size_t size) noexcept {
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  // Start rounds up, end rounds down: 1 MiB to 5 MiB becomes 2 MiB to 4 MiB.
  const std::uintptr_t begin = (start + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t end = (start + size) & ~(kHuge - 1);
  if (data == nullptr || end <= begin) return;
  (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace rvane::shared
