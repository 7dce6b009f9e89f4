// The word-list store: parsing, the three caches and the built-in tree.

#include "adapter/provider/corpus/corpus.h"

#include <algorithm>
#include <map>
#include <utility>

#include "data.h"

namespace rvane::corpus {
namespace {

// The closing slash matters: without it the stripped paths would begin with a slash, and Locales
// would pass over every one of them.
constexpr std::string_view kRoot = "wordlists/";

// One shared empty list stands for every failure, so callers get an empty list rather than a null
// pointer.
const Held& nothing() {
  static const Held kEmpty = std::make_shared<const List>();
  return kEmpty;
}

// Ok means not empty, so a missing file and one holding only comments look alike. It is worked out
// before held is moved from.
Found answer(Held held) {
  const bool ok = !held->empty();
  return Found{std::move(held), ok};
}

// One of the three caches: a map from key to list that only grows.
class Cache {
 public:
  // No value means the key was never stored; a stored empty list is a hit, so a failed look-up is
  // not repeated.
  std::optional<Held> Get(std::string_view key) const {
    const auto it = kept_.find(key);
    if (it == kept_.end()) return std::nullopt;
    return it->second;
  }

  Held Put(std::string key, Held held) {
    kept_.insert_or_assign(std::move(key), held);
    return held;
  }

 private:
  // The transparent comparison lets Get search with a string_view without building a string.
  std::map<std::string, Held, std::less<>> kept_;
};

class Embedded final : public Tree {
 public:
  std::optional<std::string_view> Read(std::string_view path) const override {
    std::string full(kRoot);
    full += path;
    return data::Find(full);
  }

  std::vector<std::string_view> Paths() const override {
    std::vector<std::string_view> paths;
    for (const auto& file : data::Files()) {
      if (file.path.starts_with(kRoot)) paths.push_back(file.path.substr(kRoot.size()));
    }
    return paths;
  }
};

std::string keyOf(std::string_view locale, std::string_view name) {
  std::string key;
  key.reserve(locale.size() + 1 + name.size());
  key.append(locale).append("/").append(name);
  return key;
}

}  // namespace

// Kept apart so that a derived list may bear the name of a plain one without either answering for
// the other.
struct Store::Caches {
  Cache held;
  Cache joined;
  Cache derived;
};

// Order and duplicates are kept, and spaces are not trimmed. "a\r\n\n#x\nb" yields "a" and "b"; a
// # further into a line is part of the entry.
List Parse(std::string_view text) {
  List entries;
  // At most one entry a line: the vector is sized once instead of growing and moving its entries.
  entries.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Done before the empty check, so that a blank line ending in \r\n is dropped too.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    entries.emplace_back(line);
  }
  return entries;
}

const Tree& BuiltIn() {
  static const Embedded kTree;
  return kTree;
}

Store::Store(const Tree& tree) : tree_(tree), caches_(std::make_unique<Caches>()) {}
// Defined here because destroying the unique_ptr needs the complete Caches type.
Store::~Store() = default;

std::vector<std::string> Store::Locales() const {
  std::vector<std::string> locales;
  for (const auto path : tree_.Paths()) {
    const auto slash = path.find('/');
    if (slash == std::string_view::npos || slash == 0) continue;  // a file, not a folder
    locales.emplace_back(path.substr(0, slash));
  }
  // unique drops only neighbouring repeats, so the names must be sorted first.
  std::sort(locales.begin(), locales.end());
  locales.erase(std::unique(locales.begin(), locales.end()), locales.end());
  return locales;
}

Found Store::Load(std::string_view locale, std::string_view list) {
  auto key = keyOf(locale, list);
  if (auto hit = caches_->held.Get(key)) return answer(std::move(*hit));
  // The path is a string of its own, because key is moved into the cache below.
  std::string path = key + ".txt";
  const auto text = tree_.Read(path);
  if (!text) return answer(caches_->held.Put(std::move(key), nothing()));
  return answer(caches_->held.Put(std::move(key), std::make_shared<const List>(Parse(*text))));
}

// The order counts: a+b and b+a are separate entries, each with its first list in front.
Found Store::Joined(std::string_view locale, std::string_view first, std::string_view second) {
  auto key = keyOf(locale, first);
  key.append("+").append(second);
  if (auto hit = caches_->joined.Get(key)) return answer(std::move(*hit));
  const Found a = Load(locale, first);
  const Found b = Load(locale, second);
  // One failed half empties the whole result, even when the other half has entries, and that is
  // cached as well.
  if (!a.Ok || !b.Ok) return Found{caches_->joined.Put(std::move(key), nothing()), false};
  List both;
  both.reserve(a.Entries->size() + b.Entries->size());
  both.insert(both.end(), a.Entries->begin(), a.Entries->end());
  both.insert(both.end(), b.Entries->begin(), b.Entries->end());
  return answer(caches_->joined.Put(std::move(key), std::make_shared<const List>(std::move(both))));
}

// The key holds only locale and name, so a different build under the same name gets the list made
// first. A build that returns no value is remembered as empty and not run again.
Found Store::Derived(std::string_view locale, std::string_view name, const Build& build) {
  auto key = keyOf(locale, name);
  if (auto hit = caches_->derived.Get(key)) return answer(std::move(*hit));
  std::optional<List> made = build(locale);
  Held held = made ? std::make_shared<const List>(std::move(*made)) : nothing();
  return answer(caches_->derived.Put(std::move(key), std::move(held)));
}

namespace {
// Created on first use and shared by the free functions below, so they all fill the same caches.
Store& process() {
  static Store store(BuiltIn());
  return store;
}
}  // namespace

std::vector<std::string> Locales() { return process().Locales(); }
Found Load(std::string_view locale, std::string_view list) { return process().Load(locale, list); }
Found Joined(std::string_view locale, std::string_view first, std::string_view second) {
  return process().Joined(locale, first, second);
}
Found Derived(std::string_view locale, std::string_view name, const Build& build) {
  return process().Derived(locale, name, build);
}

}  // namespace rvane::corpus
