/*
 * Checks the progress lines and the duration format against a fake clock. told plays a whole table
 * through Progress and returns the log text, and the clock, shared by the tests as a global, moves
 * only when it is read, so the expected times follow from counting readings.
 */
#include "cli/progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace rvane::cli {
namespace {

// A clock that moves on ten milliseconds at every reading.
Progress::clock::time_point ticks = {};
Progress::clock::time_point tenMillisecondsLater() { return ticks += std::chrono::milliseconds(10); }

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string told(Verbosity level, std::int64_t rows) {
  json::StringSink data, log;
  Streams out(data, &log, false);
  out.level = level;
  Progress shown(out, generate::NeverStops(), &tenMillisecondsLater);
  const dataset::Table table{.Entity = "orders", .Columns = {"id"}, .Rows = rows};
  shown.Began(table);
  for (std::int64_t r = 0; r < rows; ++r) shown.Wrote();
  shown.Ended(table);
  EXPECT_EQ(data.Text(), "");  // never on the data channel
  return log.Text();
}

TEST(Progress, EachTableAtMostFourLinesASecondAndItsTime) {
  ticks = {};
  const std::vector<std::string> lines = linesOf(told(Verbosity::kLevelVerbose, 100000));
  // The clock is read once in 256 rows, 10 ms apart: a line every 25 readings, 6400 rows.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines.front(), "orders: writing 100000 rows");
  EXPECT_EQ(lines[1], "orders: 6400 of 100000 rows written");
  EXPECT_EQ(lines[15], "orders: 96000 of 100000 rows written");
  // 100000 rows hold 390 full groups of 256, so 390 looks plus the reading in Ended make 391 steps
  // of 10 ms after Began.
  EXPECT_EQ(lines.back(), "orders: 100000 rows written in 3.910 s");
}

TEST(Progress, OnlyWithVerbose) {
  EXPECT_EQ(told(Verbosity::kLevelNormal, 3000), "");
  EXPECT_EQ(told(Verbosity::kLevelQuiet, 3000), "");
  ticks = {};
  // One row never reaches a look at the clock, so only Ended reads it after Began.
  EXPECT_EQ(told(Verbosity::kLevelVerbose, 1), "orders: writing 1 row\norders: 1 row written in 0.010 s\n");
}

TEST(Progress, SecondsWithThreeDecimals) {
  using std::chrono::milliseconds;
  EXPECT_EQ(Seconds(milliseconds(0)), "0.000 s");
  EXPECT_EQ(Seconds(milliseconds(250)), "0.250 s");
  EXPECT_EQ(Seconds(milliseconds(12003)), "12.003 s");
  // 1.999 ms is cut, not rounded.
  EXPECT_EQ(Seconds(std::chrono::microseconds(1999)), "0.001 s");
}

}  // namespace
}  // namespace rvane::cli
