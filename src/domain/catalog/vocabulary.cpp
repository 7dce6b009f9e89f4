#include "domain/catalog/vocabulary.h"

#include <algorithm>
#include <array>

namespace rvane::catalog {

namespace {

template <std::size_t N>
bool among(const std::array<std::string_view, N>& known, std::string_view word) {
  return std::find(known.begin(), known.end(), word) != known.end();
}

}  // namespace

bool KnownLayer(std::string_view layer) {
  static constexpr std::array<std::string_view, 9> layers = {"L0", "L1", "L2", "L3", "L4",
                                                             "L5", "SEC", "UNI", "REV"};
  return among(layers, layer);
}

bool KnownExpectation(std::string_view expectation) {
  static constexpr std::array<std::string_view, 3> expectations = {"rejection", "acceptance", "warning"};
  return among(expectations, expectation);
}

bool KnownConfidence(std::string_view confidence) {
  static constexpr std::array<std::string_view, 2> confidences = {"hard", "soft"};
  return among(confidences, confidence);
}

}  // namespace rvane::catalog
