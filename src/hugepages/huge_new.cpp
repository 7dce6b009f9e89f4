// Large allocations on transparent huge pages.
//
// The big buffers of a run (a 48 MiB document read whole, the parser's index and tape over it,
// the vectors of a manifest's entries) are touched once from end to end. On machines where the
// kernel takes a fault for every 4 KiB page first touched, and virtual machines are such, that
// cost outweighs the work done on the data: verifying two 48 MiB documents spent more time in
// page faults than in parsing them. The kernel hands out 2 MiB pages only to memory a process
// marks for them (transparent huge pages in "madvise" mode), and malloc marks nothing unless
// told through an environment setting at start. So the program's operator new maps every
// allocation of 2 MiB or more itself, on a 2 MiB boundary, marked for huge pages; everything
// smaller goes to malloc as before.
//
// A large block starts 64 bytes past a 2 MiB boundary, where a header holds its mapped size and
// a check word that depends on the address; delete recognises a large block by both, and a
// pointer malloc gave cannot carry the check word by accident in practice. Linked into the
// program only, never into sanitizer builds, whose runtimes track allocations themselves.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kHuge = std::size_t{2} << 20;  // 2 MiB, the huge page size of x86-64
constexpr std::size_t kLarge = kHuge;                 // allocations from this size up
constexpr std::size_t kHeader = 64;                   // keeps every alignment up to 64

struct Header {
  std::size_t mapped;  // bytes mapped, from the base
  std::uintptr_t magic;
};
constexpr std::uintptr_t kMagic = 0x7276616e65687567;  // "rvanehug" in ASCII

bool isLarge(void* p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  if ((at & (kHuge - 1)) != kHeader) return false;
  const auto* h = reinterpret_cast<const Header*>(at - kHeader);
  return h->magic == (kMagic ^ at);
}

void* largeAllocate(std::size_t size) {
  const std::size_t need = (size + kHeader + kHuge - 1) / kHuge * kHuge;
  // Map one huge page more than needed, so that the block can start on a huge page boundary.
  void* raw = ::mmap(nullptr, need + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t base = (start + kHuge - 1) & ~(kHuge - 1);
  if (base > start) ::munmap(raw, base - start);
  const std::uintptr_t end = start + need + kHuge;
  if (end > base + need) ::munmap(reinterpret_cast<void*>(base + need), end - (base + need));
  ::madvise(reinterpret_cast<void*>(base), need, MADV_HUGEPAGE);
  auto* h = reinterpret_cast<Header*>(base);
  h->mapped = need;
  h->magic = kMagic ^ (base + kHeader);
  return reinterpret_cast<void*>(base + kHeader);
}

void* allocate(std::size_t size) {
  void* p = size >= kLarge ? largeAllocate(size) : std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  if (isLarge(p)) {
    auto* h = reinterpret_cast<Header*>(reinterpret_cast<std::uintptr_t>(p) - kHeader);
    ::munmap(h, h->mapped);
    return;
  }
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try { return allocate(size); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
