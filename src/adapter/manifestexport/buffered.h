#pragma once
// The 4096-byte write buffer every export writes through: lines go to the destination in big
// pieces, and the first refusal of the destination is kept so nothing more is sent after it,
// and turned into the export's own failure naming its file.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "adapter/json/write.h"
#include "fault/result.h"

namespace rvane::manifestexport {

class Buffered {
 public:
  static constexpr std::size_t kSize = 4096;

  Buffered(json::Sink& to, std::string_view file) : to_(to), file_(file) {}
  Buffered(const Buffered&) = delete;
  Buffered& operator=(const Buffered&) = delete;

  // Takes the bytes; they reach the destination when the buffer fills or on Flush. After a
  // refusal nothing more is taken.
  void Put(std::string_view bytes);
  // Sends what is buffered and gives the state: no failure, or the destination's first one.
  const fault::Status& Flush();
  // The destination's first refusal so far, or no failure.
  const fault::Status& State() const { return state_; }
  // The export's failure: the IO failure "cannot write <file>" wrapping the destination's first
  // refusal, or no failure.
  const fault::Status& Failure() {
    if (failure_.ok() && !state_.ok()) {
      failure_ = fault::Error::Wrap(fault::Kind::IO, state_.error(), "cannot write " + std::string(file_));
    }
    return failure_;
  }
  // True while the destination has refused nothing.
  bool Held() { return Failure().ok(); }

 private:
  void drain();

  json::Sink& to_;
  std::string_view file_;
  fault::Status failure_;
  std::array<char, kSize> buffer_{};
  std::size_t used_ = 0;
  fault::Status state_;
};

}  // namespace rvane::manifestexport
