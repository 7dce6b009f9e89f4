#pragma once
// The countable sets of values a request can take, so that a unique field can be refused when
// too few values exist and walked once random draws keep repeating. Each answer depends only on
// the request, never on the rows drawn so far.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/generate/values.h"

namespace rvane::values {

// The numbers of an "integer" or "decimal" field (bounds and maximum length applied; known and
// empty when they cannot be met); none, unknown, for any other declared type.
std::optional<generate::Domain> TypeDomain(const generate::ValueSpec& spec);

// Every date the birth-date producer draws, in calendar order; empty when even the first date
// is longer than the maximum length.
generate::Domain BirthDates(const generate::ValueSpec& spec);

// The codes of the request's pattern (or the fallback); known and empty under the key "sku"
// when the pattern is refused or longer than the maximum length; none, unknown, when the
// pattern has more values than a signed 64-bit count holds (twenty "*").
std::optional<generate::Domain> SkuDomain(const generate::ValueSpec& spec);

// Every value of a pattern, the last variable character changing fastest; none when there are
// more values than a signed 64-bit count holds.
std::optional<generate::Domain> PatternDomain(std::string key, std::string_view pattern);

// Fitted to the request's maximum length (Measure), then de-duplicated keeping first
// occurrences; At(i) the i-th text.
generate::Domain ListDomain(std::string key, const std::vector<std::string>& entries,
                            const generate::ValueSpec& spec);

}  // namespace rvane::values
