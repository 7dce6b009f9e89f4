/*
 * Treats paths purely as text, so ".." cancels the element before it even where that is a symbolic
 * link. Clean does the normalizing with a stack of elements; Join and Dir pass it their results,
 * while Base only slices and can return "..".
 */
#include "adapter/store/paths.h"

#include <vector>

namespace rvane::store::paths {

std::string Clean(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path.front() == '/';
  std::vector<std::string_view> kept;
  std::size_t at = 0;
  // The bound includes size, where substr still gives an empty view; the last pass sets at to size
  // + 1, which ends the loop.
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view element = path.substr(at, end - at);
    at = end + 1;
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      // A kept ".." is never popped, so "../.." stays two levels up.
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!rooted) {
        kept.push_back(element);  // a relative path may climb above where it starts
      }
      continue;  // above the root is the root
    }
    kept.push_back(element);
  }
  std::string out = rooted ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  return out.empty() ? "." : out;
}

std::string Join(std::string_view dir, std::string_view name) {
  if (dir.empty()) return Clean(name);
  if (name.empty()) return Clean(dir);
  std::string joined(dir);
  joined += '/';
  joined += name;
  return Clean(joined);
}

std::string Base(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) return ".";
  if (path == "/") return "/";
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Dir(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // The slash stays in the cut, so "/a" gives "/" rather than an empty string that Clean would
  // turn into ".".
  return Clean(path.substr(0, slash + 1));
}

}  // namespace rvane::store::paths
