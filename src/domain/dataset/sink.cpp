#include "domain/dataset/sink.h"

namespace rvane::dataset {

fault::Status Counted::Write(const Record& record) {
  fault::Status written = sink_.Write(record);
  if (written.ok() && counter_ != nullptr) counter_->Wrote();
  return written;
}

}  // namespace rvane::dataset
