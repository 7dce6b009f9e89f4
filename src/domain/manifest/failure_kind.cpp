#include "domain/manifest/failure_kind.h"

#include <algorithm>
#include <array>

namespace rvane::manifest {

namespace {

// Each kind's word, in the order of the enumerators.
constexpr std::array<std::string_view, kFailureKinds> kWords = {
    "declined_by_mutator", "field_type_not_covered", "run_lacks_capability",
    "scheme_not_covered",  "undescribed",            "unimplemented",
};

}  // namespace

std::string_view Text(FailureKind kind) { return kWords[static_cast<std::size_t>(kind)]; }

std::optional<FailureKind> ParseFailureKind(std::string_view word) {
  const auto at = std::find(kWords.begin(), kWords.end(), word);
  if (at == kWords.end()) return std::nullopt;
  return static_cast<FailureKind>(at - kWords.begin());
}

}  // namespace rvane::manifest
