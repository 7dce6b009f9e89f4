#pragma once
// The response-record reader: the file read strictly, retried leniently only to let a newer
// minor version of the format through, and refused otherwise with a message saying what to fix.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/store/reader.h"
#include "domain/response/record.h"
#include "fault/result.h"

namespace rvane::responsejson {

// The usable record at path, read through reader: IO when the file cannot be read, DATA when it
// is larger than response::kMaxSize or grew while being read, CONFIG for everything about its
// content.
fault::Result<response::Record> Load(const std::string& path, store::Reader& reader);

// What a record read a row at a time says besides its rows.
struct Envelope {
  std::string SpecVersion;
  std::int64_t RowsTotal = 0;
  bool HasRowsTotal = false;
};

// What takes the rows of a record read a row at a time, and says what is wrong with them.
class Rows {
 public:
  virtual ~Rows() = default;
  // One row, in the record's order; it and its texts are valid only during the call.
  virtual void Take(const response::Row& row) = 0;
  // The record's own problems once every row is taken, as response::Checks says them.
  virtual std::vector<std::string> Problems(std::string_view specVersion) const = 0;
  // Forgets every row taken: the reading starts again from the first row.
  virtual void Restart() = 0;
};

// The record at path, read through reader, its rows handed to rows as they are read rather than kept, so that a
// record of any size within response::kMaxSize costs what rows keeps of it and a piece of its
// text. The failures, and the strict and lenient readings, are those of Load. A reading that
// meets a part the parser refuses stops there; a file is then read again only as far as its
// first flaw, which is refused with its line and column, so that a record broken early costs
// what stands before the flaw whatever follows it. A record whose rows do not stand plainly in
// one list under "rows", and has no flaw, is read whole as Load reads it, its rows handed on
// after; a pipe longer than a whole reading keeps cannot be, and is refused. A record that has
// to be read whole in more memory than there is is refused as DATA.
fault::Result<Envelope> Read(const std::string& path, store::Reader& reader, Rows& rows);

// The three lines of a small record, as the verify help shows it; with an entity, every row
// names it.
std::array<std::string, 3> Example(std::string_view entity);

}  // namespace rvane::responsejson
