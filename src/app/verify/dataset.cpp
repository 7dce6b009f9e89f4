#include "app/verify/dataset.h"

#include <algorithm>

namespace rvane::verify {

dataset dataset::of(const manifest::Manifest& promised) {
  dataset view;
  const manifest::Run& run = promised.Run();
  view.total = run.RowsTotal;
  if (!run.Entities.empty()) {
    for (const manifest::Entity& e : run.Entities) view.tables.push_back({e.Name, e.Rows});
  } else {
    // A manifest written before the envelope listed its tables: the names its entries stand
    // in are all there is to go on.
    for (const manifest::Defect& d : promised.Defects())
      for (std::string& name : d.NameEntities())
        if (!name.empty()) view.owned_.push_back(std::move(name));
    std::sort(view.owned_.begin(), view.owned_.end());
    view.owned_.erase(std::unique(view.owned_.begin(), view.owned_.end()), view.owned_.end());
    if (view.owned_.size() <= 1) {
      const std::string_view name = view.owned_.empty() ? std::string_view() : view.owned_[0];
      view.tables.push_back({name, run.RowsTotal});
      view.unnamed = name.empty();
    } else {
      for (const std::string& name : view.owned_) view.tables.push_back({name, 0});
      view.counted = false;
    }
  }
  view.byName_.reserve(view.tables.size());
  for (std::size_t i = 0; i < view.tables.size(); ++i) view.byName_.emplace_back(view.tables[i].name, i);
  // A name listed twice keeps its first position; the manifest's own checks refuse that anyway.
  std::stable_sort(view.byName_.begin(), view.byName_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return view;
}

std::size_t dataset::find(std::string_view name) const {
  const auto at = std::lower_bound(byName_.begin(), byName_.end(), name,
                                   [](const auto& entry, std::string_view n) { return entry.first < n; });
  if (at == byName_.end() || at->first != name) return none;
  return at->second;
}

}  // namespace rvane::verify
