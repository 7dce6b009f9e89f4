#include "cli/progress.h"

#include "shared/prose.h"
#include "shared/text.h"

namespace rvane::cli {

namespace {

// The clock is read once in this many rows: rows take microseconds, so this keeps the reading
// off the cost of a row while still telling often enough.
constexpr std::int64_t kRowsBetweenLooks = 256;

}  // namespace

std::string Seconds(std::chrono::nanoseconds took) {
  const std::int64_t millis = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
  std::string fraction = shared::Decimal(millis % 1000);
  fraction.insert(0, 3 - fraction.size(), '0');
  return shared::Decimal(millis / 1000) + "." + fraction + " s";
}

void Progress::Began(const dataset::Table& table) {
  table_ = &table;
  written_ = 0;
  began_ = told_ = now_();
  out_.progress(table.Entity + ": writing " + shared::Counted(table.Rows, "row"));
}

void Progress::Wrote() {
  ++written_;
  if (table_ == nullptr || written_ % kRowsBetweenLooks != 0 || written_ == table_->Rows) return;
  const clock::time_point at = now_();
  if (at - told_ < kEvery) return;
  told_ = at;
  out_.progress(table_->Entity + ": " + shared::Decimal(written_) + " of " + shared::Counted(table_->Rows, "row") +
                " written");
}

void Progress::Ended(const dataset::Table& table) {
  out_.progress(table.Entity + ": " + shared::Counted(written_, "row") + " written in " + Seconds(now_() - began_));
  table_ = nullptr;
}

}  // namespace rvane::cli
