#pragma once
// The words of the corruption catalog that other parts of the tool check values against:
// entry identifiers and layers, texts with a known set, and expectations and confidences,
// closed sets held as enums. The readers turn a word into its value once, and every writer
// writes the value back as the same word; nothing else handles the words.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rvane::catalog {

// "<layer>.<family>.<name>", such as "L3.checksum.off_by_one"; compared byte for byte.
using ID = std::string;
// One of L0, L1, L2, L3, L4, L5, SEC, UNI, REV.
using Layer = std::string;

// What the application under test should do with a damaged value.
enum class Expectation : std::uint8_t { kRejection, kAcceptance, kWarning };
// How sure that expectation is: a hard one fails a verify run when it is not met.
enum class Confidence : std::uint8_t { kHard, kSoft };

bool KnownLayer(std::string_view layer);
// The layers a policy may name, in the catalog's order: every known one but SEC, a name the
// catalog reserves and describes no damage in.
std::span<const std::string_view> AskableLayers();

// The word a value is written as: "rejection", "acceptance", "warning"; "hard", "soft".
std::string_view Text(Expectation expectation);
std::string_view Text(Confidence confidence);
// The value a word names, compared byte for byte; none for any other text.
std::optional<Expectation> ParseExpectation(std::string_view word);
std::optional<Confidence> ParseConfidence(std::string_view word);

// Whether the application is expected to take the value, marked or not: acceptance or warning.
bool Taken(Expectation expectation);

// What a layer's damage reaches: the file's bytes (L0), its container of lines and fields (L1),
// a set of rows together (L5), or one value (every other layer).
enum class Reach : std::uint8_t { kBytes, kContainer, kRows, kValue };
Reach ReachOf(std::string_view layer);
// Whether a layer's damage writes a value still valid in its column's own kind (REV), so that
// an application taking it takes no changed text.
bool KeepsTheColumnsKind(std::string_view layer);

}  // namespace rvane::catalog
