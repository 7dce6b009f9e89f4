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
  // The same for a record that is only copied: a source that can give it as its Line may leave
  // its Values as they were, since nothing reads them.
  virtual fault::Result<bool> NextCopied(dataset::Record& record) { return Next(record); }
};

// Asked by the copy loop before each record is read: whether the writer only copies the next
// one, which the selector of the rows to damage knows before the record is read.
class Copying {
 public:
  virtual ~Copying() = default;
  virtual bool NextIsCopied() = 0;
};

// Begin with the source's table; then, until the records run out, the stop check, the next
// record and its Write; then End and Finish. The first failure of the source, the writer or the
// stop check is returned unchanged, and no later record is read. With copying, a record it
// says is only copied is read with NextCopied.
fault::Status Run(Records& records, dataset::Sink& writer, const generate::Halt& stop, Copying* copying = nullptr);

}  // namespace rvane::damage
