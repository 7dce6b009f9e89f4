#pragma once
// What the value tests share: the value a producer writes into a string, as a result of its
// own, so that a test asks a producer as the value source does and compares what it wrote.

#include <string>
#include <utility>

#include "fault/result.h"

namespace rvane::values::testing {

// What produce(args..., out) wrote into a fresh string, or its failure.
template <typename Produce, typename... Args>
fault::Result<std::string> Written(Produce&& produce, Args&&... args) {
  std::string out;
  if (fault::Status made = produce(std::forward<Args>(args)..., out); !made.ok()) return std::move(made).error();
  return out;
}

}  // namespace rvane::values::testing
