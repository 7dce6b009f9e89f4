#pragma once
// The copy loop of a corrupt run: a source's records fed one by one through a writer (the
// damaging writer in practice), with the stop check asked before every record. The stop check
// is generation's, so that the command line's signal watcher meets both runs with one object.

#include <cstdint>
#include <string_view>

#include "app/generate/halt.h"
#include "domain/dataset/sink.h"
#include "domain/dataset/table.h"
#include "fault/result.h"

namespace rvane::damage {

// Records that are only copied, taken together: their lines joined by line feeds, without the
// last one's, as a writer with the source's delimiter writes them, and how many records they are.
struct CopiedLines {
  std::string_view Lines{};
  std::int64_t Records = 0;
};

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
  // At most most records that are only copied, from the next one on, as the lines of a
  // stretch of the source that a copy writes as it is; a view that holds until the next call.
  // None when the source cannot give the next record so: it is then read one by one.
  virtual fault::Result<CopiedLines> NextCopiedLines(std::int64_t most) {
    (void)most;
    return CopiedLines{};
  }
};

// Asked by the copy loop before each record is read: whether the writer only copies the next
// one, which the selector of the rows to damage knows before the record is read.
class Copying {
 public:
  virtual ~Copying() = default;
  virtual bool NextIsCopied() = 0;
  // How many records from the next one on the writer only copies, without asking about each;
  // they go to the writer's WriteCopied. 0 when it has to be asked about the next one.
  virtual std::int64_t CopiedAhead() = 0;
};

// Begin with the source's table; then, until the records run out, the stop check, the next
// record and its Write; then End and Finish. The first failure of the source, the writer or the
// stop check is returned unchanged, and no later record is read. With copying, the records it
// says are only copied ahead are read together where the source can (NextCopiedLines) and
// written with WriteCopied, one stop check for them all; a record it says is only copied is
// read with NextCopied.
fault::Status Run(Records& records, dataset::Sink& writer, const generate::Halt& stop, Copying* copying = nullptr);

}  // namespace rvane::damage
