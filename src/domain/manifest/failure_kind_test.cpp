#include "domain/manifest/failure_kind.h"

#include <gtest/gtest.h>

namespace rvane::manifest {
namespace {

// Each word reads as its kind and is written back as the same bytes, and the kinds stand in the
// order of their words, as a run's summary counts them.
TEST(FailureKind, EachWordReadsAsItsKindAndBack) {
  const struct {
    std::string_view word;
    FailureKind kind;
  } six[] = {{"declined_by_mutator", FailureKind::kDeclinedByMutator},
             {"field_type_not_covered", FailureKind::kFieldTypeNotCovered},
             {"run_lacks_capability", FailureKind::kRunLacksCapability},
             {"scheme_not_covered", FailureKind::kSchemeNotCovered},
             {"undescribed", FailureKind::kUndescribed},
             {"unimplemented", FailureKind::kUnimplemented}};
  static_assert(std::size(six) == kFailureKinds);
  for (std::size_t i = 0; i < kFailureKinds; ++i) {
    EXPECT_EQ(ParseFailureKind(six[i].word), six[i].kind) << six[i].word;
    EXPECT_EQ(Text(six[i].kind), six[i].word);
    EXPECT_EQ(static_cast<std::size_t>(six[i].kind), i);
    if (i > 0) {
      EXPECT_LT(six[i - 1].word, six[i].word);
    }
  }
  for (const char* other : {"", "refused", "Undescribed", "undescribed ", "declined by mutator"})
    EXPECT_EQ(ParseFailureKind(other), std::nullopt) << '"' << other << '"';
}

}  // namespace
}  // namespace rvane::manifest
