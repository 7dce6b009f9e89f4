#include "domain/catalog/vocabulary.h"

#include <algorithm>
#include <array>

#include "shared/text.h"

namespace rvane::catalog {

namespace {

// Every layer name the catalog knows, in its order, and those a policy may name: all but SEC.
constexpr std::array<std::string_view, 9> kLayers = {"L0", "L1", "L2", "L3", "L4", "L5", "SEC", "UNI", "REV"};
constexpr std::array<std::string_view, 8> kAskable = {"L0", "L1", "L2", "L3", "L4", "L5", "UNI", "REV"};

// Each value's word, in the order of the enumerators.
constexpr std::array<std::string_view, 3> kExpectations = {"rejection", "acceptance", "warning"};
constexpr std::array<std::string_view, 2> kConfidences = {"hard", "soft"};

}  // namespace

bool KnownLayer(std::string_view layer) { return std::find(kLayers.begin(), kLayers.end(), layer) != kLayers.end(); }

std::span<const std::string_view> AskableLayers() { return kAskable; }

std::string_view Text(Expectation expectation) { return kExpectations[static_cast<std::size_t>(expectation)]; }

std::string_view Text(Confidence confidence) { return kConfidences[static_cast<std::size_t>(confidence)]; }

std::optional<Expectation> ParseExpectation(std::string_view word) { return shared::ValueOfWord<Expectation>(kExpectations, word); }

std::optional<Confidence> ParseConfidence(std::string_view word) { return shared::ValueOfWord<Confidence>(kConfidences, word); }

bool Taken(Expectation expectation) {
  switch (expectation) {
    case Expectation::kRejection:
      return false;
    case Expectation::kAcceptance:
    case Expectation::kWarning:
      return true;
  }
  return false;  // not reached: every enumerator is answered above
}

Reach ReachOf(std::string_view layer) {
  if (layer == "L0") return Reach::kBytes;
  if (layer == "L1") return Reach::kContainer;
  if (layer == "L5") return Reach::kRows;
  return Reach::kValue;
}

bool KeepsTheColumnsKind(std::string_view layer) { return layer == "REV"; }

}  // namespace rvane::catalog
