#include "app/damage/run.h"

#include <gtest/gtest.h>

#include "app/generate/fake_run.h"

namespace rvane::damage {
namespace {

using generate::KeptWriter;
using generate::StopsAfter;

// A source of n records, "1" to n, that can fail at a chosen record.
class Numbered final : public Records {
 public:
  explicit Numbered(int n, int failAt = 0) : n_(n), failAt_(failAt) { table_.Entity = "t"; }
  const dataset::Table& Table() const override { return table_; }
  fault::Result<bool> Next(dataset::Record& record) override {
    if (next_ == failAt_) return fault::Error::New(fault::Kind::kData, "record " + std::to_string(next_) + " is broken");
    if (next_ > n_) return false;
    record.Values = {std::to_string(next_++)};
    return true;
  }

 private:
  dataset::Table table_;
  int n_, failAt_, next_ = 1;
};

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
    bool NextIsCopied() override { return ++asked_ % 2 == 0; }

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

TEST(CopyLoop, TheFirstFailureEndsTheLoop) {
  {
    // Stopped before the third record: two records written, nothing after.
    Numbered source(5);
    KeptWriter writer;
    const StopsAfter stop(2, fault::Error::New(fault::Kind::kInterrupted, "interrupted"));
    const fault::Status status = damage::Run(source, writer, stop);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(fault::KindOf(status.error()), fault::Kind::kInterrupted);
    EXPECT_EQ(writer.Records["t"].size(), 2u);
    EXPECT_EQ(writer.Calls.back(), "write t");
  }
  {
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
    EXPECT_EQ(writer.Calls, (std::vector<std::string>{"begin t", "write t", "write t"}));
  }
}

}  // namespace
}  // namespace rvane::damage
