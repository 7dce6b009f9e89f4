#pragma once
// Sinks for the tests of what writes through json::Sink: one that keeps every write apart, and
// one that refuses every write.

#include <string>
#include <string_view>
#include <vector>

#include "adapter/json/write.h"

namespace rvane::json::testing {

// Keeps every write apart, so a test can see how the bytes came.
class Recording final : public Sink {
 public:
  fault::Status Write(std::string_view bytes) override {
    writes.emplace_back(bytes);
    return fault::Ok();
  }
  std::string Text() const {
    std::string all;
    for (const std::string& w : writes) all += w;
    return all;
  }
  std::vector<std::string> writes;
};

// Refuses every write, and counts how often it was asked.
class Refusing final : public Sink {
 public:
  fault::Status Write(std::string_view) override {
    ++asked;
    return fault::Error::Plain("no space left on device");
  }
  int asked = 0;
};

}  // namespace rvane::json::testing
