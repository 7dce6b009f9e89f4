// PLACEHOLDER: replaced by the real mutators.
#include "adapter/mutators/library.h"

namespace rvane::mutators {

namespace {

class placeholder final : public mutator::Mutator {
 public:
  explicit placeholder(std::string_view id) : id_(id) {}
  std::string_view ID() const override { return id_; }
  mutator::Outcome Damage(const mutator::Target&) const override { return mutator::Outcome::Skipped("not written yet"); }
 private:
  std::string_view id_;
};

}  // namespace

const mutator::Mutator& ChecksumOffByOne() {
  static const placeholder m("L3.checksum.off_by_one");
  return m;
}

const mutator::Mutator& ChecksumTransposedDigits() {
  static const placeholder m("L3.checksum.transposed_digits");
  return m;
}

const mutator::Mutator& RangeUnassigned() {
  static const placeholder m("L3.range.unassigned");
  return m;
}

const mutator::Mutator& NationalIDVsBirthdate() {
  static const placeholder m("L4.coherence.national_id_vs_birthdate");
  return m;
}

const mutator::Mutator& NationalIDVsGender() {
  static const placeholder m("L4.coherence.national_id_vs_gender");
  return m;
}

}  // namespace rvane::mutators
