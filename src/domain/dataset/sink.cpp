#include "domain/dataset/sink.h"

namespace rvane::dataset {

fault::Status Counted::Write(const Record& record) {
  fault::Status written = sink_.Write(record);
  if (written.ok() && counter_ != nullptr) counter_->Wrote();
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
