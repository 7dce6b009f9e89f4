#pragma once
// Where the texts of a record read from a file live: blocks that never move once filled, so
// that every view a row holds into them stays valid for as long as the record does.

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rvane::response {

class Storage {
 public:
  Storage() = default;
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  // A copy of text that lives as long as the storage; the empty text needs no room.
  std::string_view Keep(std::string_view text);

  // Room for n values of a plain type, value-initialised, living as long as the storage.
  template <typename T>
  std::span<T> Room(std::size_t n) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    if (n == 0) return {};
    T* at = static_cast<T*>(take(n * sizeof(T), alignof(T)));
    std::uninitialized_value_construct_n(at, n);
    return {at, n};
  }

  // Bytes held, for the curious.
  std::size_t Size() const { return size_; }

 private:
  static constexpr std::size_t kBlockBytes = 256 * 1024;

  void* take(std::size_t bytes, std::size_t align);

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* at_ = nullptr;
  std::size_t left_ = 0;
  std::size_t size_ = 0;
};

}  // namespace rvane::response
