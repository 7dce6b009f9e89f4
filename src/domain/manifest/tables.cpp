#include "domain/manifest/tables.h"

#include <algorithm>

namespace rvane::manifest {

Tables Tables::Of(const std::vector<Entity>& listed, std::int64_t rowsTotal, std::span<const std::string> named) {
  Tables view;
  view.total_ = rowsTotal;
  if (!listed.empty()) {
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
  view.byName_.reserve(view.all_.size());
  for (std::size_t i = 0; i < view.all_.size(); ++i) view.byName_.emplace_back(view.all_[i].Name, i);
  // A name listed twice keeps its first position; the envelope's own checks refuse that anyway.
  std::stable_sort(view.byName_.begin(), view.byName_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return view;
}

std::size_t Tables::Find(std::string_view name) const {
  const auto at = std::lower_bound(byName_.begin(), byName_.end(), name,
                                   [](const auto& entry, std::string_view n) { return entry.first < n; });
  if (at == byName_.end() || at->first != name) return kNone;
  return at->second;
}

}  // namespace rvane::manifest
