#include "app/verify/dataset.h"

#include <algorithm>

namespace rvane::verify {

dataset dataset::of(const Promised& promised) {
  dataset view;
  view.total = promised.RowsTotal();
  if (!promised.Entities().empty()) {
    for (const manifest::Entity& e : promised.Entities()) view.tables.push_back({e.Name, e.Rows});
  } else {
    // A manifest written before the envelope listed its tables: the names its entries stand
    // in are all there is to go on.
    const std::vector<std::string>& named = promised.Named();
    if (named.size() <= 1) {
      const std::string_view name = named.empty() ? std::string_view() : named[0];
      view.tables.push_back({name, promised.RowsTotal()});
      view.unnamed = name.empty();
    } else {
      for (const std::string& name : named) view.tables.push_back({name, 0});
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
  if (at == byName_.end() || at->first != name) return kNone;
  return at->second;
}

}  // namespace rvane::verify
