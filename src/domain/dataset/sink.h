#pragma once
// Where records go: every row writer is a Sink, and a Counter hears of each record written
// (the progress of a run), without the writers knowing about it.

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "domain/dataset/table.h"
#include "fault/result.h"

namespace rvane::dataset {

// Calling order: for each table in plan order Begin, Write for each of its records in row
// order, then End; after the last table, Finish. A sink keeps the first error it meets; the
// caller stops at the first error returned and calls neither End nor Finish after it.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual fault::Status Begin(const Table& table) = 0;
  virtual fault::Status End(const Table& table) = 0;
  virtual fault::Status Finish() = 0;
  virtual fault::Status Write(const Record& record) = 0;
  // The next records, in place of their Writes, as the lines a writer of CSV with the delimiter
  // of the source they were read from writes for them: the lines joined by line feeds, without
  // the last one's. Only such a writer takes them (and what passes them on to one); for any
  // other sink a call is a fault of the code.
  virtual fault::Status WriteCopied(std::string_view lines, std::int64_t records);
};

class Counter {
 public:
  virtual ~Counter() = default;
  // Told after each record that was written.
  virtual void Wrote() = 0;
  // Told when a table has begun and when it has ended, so that a count can be one table's;
  // a counter of the whole run needs neither.
  virtual void Began(const Table&) {}
  virtual void Ended(const Table&) {}
};

// A sink that passes every call through to another and, when it has a counter, calls Wrote()
// after each Write that succeeded. Without a counter it adds nothing to the sink it wraps.
class Counted final : public Sink {
 public:
  Counted(Sink& sink, Counter* counter) : sink_(sink), counter_(counter) {}

  fault::Status Begin(const Table& table) override;
  fault::Status End(const Table& table) override;
  fault::Status Finish() override { return sink_.Finish(); }
  fault::Status Write(const Record& record) override;
  // Counted as that many Writes.
  fault::Status WriteCopied(std::string_view lines, std::int64_t records) override;

  // Whether Writes are counted.
  bool Counting() const { return counter_ != nullptr; }

 private:
  Sink& sink_;
  Counter* counter_;
};

// The sink to write through: counting into watcher when watcher is also a Counter, otherwise
// passing straight through to sink. The runs offer their stop check here; the stop checks of
// this system are not counters, so their writes go through as they are. Both sink and watcher
// must outlive the result.
template <typename Watcher>
Counted CountedBy(Sink& sink, Watcher& watcher) {
  if constexpr (std::is_base_of_v<Counter, Watcher>) {
    return Counted(sink, &watcher);
  } else if constexpr (std::is_polymorphic_v<Watcher>) {
    return Counted(sink, dynamic_cast<Counter*>(&watcher));
  } else {
    return Counted(sink, nullptr);
  }
}

}  // namespace rvane::dataset
