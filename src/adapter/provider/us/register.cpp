// Building the postal register and its indexes, once.

#include "adapter/provider/us/register.h"

#include <algorithm>

#include "fault/defect.h"

namespace rvane::us {
namespace {

const std::vector<std::string>& none() {
  static const std::vector<std::string> empty;
  return empty;
}


}  // namespace

fault::Result<PostalRegistry> PostalRegistry::From(const corpus::List& lines) {
  PostalRegistry r;
  r.entries_.reserve(lines.size());
  for (const auto& line : lines) {
    const auto first = line.find('|');
    const auto second = first == std::string::npos ? first : line.find('|', first + 1);
    if (second == std::string::npos || line.find('|', second + 1) != std::string::npos) {
      return fault::Error::Plain(
          "us: the postal registry has a line that is not code, place and region: " + line);
    }
    r.entries_.push_back(PostalEntry{line.substr(0, first),
                                     {line.substr(first + 1, second - first - 1),
                                      line.substr(second + 1)}});
  }
  r.names_.reserve(r.entries_.size());
  for (const auto& e : r.entries_) r.names_.push_back(e.place.Name);
  r.regions_.reserve(r.entries_.size());
  for (const auto& e : r.entries_) r.regions_.push_back(e.place.Region);
  r.codes_.reserve(r.entries_.size());
  for (const auto& e : r.entries_) r.codes_.push_back(e.code);
  // The built-in list is sorted by code already; the order of positions keeps IndexOf right for
  // any list, and a stable sort puts the first of two equal codes first.
  r.byCode_.resize(r.codes_.size());
  for (std::size_t i = 0; i < r.byCode_.size(); ++i) r.byCode_[i] = i;
  std::stable_sort(r.byCode_.begin(), r.byCode_.end(),
                   [&r](std::size_t a, std::size_t b) { return r.codes_[a] < r.codes_[b]; });
  By<std::size_t> entryOf;
  std::vector<Named> byName;  // one entry per place name, in register order
  for (const auto& e : r.entries_) {
    auto [at, fresh] = entryOf.try_emplace(e.place.Name, byName.size());
    if (fresh) byName.push_back(Named{e.place.Name, {}, {}, {}});
    Named& entry = byName[at->second];
    entry.regions.push_back(e.place.Region);
    entry.codes.push_back(e.code);
    auto it = std::find_if(entry.codesByRegion.begin(), entry.codesByRegion.end(),
                           [&e](const auto& kept) { return kept.first == e.place.Region; });
    if (it == entry.codesByRegion.end()) {
      it = entry.codesByRegion.insert(it, {e.place.Region, {}});
    }
    it->second.push_back(e.code);
  }
  for (const auto& e : r.entries_) r.codesByRegion_[e.place.Region].push_back(e.code);
  // At most half the slots full, so a search ends after a step or two.
  std::size_t slots = 16;
  while (slots < 2 * byName.size()) slots *= 2;
  r.nameSlots_.resize(slots);
  for (Named& entry : byName) {
    std::size_t at = Hash{}(entry.name) & (slots - 1);
    while (!r.nameSlots_[at].codes.empty()) at = (at + 1) & (slots - 1);
    r.nameSlots_[at] = std::move(entry);
  }
  return r;
}

const PostalRegistry::Named* PostalRegistry::named(std::string_view name) const {
  if (nameSlots_.empty()) return nullptr;
  const std::size_t mask = nameSlots_.size() - 1;
  for (std::size_t at = Hash{}(name) & mask;; at = (at + 1) & mask) {
    const Named& slot = nameSlots_[at];
    if (slot.codes.empty()) return nullptr;
    if (slot.name == name) return &slot;
  }
}

const std::vector<std::string>& PostalRegistry::RegionsByPlace(std::string_view name) const {
  const Named* found = named(name);
  return found == nullptr ? none() : found->regions;
}

const std::vector<std::string>& PostalRegistry::CodesByPlace(std::string_view name,
                                                             std::string_view region) const {
  const Named* found = named(name);
  if (found == nullptr) return none();
  for (const auto& [kept, codes] : found->codesByRegion) {
    if (kept == region) return codes;
  }
  return none();
}

const std::vector<std::string>& PostalRegistry::CodesByName(std::string_view name) const {
  const Named* found = named(name);
  return found == nullptr ? none() : found->codes;
}

const std::vector<std::string>& PostalRegistry::CodesByRegion(std::string_view region) const {
  const auto it = codesByRegion_.find(region);
  return it == codesByRegion_.end() ? none() : it->second;
}

std::optional<std::size_t> PostalRegistry::IndexOf(std::string_view code) const {
  const auto it = std::lower_bound(
      byCode_.begin(), byCode_.end(), code,
      [this](std::size_t i, std::string_view c) { return std::string_view(codes_[i]) < c; });
  if (it == byCode_.end() || codes_[*it] != code) return std::nullopt;
  return *it;
}

const PostalRegistry& Registry() {
  static const PostalRegistry registry = [] {
    const corpus::Found list = corpus::Load("en-US", "postal-places");
    if (!list.Ok) throw fault::Defect("us: the postal registry is missing from the binary");
    auto built = PostalRegistry::From(*list.Entries);
    if (!built.ok()) throw fault::Defect(built.error().Text());
    return std::move(built).value();
  }();
  return registry;
}

const std::vector<std::string>& RegionsOf(std::string_view name) {
  return Registry().RegionsByPlace(name);
}

}  // namespace rvane::us
