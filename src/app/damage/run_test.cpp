/*
 * Drives damage::Run with small in-memory sources and writers, and checks which calls the writer
 * receives, in what order, and how the loop ends. Each source numbers its records and, where it
 * matters, tags a record's value with the read that produced it, so the written values reveal
 * which path the loop took. Run pulls records from the source, asks the optional Copying object
 * how the next ones may be read, and consults the stop check along the way. The last test covers
 * its three ways of failing: a stop, a read error and a write error.
 */
#include "app/damage/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/generate/fake_run.h"

namespace rvane::damage {
namespace {

using generate::KeptWriter;
using generate::StopsAfter;

// A source of n records, "1" to n, that can fail at a chosen record.
class Numbered final : public Records {
 public:
  // Counting starts at 1, so the default failAt of 0 never matches and the source runs to its end.
  explicit Numbered(int n, int failAt = 0) : n_(n), failAt_(failAt) { table_.Entity = "t"; }
  const dataset::Table& Table() const override { return table_; }
  fault::Result<bool> Next(dataset::Record& record) override {
    // Tested before the end of the source, and next_ stays where it is, so a repeated call would
    // fail on the same record again.
    if (next_ == failAt_) return fault::Error::New(fault::Kind::kData, "record " + std::to_string(next_) + " is broken");
    if (next_ > n_) return false;
    record.Values = {std::to_string(next_++)};
    return true;
  }

