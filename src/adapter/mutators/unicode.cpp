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

const mutator::Mutator& EmojiBasic() {
  static const placeholder m("UNI.emoji.basic");
  return m;
}

const mutator::Mutator& EmojiZWJSequence() {
  static const placeholder m("UNI.emoji.zwj_sequence");
  return m;
}

const mutator::Mutator& ZeroWidthSpace() {
  static const placeholder m("UNI.zero_width.space");
  return m;
}

const mutator::Mutator& NFCVsNFD() {
  static const placeholder m("UNI.normalization.nfc_vs_nfd");
  return m;
}

const mutator::Mutator& NonIdempotent() {
  static const placeholder m("UNI.normalization.non_idempotent");
  return m;
}

const mutator::Mutator& TurkishDotlessI() {
  static const placeholder m("UNI.case.turkish_dotless_i");
  return m;
}

}  // namespace rvane::mutators
