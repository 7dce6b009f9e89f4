#include "domain/catalog/vocabulary.h"

#include <algorithm>
#include <array>

namespace rvane::catalog {

namespace {

template <std::size_t N>
bool among(const std::array<std::string_view, N>& known, std::string_view word) {
  return std::find(known.begin(), known.end(), word) != known.end();
}

// Every layer name the catalog knows, in its order, and those a policy may name: all but SEC.
constexpr std::array<std::string_view, 9> kLayers = {"L0", "L1", "L2", "L3", "L4", "L5", "SEC", "UNI", "REV"};
constexpr std::array<std::string_view, 8> kAskable = {"L0", "L1", "L2", "L3", "L4", "L5", "UNI", "REV"};

}  // namespace

bool KnownLayer(std::string_view layer) { return among(kLayers, layer); }

std::span<const std::string_view> AskableLayers() { return kAskable; }

bool KnownExpectation(std::string_view expectation) {
  static constexpr std::array<std::string_view, 3> expectations = {"rejection", "acceptance", "warning"};
  return among(expectations, expectation);
}

bool KnownConfidence(std::string_view confidence) {
  static constexpr std::array<std::string_view, 2> confidences = {"hard", "soft"};
  return among(confidences, confidence);
}

}  // namespace rvane::catalog
