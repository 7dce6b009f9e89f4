#pragma once
// Where in the dataset an ordered defect sits: a table, a record and a column, a path into a
// structured document, a byte offset, and the other places a defect across records spans.

#include <cstdint>
#include <string>
#include <vector>

namespace rvane::manifest {

struct Location {
  std::string Entity{};  // the table
  std::int64_t Row = 0;  // the record within its table, counted from 1; 0 means no row
  std::string Field{};   // the column
  // A place in a structured document, for damage that has no table, row and field.
  std::string Path{};
  // An offset into the file; HasByteOffset tells a present offset of 0 from none, and is the
  // only thing that does: ByteOffset is not looked at when the flag is false.
  std::int64_t ByteOffset = 0;
  bool HasByteOffset = false;
  // Other places the defect spans, such as the partner row of a set-integrity defect. The
  // model looks only one level down; deeper ones are carried, not judged.
  std::vector<Location> Related{};

  // No entity, row 0, no field, no path, no byte offset and no related location.
  bool Empty() const;

  friend bool operator==(const Location&, const Location&) = default;
};

}  // namespace rvane::manifest
