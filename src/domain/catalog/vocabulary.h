#pragma once
// The words of the corruption catalog that other parts of the tool check values against:
// entry identifiers, layers, expectations and confidences, each a text with a known set.

#include <span>
#include <string>
#include <string_view>

namespace rvane::catalog {

// "<layer>.<family>.<name>", such as "L3.checksum.off_by_one"; compared byte for byte.
using ID = std::string;
// One of L0, L1, L2, L3, L4, L5, SEC, UNI, REV.
using Layer = std::string;
// What the application under test should do: rejection, acceptance or warning.
using Expectation = std::string;
// How sure that expectation is: hard or soft.
using Confidence = std::string;

bool KnownLayer(std::string_view layer);
// The layers a policy may name, in the catalog's order: every known one but SEC, a name the
// catalog reserves and describes no damage in.
std::span<const std::string_view> AskableLayers();
bool KnownExpectation(std::string_view expectation);
bool KnownConfidence(std::string_view confidence);

}  // namespace rvane::catalog
