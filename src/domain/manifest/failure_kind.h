#pragma once
// Why an ordered defect was not applied, as a code a test can branch on: one of six, beside the
// failure reason that says the same in words. The manifest reader turns the word into its value
// once, and every writer writes it back as the same word.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace rvane::manifest {

// In the order of their words, which is the order a run's summary counts them in.
enum class FailureKind : std::uint8_t {
  kDeclinedByMutator,    // "declined_by_mutator": the value did not suit the damage
  kFieldTypeNotCovered,  // "field_type_not_covered"
  kRunLacksCapability,   // "run_lacks_capability"
  kSchemeNotCovered,     // "scheme_not_covered"
  kUndescribed,          // "undescribed": not in the catalog
  kUnimplemented,        // "unimplemented": no mutator in this build
};
// How many kinds there are: one past the last.
inline constexpr std::size_t kFailureKinds = static_cast<std::size_t>(FailureKind::kUnimplemented) + 1;

// The word a kind is written as in the manifest and its exports.
std::string_view Text(FailureKind kind);
// The kind a word names, compared byte for byte; none for any other text, the empty one too.
std::optional<FailureKind> ParseFailureKind(std::string_view word);

}  // namespace rvane::manifest
