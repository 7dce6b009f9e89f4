#pragma once
// The capabilities a schema offers: what one column offers from its FieldInfo, and what a
// whole schema view offers. The run adds what its output form, generators and engine bring.

#include <vector>

#include "domain/capability/name.h"
#include "domain/recipe/schema_view.h"

namespace rvane::recipe {

// The names one column offers. Without duplicates, in byte order (callers put the list in a
// capability::Set and should not lean on the order).
std::vector<capability::Name> CapabilitiesOfField(const FieldInfo& field);

// The names a whole view offers: per table key.primary, relation.foreign-key and
// schema.field-relations as it has a primary key, parents and rules, and the names of each of
// its columns. Without duplicates, in byte order.
std::vector<capability::Name> CapabilitiesOf(const SchemaView& view);

}  // namespace rvane::recipe
