#include "domain/manifest/failure_kind.h"

#include <gtest/gtest.h>

namespace rvane::manifest {
namespace {

TEST(FailureKind, KnowsExactlyTheSixKinds) {
  const std::string six[] = {"undescribed",          "unimplemented",
                             "run_lacks_capability", "field_type_not_covered",
                             "scheme_not_covered",   "declined_by_mutator"};
  const std::string_view named[] = {FailureKind::Undescribed,        FailureKind::Unimplemented,
                                    FailureKind::RunLacksCapability, FailureKind::FieldTypeNotCovered,
                                    FailureKind::SchemeNotCovered,   FailureKind::DeclinedByMutator};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(named[i], six[i]);
    EXPECT_TRUE(FailureKind(six[i]).Known()) << six[i];
  }
  for (const char* other : {"", "refused", "Undescribed", "undescribed ", "declined by mutator"})
    EXPECT_FALSE(FailureKind(other).Known()) << '"' << other << '"';
}

TEST(FailureKind, EmptyIsTheKindOfAnAppliedEntry) {
  EXPECT_TRUE(FailureKind().Empty());
  EXPECT_FALSE(FailureKind().Known());
  EXPECT_FALSE(FailureKind(" ").Empty());
  EXPECT_EQ(FailureKind(FailureKind::DeclinedByMutator), FailureKind("declined_by_mutator"));
}

}  // namespace
}  // namespace rvane::manifest
