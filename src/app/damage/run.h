#pragma once
// The copy loop of a corrupt run: a source's records fed one by one through a writer (the
// damaging writer in practice), with the stop check asked before every record. The stop check
// is generation's, so that the command line's signal watcher meets both runs with one object.

#include "app/generate/halt.h"
#include "domain/dataset/sink.h"
#include "domain/dataset/table.h"
#include "fault/result.h"

namespace rvane::damage {

// Where the records of a corrupt run come from: the source file as one table.
class Records {
 public:
  virtual ~Records() = default;
  virtual const dataset::Table& Table() const = 0;
  // The next record into record; false when there is none left.
  virtual fault::Result<bool> Next(dataset::Record& record) = 0;
};

// Begin with the source's table; then, until the records run out, the stop check, the next
// record and its Write; then End and Finish. The first failure of the source, the writer or the
// stop check is returned unchanged, and no later record is read.
fault::Status Run(Records& records, dataset::Sink& writer, const generate::Halt& stop);

}  // namespace rvane::damage
