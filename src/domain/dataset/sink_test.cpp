#include "domain/dataset/sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rvane::dataset {
namespace {

// Keeps what it was told; refuses the record whose first value is "bad".
class Recording final : public Sink {
 public:
  std::vector<std::string> calls;

  fault::Status Begin(const Table& t) override { return note("begin " + t.Entity); }
  fault::Status End(const Table& t) override { return note("end " + t.Entity); }
  fault::Status Finish() override { return note("finish"); }
  fault::Status Write(const Record& r) override {
    if (!r.Values.empty() && r.Values[0] == "bad") return fault::Error::Plain("cannot write");
    return note("write " + (r.Values.empty() ? std::string() : r.Values[0]));
  }

 private:
  fault::Status note(std::string call) {
    calls.push_back(std::move(call));
    return fault::Ok();
  }
};

// A stop check in the shape the runs have: an interface of its own, not a counter.
class Halt {
 public:
  virtual ~Halt() = default;
  virtual bool Stopped() const = 0;
};

class NeverStops final : public Halt {
 public:
  bool Stopped() const override { return false; }
};

// A stop check that also counts, found only by asking at run time.
class CountingHalt final : public Halt, public Counter {
 public:
  int wrote = 0;
  bool Stopped() const override { return false; }
  void Wrote() override { ++wrote; }
};

// A counter of each table: what it heard, in order.
class TableCounter final : public Counter {
 public:
  std::vector<std::string> heard;
  void Began(const Table& t) override { heard.push_back("began " + t.Entity); }
  void Wrote() override { heard.push_back("wrote"); }
  void Ended(const Table& t) override { heard.push_back("ended " + t.Entity); }
};

// Refuses to begin the table "closed" and to end the table "stuck".
class Refusing final : public Sink {
 public:
  fault::Status Begin(const Table& t) override { return refuse(t.Entity == "closed"); }
  fault::Status End(const Table& t) override { return refuse(t.Entity == "stuck"); }
  fault::Status Finish() override { return fault::Ok(); }
  fault::Status Write(const Record&) override { return fault::Ok(); }

 private:
  static fault::Status refuse(bool no) { return no ? fault::Status(fault::Error::Plain("refused")) : fault::Ok(); }
};

struct Plain {
  int anything = 0;
};

void drive(Sink& sink) {
  const Table t{.Entity = "t", .Columns = {"a"}, .Rows = 3};
  EXPECT_TRUE(sink.Begin(t).ok());
  EXPECT_TRUE(sink.Write({.Values = {"1"}}).ok());
  EXPECT_FALSE(sink.Write({.Values = {"bad"}}).ok());
  EXPECT_TRUE(sink.Write({.Values = {"2"}}).ok());
  EXPECT_TRUE(sink.End(t).ok());
  EXPECT_TRUE(sink.Finish().ok());
}

const std::vector<std::string> kDriven = {"begin t", "write 1", "write 2", "end t", "finish"};

TEST(CountedBy, CountsEachSuccessfulWriteOfACountingWatcher) {
  Recording sink;
  CountingHalt watcher;
  Halt& asHalt = watcher;  // the runs hand over their stop check by its own interface
  Counted counted = CountedBy(sink, asHalt);
  EXPECT_TRUE(counted.Counting());
  drive(counted);
  EXPECT_EQ(watcher.wrote, 2);  // the refused record is not counted
  EXPECT_EQ(sink.calls, kDriven);
}

TEST(CountedBy, CountsADirectCounter) {
  Recording sink;
  CountingHalt watcher;
  Counter& asCounter = watcher;
  Counted counted = CountedBy(sink, asCounter);
  drive(counted);
  EXPECT_EQ(watcher.wrote, 2);
}

TEST(CountedBy, PassesStraightThroughForOtherWatchers) {
  Recording sink;
  NeverStops halt;
  Halt& asHalt = halt;
  Counted byHalt = CountedBy(sink, asHalt);
  EXPECT_FALSE(byHalt.Counting());
  drive(byHalt);
  EXPECT_EQ(sink.calls, kDriven);

  Plain plain;
  EXPECT_FALSE(CountedBy(sink, plain).Counting());
}

TEST(CountedBy, ReturnsTheFirstErrorAsTheSinkGaveIt) {
  Recording sink;
  CountingHalt watcher;
  Counted counted = CountedBy(sink, watcher);
  const fault::Status refused = counted.Write({.Values = {"bad"}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().Text(), "cannot write");
  EXPECT_EQ(watcher.wrote, 0);
}

TEST(CountedBy, TellsEachTableThatBeganAndEndedAroundItsRecords) {
  Recording sink;
  TableCounter counter;
  Counted counted = CountedBy(sink, counter);
  drive(counted);
  EXPECT_EQ(counter.heard, (std::vector<std::string>{"began t", "wrote", "wrote", "ended t"}));

  Refusing refusing;
  TableCounter told;
  Counted through = CountedBy(refusing, told);
  EXPECT_FALSE(through.Begin(Table{.Entity = "closed"}).ok());
  EXPECT_TRUE(through.Begin(Table{.Entity = "stuck"}).ok());
  EXPECT_FALSE(through.End(Table{.Entity = "stuck"}).ok());
  EXPECT_EQ(told.heard, std::vector<std::string>{"began stuck"});  // a refused call tells nothing
}

}  // namespace
}  // namespace rvane::dataset
