/*
 * Forwards each call to the wrapped sink first and tells the counter only once that call
 * succeeded, so a refused record or table is not counted; the status goes back unchanged. Sink's
 * own WriteCopied throws, so a sink has to override it to take copied lines.
 */
#include "domain/dataset/sink.h"

#include "fault/bug.h"

namespace rvane::dataset {

fault::Status Counted::Write(const Record& record) {
  fault::Status written = sink_.Write(record);
  if (written.ok() && counter_ != nullptr) counter_->Wrote();
  return written;
}

fault::Status Sink::WriteCopied(std::string_view, std::int64_t) {
  throw fault::Bug("this writer was handed copied lines, which only a CSV writer takes");
}

fault::Status Counted::WriteCopied(std::string_view lines, std::int64_t records) {
  fault::Status written = sink_.WriteCopied(lines, records);
  if (written.ok() && counter_ != nullptr) {
    // Wrote() carries no amount, so it is called once per record.
    for (std::int64_t i = 0; i < records; ++i) counter_->Wrote();
  }
  return written;
}

fault::Status Counted::Begin(const Table& table) {
  fault::Status begun = sink_.Begin(table);
  if (begun.ok() && counter_ != nullptr) counter_->Began(table);
  return begun;
}

fault::Status Counted::End(const Table& table) {
  fault::Status ended = sink_.End(table);
  if (ended.ok() && counter_ != nullptr) counter_->Ended(table);
  return ended;
}

}  // namespace rvane::dataset
