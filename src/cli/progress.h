#pragma once
// The progress a long generate run shows with --verbose, on the log channel only: for each
// table, how many of its planned rows have been written, at most a few lines a second, and
// how long the table took once it has ended. It passes the run's stop check through, so that
// the run hands it over where the stop check goes and finds it as the counter of its writes.

#include <chrono>
#include <cstdint>

#include "app/generate/halt.h"
#include "cli/streams.h"
#include "domain/dataset/sink.h"

namespace rvane::cli {

class Progress final : public generate::Halt, public dataset::Counter {
 public:
  using clock = std::chrono::steady_clock;
  // The shortest time between two lines of one table.
  static constexpr clock::duration kEvery = std::chrono::milliseconds(250);

  // Both out and stop must outlive the progress; now is the clock, replaced in tests.
  Progress(Streams& out, const generate::Halt& stop, clock::time_point (*now)() = &clock::now)
      : out_(out), stop_(stop), now_(now) {}

  fault::Status Stopped() const override { return stop_.Stopped(); }
  void Began(const dataset::Table& table) override;
  void Wrote() override;
  void Ended(const dataset::Table& table) override;

 private:
  Streams& out_;
  const generate::Halt& stop_;
  clock::time_point (*now_)();
  const dataset::Table* table_ = nullptr;
  std::int64_t written_ = 0;
  clock::time_point began_{};
  clock::time_point told_{};
};

// "0.250 s", "12.003 s": a duration in seconds with three decimals.
std::string Seconds(std::chrono::nanoseconds took);

}  // namespace rvane::cli
