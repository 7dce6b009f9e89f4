/*
 * Small pieces gather in one fixed array and reach the sink in order; the first refusal stays in
 * state_ and stops all later writes.
 */
#include "adapter/manifestexport/buffered.h"

#include <cstring>
#include <utility>

namespace rvane::manifestexport {

void Buffered::drain() {
  if (used_ == 0 || !state_.ok()) {
    used_ = 0;
    return;
  }
  const std::size_t n = used_;
  used_ = 0;
  if (fault::Status sent = to_.Write(std::string_view(buffer_.data(), n)); !sent.ok()) {
    state_ = std::move(sent).error();
  }
}

void Buffered::Put(std::string_view bytes) {
  if (!state_.ok()) return;
  // With 4000 bytes held, 96 more still fit, while 97 send the 4000 first.
  if (bytes.size() <= kSize - used_) {
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  // Held bytes must leave first, or a large piece written directly would overtake them.
  drain();
  if (!state_.ok()) return;
  if (bytes.size() >= kSize) {  // a piece as large as the buffer goes straight through
    if (fault::Status sent = to_.Write(bytes); !sent.ok()) state_ = std::move(sent).error();
    return;
  }
  std::memcpy(buffer_.data(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

const fault::Status& Buffered::Flush() {
  drain();
  return state_;
}

}  // namespace rvane::manifestexport
