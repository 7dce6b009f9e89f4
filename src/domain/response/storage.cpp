#include "domain/response/storage.h"

#include <cstring>
#include <memory>

namespace rvane::response {

std::string_view Storage::Keep(std::string_view text) {
  if (text.empty()) return {};
  char* to = static_cast<char*>(take(text.size(), 1));
  std::memcpy(to, text.data(), text.size());
  return {to, text.size()};
}

void* Storage::take(std::size_t bytes, std::size_t align) {
  void* at = at_;
  if (at_ == nullptr || std::align(align, bytes, at, left_) == nullptr) {
    // A value larger than a block gets a block of its own, and the block being filled stays
    // the one being filled.
    if (bytes > kBlockBytes / 4) {
      blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
      size_ += bytes;
      return blocks_.back().get();
    }
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(kBlockBytes));
    size_ += kBlockBytes;
    at_ = blocks_.back().get();
    left_ = kBlockBytes;
    at = at_;
  }
  // std::align moved at and shrank left_ by the padding; now take the bytes themselves.
  at_ = static_cast<std::byte*>(at) + bytes;
  left_ -= bytes;
  return at;
}

}  // namespace rvane::response