 private:
  dataset::Table table_;
  int n_, failAt_, next_ = 1;
};

// An empty table still gets its begin, end and finish; only the writes between them depend on the
// records.
TEST(CopyLoop, CopiesEveryRecordBetweenBeginAndEnd) {
  struct Case {
    int records;
    std::vector<std::string> calls;
  } cases[] = {
      {0, {"begin t", "end t", "finish"}},
      {2, {"begin t", "write t", "write t", "end t", "finish"}},
  };
  for (const Case& c : cases) {
    Numbered source(c.records);
    KeptWriter writer;
    EXPECT_TRUE(damage::Run(source, writer, generate::NeverStops()).ok());
    EXPECT_EQ(writer.Calls, c.calls);
  }
}

// A writer that copies the even rows: the loop asks before each record, and reads those rows
// with NextCopied, which the source here marks by writing "copied".
TEST(CopyLoop, ReadsTheRowsTheWriterOnlyCopiesAsCopied) {
  class marking final : public Records {
   public:
    marking() { table_.Entity = "t"; }
    const dataset::Table& Table() const override { return table_; }
    fault::Result<bool> Next(dataset::Record& record) override { return give(record, "read"); }
    fault::Result<bool> NextCopied(dataset::Record& record) override { return give(record, "copied"); }

   private:
    // Both reads advance the same counter, so the numbers stay in sequence whichever one the loop
    // picks, and only the suffix differs.
    fault::Result<bool> give(dataset::Record& record, const char* how) {
      if (next_ > 4) return false;
      record.Values = {std::to_string(next_++) + " " + how};
      return true;
    }
    dataset::Table table_;
    int next_ = 1;
  };
  class evens final : public Copying {
   public:
    // Counts the questions, not the rows, so the expected values hold only if the loop asks
    // exactly once per record: an extra question would shift every later answer by one.
    bool NextIsCopied() override { return ++asked_ % 2 == 0; }
    std::int64_t CopiedAhead() override { return 0; }

   private:
    int asked_ = 0;
  };
  marking source;
  KeptWriter writer;
  evens copying;
  ASSERT_TRUE(damage::Run(source, writer, generate::NeverStops(), &copying).ok());
  std::vector<std::string> got;
  for (const dataset::Record& r : writer.Records["t"]) got.push_back(r.Values.at(0));
  EXPECT_EQ(got, (std::vector<std::string>{"1 read", "2 copied", "3 read", "4 copied"}));
}

// The records copied ahead are read together as far as the source can give them (three at a
// time here) and written together, each stretch after a stop check of its own; the rest are read
// and written one by one. A source that gives no lines has its records read one by one.
TEST(CopyLoop, TakesTheRecordsCopiedAheadTogether) {
  class lines final : public Records {
   public:
    explicit lines(bool together) : together_(together) { table_.Entity = "t"; }
    const dataset::Table& Table() const override { return table_; }
    fault::Result<bool> Next(dataset::Record& record) override { return give(record, "read"); }
    fault::Result<bool> NextCopied(dataset::Record& record) override { return give(record, "copied"); }
    fault::Result<CopiedLines> NextCopiedLines(std::int64_t most) override {
      // Zero lines sends the loop back to reading single records, even though the writer still
      // announces records to copy ahead.
      if (!together_) return CopiedLines{};
      text_.clear();
      std::int64_t n = 0;
      // Gives fewer lines than asked when its own limit of three or the eighth record comes first.
      // Asked for 5 it gives r1 to r3, and asked for the remaining 2 it gives r4 and r5. Newlines
      // stand between lines, with none after the last.
      for (; n < std::min<std::int64_t>(most, 3) && next_ <= 8; ++n) {
        if (n > 0) text_ += '\n';
        text_ += "r" + std::to_string(next_++);
      }
      return CopiedLines{text_, n};
    }

   private:
    fault::Result<bool> give(dataset::Record& record, const char* how) {
      if (next_ > 8) return false;
      record.Values = {"r" + std::to_string(next_++) + " " + how};
      return true;
    }
    dataset::Table table_;
    bool together_;
    int next_ = 1;
    std::string text_;
  };
  // Copies the first five rows and the seventh, and damages the others.
  class writer final : public dataset::Sink, public Copying {
   public:
    fault::Status Begin(const dataset::Table&) override { return log("begin"); }
    fault::Status End(const dataset::Table&) override { return log("end"); }
    fault::Status Finish() override { return log("finish"); }
    fault::Status Write(const dataset::Record& record) override {
      ++row_;
      return log("write " + record.Values.at(0));
    }
    fault::Status WriteCopied(std::string_view text, std::int64_t records) override {
      // Advances by the whole stretch, because the answers below are worked out from the rows
      // already written; a step of one would announce rows that are already copied.
      row_ += records;
      return log("copied " + std::to_string(records) + ": " + std::string(text));
    }
    // True only with six rows written, when the seventh is next. The first five are announced
    // through CopiedAhead alone, so a source without lines has them read as "read" and just r7 as
    // "copied".
    bool NextIsCopied() override { return row_ == 6; }
    // With 0 rows written this gives 5, after a stretch of three it gives 2, at 5 it gives 0, at 6
    // it gives 1, and from 7 on 0 again.
    std::int64_t CopiedAhead() override { return row_ < 5 ? 5 - row_ : row_ == 6 ? 1 : 0; }
    fault::Status log(std::string what) {
      Calls.push_back(std::move(what));
      return fault::Ok();
    }
    std::vector<std::string> Calls;

   private:
    std::int64_t row_ = 0;
  };
  struct Case {
    bool together;
    std::vector<std::string> calls;
    int stops;  // stop checks
  } cases[] = {
      {true,
       {"begin", "copied 3: r1\nr2\nr3", "copied 2: r4\nr5", "write r6 read", "copied 1: r7", "write r8 read", "end",
        "finish"},
       6},
      {false,
       {"begin", "write r1 read", "write r2 read", "write r3 read", "write r4 read", "write r5 read", "write r6 read",
        "write r7 copied", "write r8 read", "end", "finish"},
       9},
  };
  for (const Case& c : cases) {
    lines source(c.together);
    writer w;
    // The limit of 100 is far above the checks made, so this one never stops the run and serves to
    // count them.
    const StopsAfter stop(100, fault::Error::New(fault::Kind::kInterrupted, "interrupted"));
    // The same object is both sink and Copying, so its answers follow from what has been written
    // so far.
    ASSERT_TRUE(damage::Run(source, w, stop, &w).ok());
    EXPECT_EQ(w.Calls, c.calls) << c.together;
    // One check more than the pieces handled: three stretches and two single records make 6, and
    // eight single records make 9.
    EXPECT_EQ(stop.Polls, c.stops) << c.together;
  }
}

TEST(CopyLoop, TheFirstFailureEndsTheLoop) {
  {
    // Stopped before the third record: two records written, nothing after.
    Numbered source(5);
    KeptWriter writer;
    // Two checks pass and the third answers with the error, which Run hands back with its kind
    // intact.
    const StopsAfter stop(2, fault::Error::New(fault::Kind::kInterrupted, "interrupted"));
    const fault::Status status = damage::Run(source, writer, stop);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(fault::KindOf(status.error()), fault::Kind::kInterrupted);
    EXPECT_EQ(writer.Records["t"].size(), 2u);
    // A write as the last call shows that neither end nor finish followed the stop.
    EXPECT_EQ(writer.Calls.back(), "write t");
  }
  {
    // The third read fails, so the two records before it are written and the source's own message
    // comes back unchanged.
    Numbered source(5, 3);
    KeptWriter writer;
    const fault::Status status = damage::Run(source, writer, generate::NeverStops());
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().Message(), "record 3 is broken");
    EXPECT_EQ(writer.Records["t"].size(), 2u);
  }
  {
    Numbered source(5);
    KeptWriter writer;
    writer.FailAt(2, fault::Error::New(fault::Kind::kIO, "disk full"));  // the second write
    const fault::Status status = damage::Run(source, writer, generate::NeverStops());
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().Message(), "disk full");
    // The refused write is listed too, since the writer logs the call it fails; no end or finish
    // comes after it.
    EXPECT_EQ(writer.Calls, (std::vector<std::string>{"begin t", "write t", "write t"}));
  }
}

}  // namespace
}  // namespace rvane::damage
