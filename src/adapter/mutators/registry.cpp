/*
 * Keeps the mutators in one table ordered by identifier and answers from it what is implemented.
 * Lookup searches the table, Implemented lists it, and Coverage counts the catalog entries for
 * which Lookup finds nothing. Judging a policy is left to the damage selector.
 */
#include "adapter/mutators/registry.h"

#include <algorithm>
#include <array>

#include "adapter/mutators/library.h"
#include "app/damage/selector.h"

namespace rvane::mutators {

namespace {

// Sorted by identifier once, so a look-up is a binary search over eighteen rows.
const std::array<const mutator::Mutator*, 18>& registry() {
  // The language runs this initializer once, even when several threads make the first call
  // together.
  static const std::array<const mutator::Mutator*, 18> kRows = [] {
    // The size has to match the list: with fewer mutators than eighteen the remaining slots would
    // be null, and the sort reads each one's identifier.
    std::array<const mutator::Mutator*, 18> out = {
        &StringInNumeric(),  &StringEmpty(),     &ExceedsMaxLength(),      &ChecksumOffByOne(),
        &ChecksumTransposedDigits(), &RangeUnassigned(), &NationalIDVsBirthdate(),
        &NationalIDVsGender(), &EmojiBasic(),    &EmojiZWJSequence(),      &ZeroWidthSpace(),
        &NFCVsNFD(),         &NonIdempotent(),   &TurkishDotlessI(),       &NameApostrophe(),
        &NameDiacritics(),   &NameNullSurname(), &NameCJK(),
    };
    std::sort(out.begin(), out.end(),
              [](const mutator::Mutator* a, const mutator::Mutator* b) { return a->ID() < b->ID(); });
    return out;
  }();
  return kRows;
}

}  // namespace

const mutator::Mutator* Lookup(std::string_view id) {
  const auto& rows = registry();
  const auto at = std::lower_bound(rows.begin(), rows.end(), id,
                                   [](const mutator::Mutator* m, std::string_view v) { return m->ID() < v; });
  // For an unknown identifier lower_bound gives the next larger row or the end, so both checks are
  // needed before the row is returned.
  if (at == rows.end() || (*at)->ID() != id) return nullptr;
  return *at;
}

std::vector<std::string> Implemented() {
  std::vector<std::string> out;
  for (const mutator::Mutator* m : registry()) out.emplace_back(m->ID());
  return out;
}

std::vector<capability::Name> Brings() {
  return {capability::kUnicodeNormalization, capability::kCorpusUnicode,
          capability::kCorpusNamesInternational};
}

std::vector<std::string> Coverage::Layers() const {
  std::vector<std::string> out;
  for (const catalog::Entry& entry : described_.Entries())
    if (out.empty() || out.back() != entry.Layer) out.push_back(entry.Layer);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<recipe::Problem> Coverage::PolicyProblems(const recipe::Policy& policy,
                                                      const recipe::SchemaView& view) const {
  return damage::PolicyProblems(policy, described_, view);
}

std::int64_t Coverage::Unimplemented(std::string_view layer) const {
  std::int64_t n = 0;
  for (const catalog::Entry& entry : described_.InLayer(layer))
    if (Lookup(entry.ID) == nullptr) ++n;
  return n;
}

}  // namespace rvane::mutators
