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

const mutator::Mutator& StringInNumeric() {
  static const placeholder m("L2.type.string_in_numeric");
  return m;
}

const mutator::Mutator& StringEmpty() {
  static const placeholder m("L2.string.empty");
  return m;
}

const mutator::Mutator& ExceedsMaxLength() {
  static const placeholder m("L2.string.exceeds_maxlength");
  return m;
}

}  // namespace rvane::mutators
