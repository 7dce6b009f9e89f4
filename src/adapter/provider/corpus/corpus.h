#pragma once
// The word lists built into the program, one set per locale: reading one list, two lists end to
// end and a list derived from others, each remembered for the life of the process.
//
// A missing list is never an error here: it answers false, and the caller words the refusal.
// The program runs on one thread, so the caches take no lock.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rvane::corpus {

using List = std::vector<std::string>;

// A list as the caches hold it: shared, never changed and never null, so a caller can keep it
// for as long as it likes without copying its entries.
using Held = std::shared_ptr<const List>;

// The answer of Load, Joined and Derived: the entries, and whether the list exists with at
// least one entry (Load, Derived) or both lists exist (Joined). Entries is empty when Found is
// false.
struct Found {
  Held Entries;
  bool Ok = false;
};

// What a derived list is made from: the locale in, the list out, or none when it cannot be
// made (a list it needs is missing).
using Build = std::function<std::optional<List>(std::string_view locale)>;

// The files the lists are read from: paths such as "en-US/cities.txt", relative to the word-list
// folder. The built-in tree reads the embedded data; tests give a tree of their own.
class Tree {
 public:
  virtual ~Tree() = default;
  // The bytes of the file, or none when there is no such file.
  virtual std::optional<std::string_view> Read(std::string_view path) const = 0;
  // Every file's path; none when the tree cannot be read.
  virtual std::vector<std::string_view> Paths() const = 0;
};

// The embedded word lists: the files under "wordlists/" of the built-in data.
const Tree& BuiltIn();

// The entries of a list file: the lines between line feeds, one carriage return removed from
// the end of each, without the empty lines and the lines beginning with "#". Nothing is
// trimmed, sorted or de-duplicated.
List Parse(std::string_view text);

// The three caches over one tree. The functions below use one Store over the built-in tree;
// tests make their own over a tree they can watch.
class Store {
 public:
  explicit Store(const Tree& tree);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // The top-level folders of the tree, sorted in byte order; empty when it cannot be read.
  std::vector<std::string> Locales() const;
  // The list locale/list.txt; false when the file is missing or holds no entry.
  Found Load(std::string_view locale, std::string_view list);
  // The first list's entries followed by the second's; false when either is missing.
  Found Joined(std::string_view locale, std::string_view first, std::string_view second);
  // The list build(locale) makes, remembered under the name; false when it has no entry. The
  // build may itself call Load, Joined or Derived.
  Found Derived(std::string_view locale, std::string_view name, const Build& build);

 private:
  struct Caches;
  const Tree& tree_;
  std::unique_ptr<Caches> caches_;
};

// The same over the built-in lists and one process-wide Store.
std::vector<std::string> Locales();
Found Load(std::string_view locale, std::string_view list);
Found Joined(std::string_view locale, std::string_view first, std::string_view second);
Found Derived(std::string_view locale, std::string_view name, const Build& build);

}  // namespace rvane::corpus
