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

const mutator::Mutator& NameApostrophe() {
  static const placeholder m("REV.name.apostrophe");
  return m;
}

const mutator::Mutator& NameDiacritics() {
  static const placeholder m("REV.name.diacritics");
  return m;
}

const mutator::Mutator& NameNullSurname() {
  static const placeholder m("REV.name.null_surname");
  return m;
}

const mutator::Mutator& NameCJK() {
  static const placeholder m("REV.name.cjk");
  return m;
}

}  // namespace rvane::mutators
