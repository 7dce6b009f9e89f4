#pragma once
// The mutator library: the implementations of catalog entries, each registered under the
// identifier it implements, the capabilities the library brings to every damage run, and the
// catalog as the library sees it (which layers it describes, how much of each is built, and
// what a damage run makes of a policy).
//
// The registry is built once, on first use, and only read afterwards; the mutators in it hold
// no state, so one instance serves every run and thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/damage/engine.h"
#include "app/validate/validate.h"
#include "domain/capability/name.h"
#include "domain/catalog/catalog.h"
#include "domain/mutator/mutator.h"

namespace rvane::mutators {

// The mutator of the catalog identifier; null for an identifier the library does not implement.
const mutator::Mutator* Lookup(std::string_view id);

// The identifiers the library implements, in byte order.
std::vector<std::string> Implemented();

// The library as the damage engine looks its mutators up.
class Registry final : public damage::Mutators {
 public:
  const mutator::Mutator* Lookup(std::string_view id) const override { return mutators::Lookup(id); }
};

// What the library supplies itself, added to every damage run's capabilities:
// "unicode.normalization", "corpus.unicode", "corpus.names-international".
std::vector<capability::Name> Brings();

// The catalog seen from the library: what recipe validation and the validate command are
// given as their catalog. It views the catalog, which must outlive it.
class Coverage final : public validate::Catalog {
 public:
  explicit Coverage(const catalog::Catalog& described) : described_(described) {}

  // The distinct layers of all catalog entries, in byte order.
  std::vector<std::string> Layers() const;
  // The damage selector's checks of the policy over this catalog and the view.
  std::vector<recipe::Problem> PolicyProblems(const recipe::Policy& policy,
                                              const recipe::SchemaView& view) const override;
  // How many catalog entries of the layer have no mutator; 0 for a layer without entries.
  std::int64_t Unimplemented(std::string_view layer) const override;

 private:
  const catalog::Catalog& described_;
};

}  // namespace rvane::mutators
