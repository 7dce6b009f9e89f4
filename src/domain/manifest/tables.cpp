#include "domain/manifest/tables.h"

#include "shared/hash.h"

namespace rvane::manifest {

Tables Tables::Of(const std::vector<Entity>& listed, std::int64_t rowsTotal, std::span<const std::string> named) {
  Tables view;
  view.total_ = rowsTotal;
  if (!listed.empty()) {
    view.all_.reserve(listed.size());
    for (const Entity& e : listed) view.all_.push_back({e.Name, e.Rows});
  } else if (named.size() <= 1) {
    // A manifest written before the envelope listed its tables: the names its entries stand
    // in are all there is to go on.
    const std::string_view name = named.empty() ? std::string_view() : std::string_view(named[0]);
    view.all_.push_back({name, rowsTotal});
    view.unnamed_ = name.empty();
  } else {
    for (const std::string& name : named) view.all_.push_back({name, 0});
    view.counted_ = false;
  }
  const std::vector<Table>& all = view.all_;
  const auto hashOf = [&all](std::uint64_t word) { return shared::HashText(all[shared::TaggedValue(word)].Name); };
  view.byName_.Reserve(all.size(), hashOf);
  // A name listed twice keeps its first position; the envelope's own checks refuse that anyway.
  shared::HashesAhead hashes(view.byName_, all.size(), [&all](std::size_t i) { return shared::HashText(all[i].Name); });
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::uint64_t hash = hashes.Next();
    const shared::OpenTable::Spot spot = view.spotOf(all[i].Name, hash);
    if (spot.held) {
      view.repeats_.push_back(i);
    } else {
      view.byName_.Put(spot, hash, shared::Tagged(hash, i), hashOf);
    }
  }
  return view;
}

shared::OpenTable::Spot Tables::spotOf(std::string_view name, std::uint64_t hash) const {
  return byName_.Find(hash, [&](std::uint64_t word) {
    return shared::SameTag(word, hash) && all_[shared::TaggedValue(word)].Name == name;
  });
}

std::size_t Tables::Find(std::string_view name) const {
  const shared::OpenTable::Spot spot = spotOf(name, shared::HashText(name));
  return spot.held ? shared::TaggedValue(byName_.At(spot.at)) : kNone;
}

}  // namespace rvane::manifest
