#include "domain/manifest/failure_kind.h"

#include <algorithm>
#include <array>

namespace rvane::manifest {

namespace {

// Constant from the start: there is nothing to fill, so nothing can race on it.
constexpr std::array<std::string_view, 6> failureKinds = {
    FailureKind::Undescribed,        FailureKind::Unimplemented,
    FailureKind::RunLacksCapability, FailureKind::FieldTypeNotCovered,
    FailureKind::SchemeNotCovered,   FailureKind::DeclinedByMutator,
};

}  // namespace

bool FailureKind::Known() const {
  return std::find(failureKinds.begin(), failureKinds.end(), text_) != failureKinds.end();
}

}  // namespace rvane::manifest
