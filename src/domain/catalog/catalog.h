#pragma once
// The corruption catalog: the closed list of every kind of damage this build knows, what each
// applies to, what a run needs for it, and what the application under test should do with it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "domain/capability/name.h"
#include "domain/catalog/vocabulary.h"

namespace rvane::catalog {

// The null of a YAML document: a parameter default that is deliberately no value.
struct Null {
  friend bool operator==(Null, Null) = default;
};

// A parameter default as the document gives it: null, text, whole number, decimal number or
// true/false. A default that is not written at all reads as null.
using Scalar = std::variant<Null, std::string, std::int64_t, double, bool>;

// What an item of an applies_to list stands for: one value by its name, the word any for every
// value of its dimension, or the word none, which in field_types says the dimension does not
// apply (damage to the whole file) and elsewhere covers nothing.
enum class Cover : std::uint8_t { kNamed, kAny, kNone };

// One item of an applies_to list, read from its word once by the catalog's reader.
struct Covered {
  catalog::Cover Is = Cover::kNamed;
  std::string Name{};  // the value, for kNamed only

  friend bool operator==(const Covered&, const Covered&) = default;
};

// The items a list of words stands for, in its order: "any" and "none" compared byte for byte,
// any other word a name.
std::vector<Covered> ReadCovered(const std::vector<std::string>& words);
// The word an item is written as: its name, "any" or "none".
std::string_view Text(const Covered& covered);
// The words of a list, in its order.
std::vector<std::string> Words(const std::vector<Covered>& list);

// What the damage is meaningful for; each list in document order. An empty list is refused
// rather than read as any or as none.
struct AppliesTo {
  std::vector<Covered> FieldTypes{};  // "string", "date", ..., any or none
  std::vector<Covered> Formats{};     // "csv", "json", ..., or any
  std::vector<Covered> Providers{};   // scheme identifiers such as "PL.pesel", or any

  friend bool operator==(const AppliesTo&, const AppliesTo&) = default;
};

// One setting of a damage and the value a policy that leaves it out gets.
struct Parameter {
  std::string Name{};
  std::string Description{};
  Scalar Default{};

  friend bool operator==(const Parameter&, const Parameter&) = default;
};

// A value before and after the damage, and for a soft entry what the reaction depends on.
struct Example {
  std::string Before{};
  std::string After{};
  std::string Note{};

  friend bool operator==(const Example&, const Example&) = default;
};

struct Entry {
  catalog::ID ID{};
  catalog::Layer Layer{};
  // One sentence on what the damage does; copied into every manifest entry as its rationale.
  std::string Summary{};
  catalog::AppliesTo AppliesTo{};
  std::vector<catalog::Parameter> Parameters{};  // document order
  catalog::Expectation Expectation{};
  catalog::Confidence Confidence{};
  // Whether the value before the damage is worth recording: false only where the damage
  // destroys what it would be recorded against (a file cut short).
  bool Reversible = false;
  std::vector<capability::Name> Requires{};  // what a run must be able to do first
  catalog::Example Example{};
  std::string ApplicabilityCondition{};  // may be empty
  std::string Limitation{};              // may be empty

  // Whether FieldTypes, or Providers, holds any or exactly the name; none covers nothing (the
  // catalog refuses a list that holds none beside another word).
  bool CoversFieldType(std::string_view type) const;
  bool CoversScheme(std::string_view scheme) const;

  friend bool operator==(const Entry&, const Entry&) = default;
};

// The catalog as New built it; read-only. A zero Catalog has no version and no entries.
class Catalog {
 public:
  Catalog() = default;

  const std::string& Version() const { return version_; }
  const std::string& Status() const { return status_; }
  // Every entry, in identifier order.
  const std::vector<Entry>& Entries() const { return entries_; }
  // Every identifier, sorted ascending byte by byte.
  const std::vector<catalog::ID>& IDs() const { return ordered_; }
  // The entries of one layer, in identifier order; empty for a layer without entries.
  std::span<const Entry> InLayer(std::string_view layer) const;
  // The entry with exactly this identifier; null when there is none.
  const Entry* Lookup(std::string_view id) const;

 private:
  friend std::pair<Catalog, std::vector<std::string>> New(std::string version, std::string status,
                                                          std::vector<Entry> entries);

  std::string version_;
  std::string status_;
  // Kept sorted by identifier: every identifier begins with its own layer and a point, so
  // the entries of one layer stand together and a look-up is a binary search.
  std::vector<Entry> entries_;
  std::vector<catalog::ID> ordered_;
};

// Checks the header and every entry and collects every problem. With none, the catalog and an
// empty list; otherwise a zero catalog and all problems, sorted ascending byte by byte.
std::pair<Catalog, std::vector<std::string>> New(std::string version, std::string status,
                                                 std::vector<Entry> entries);

}  // namespace rvane::catalog
