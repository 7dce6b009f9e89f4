#pragma once
// A row's "stored": what the application says it holds for the row's fields. Each field is
// named once, since a field holds one value and a verdict must not follow the order of two;
// its value is text, or null for a database NULL.

#include <cstdint>
#include <span>

#include "adapter/json/read.h"
#include "domain/response/row.h"
#include "domain/response/storage.h"
#include "fault/result.h"

namespace rvane::responsejson {

// The fields of the stored object at `at`, in the order given, their names and texts copied
// into storage. Names are told apart byte for byte, as verify looks them up. Refuses a value
// that is neither text nor null, and a field named twice, naming the field and the row (row is
// the row's number; 0 when it gives none).
fault::Result<std::span<const response::Field>> ReadStored(const json::Value& stored, const json::Path& at,
                                                           std::int64_t row, response::Storage& storage);

}  // namespace rvane::responsejson
