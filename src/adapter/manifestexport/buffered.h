#pragma once
// The 4096-byte write buffer every export writes through: lines go to the destination in big
// pieces, and the first refusal of the destination is kept so nothing more is sent after it.

#include <array>
#include <cstddef>
#include <string_view>

#include "fault/result.h"
#include "json/write.h"

namespace rvane::manifestexport {

class Buffered {
 public:
  static constexpr std::size_t kSize = 4096;

  explicit Buffered(json::Sink& to) : to_(to) {}
  Buffered(const Buffered&) = delete;
  Buffered& operator=(const Buffered&) = delete;

  // Takes the bytes; they reach the destination when the buffer fills or on Flush. After a
  // refusal nothing more is taken.
  void Put(std::string_view bytes);
  // Sends what is buffered and gives the state: no failure, or the destination's first one.
  const fault::Status& Flush();
  // The destination's first refusal so far, or no failure.
  const fault::Status& State() const { return state_; }

 private:
  void drain();

  json::Sink& to_;
  std::array<char, kSize> buffer_{};
  std::size_t used_ = 0;
  fault::Status state_;
};

}  // namespace rvane::manifestexport
