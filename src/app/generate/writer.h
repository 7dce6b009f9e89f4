#pragma once
// Where generated records go. It is the dataset stream's Sink under generation's name, so every
// row writer that meets one meets the other and dataset::CountedBy wraps it as it is.

#include "domain/dataset/sink.h"

namespace rvane::generate {

// Begin once before a table's records, Write once per row in row order, End after the table's
// last record, Finish once after the last table. The first error ends the run at once.
using Writer = dataset::Sink;

}  // namespace rvane::generate
