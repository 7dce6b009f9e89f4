#include "domain/manifest/failure_kind.h"

#include <array>

#include "shared/text.h"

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
  return shared::ValueOfWord<FailureKind>(kWords, word);
}

}  // namespace rvane::manifest
