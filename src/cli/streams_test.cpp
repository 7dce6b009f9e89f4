/*
 * Checks Streams and Plain against sinks held in memory, and FdSink against a real pipe whose
 * reader is gone. Recorder keeps its writes apart, so a test can tell how lines were batched;
 * StringSink serves where just the joined text matters. A sink is declared before the Streams that
 * uses it, because Streams holds a reference or a pointer to it and not a copy.
 */
#include "cli/streams.h"

#include <csignal>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace rvane::cli {
namespace {

// Records every write separately and can be told to fail.
class Recorder final : public json::Sink {
 public:
  // A failing write returns before it records anything, so writes lists the successes alone.
  fault::Status Write(std::string_view text) override {
    if (failing) return fault::Error::Plain("Broken pipe");
    writes.emplace_back(text);
    return fault::Ok();
  }
  std::vector<std::string> writes;
  bool failing = false;
};

// The line feed case splits its expected literal before "feed" because a hex escape takes in the
// hex digits that follow it: f, e, e and d would be read as part of \xbd.
TEST(Plain, ReplacesControlsOnlyWhereThereAreAny) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain text", "plain text"},
      {"tab\there", "tab\xef\xbf\xbdhere"},
      {"line\nfeed", "line\xef\xbf\xbd" "feed"},
      {"del\x7f", "del\xef\xbf\xbd"},
      {"c1\xc2\x85", "c1\xef\xbf\xbd"},              // NEL, a C1 control
      {"bad\xff byte", "bad\xff byte"},              // no control: kept byte for byte
      {"bad\xff\n", "bad\xef\xbf\xbd\xef\xbf\xbd"},  // a control: the bad byte goes too
      {"\xc5\x82\xc2\xa0", "\xc5\x82\xc2\xa0"},      // letters and NBSP are not controls
  };
  for (const Case& c : cases) EXPECT_EQ(Plain(c.in), c.out) << c.in;
}

TEST(Streams, BatchesDataLinesUpToFiveHundredTwelveBytes) {
  Recorder data;
  Streams out(data, nullptr, false);
  const std::string line(100, 'x');
  // With its line end each line is 101 bytes. Five make 505 and a sixth would make 606, past 512,
  // so twelve lines leave as 5, 5 and 2: 505, 505 and 202 bytes.
  for (int i = 0; i < 12; ++i) out.emitBatched(line);
  out.flushBatch();
  ASSERT_EQ(data.writes.size(), 3u);
  EXPECT_EQ(data.writes[0].size(), 505u);
  EXPECT_EQ(data.writes[1].size(), 505u);
  EXPECT_EQ(data.writes[2].size(), 202u);

  Recorder big;
  Streams other(big, nullptr, false);
  other.emitBatched("x");
  other.emitBatched(std::string(600, 'y'));  // longer than a batch: goes out whole, after "x"
  ASSERT_EQ(big.writes.size(), 2u);
  EXPECT_EQ(big.writes[0], "x\n");
  EXPECT_EQ(big.writes[1].size(), 601u);
  // The batch is already empty here, and flushing it must not add an empty write.
  other.flushBatch();
  EXPECT_EQ(big.writes.size(), 2u);
}

TEST(Streams, KeepsTheFirstDataErrorAndDropsLaterBatches) {
  Recorder data;
  data.failing = true;
  Streams out(data, nullptr, false);
  out.emit("one");
  ASSERT_TRUE(out.dataErr().has_value());
  EXPECT_EQ(out.dataErr()->Text(), "Broken pipe");
  data.failing = false;
  out.emitBatched("two");
  out.flushBatch();
  EXPECT_TRUE(data.writes.empty());  // a batch is dropped once the channel has failed
  out.emit("three");                 // single lines still go ahead
  EXPECT_EQ(data.writes, std::vector<std::string>{"three\n"});
}

TEST(Streams, ReportWritesOnlyTheLinesItHasAndQuietKeepsErrors) {
  json::StringSink data, log;
  Streams out(data, &log, false);
  out.report("what", "", "", "instead");
  out.report("w", "why", "allowed", "");
  // Quiet silences note and detail, while warn and report do not look at the level.
  out.level = Verbosity::kLevelQuiet;
  out.note("a note");
  out.detail("a detail");
  out.warn("careful\tnow");
  out.report("still shown", "", "", "");
  EXPECT_EQ(log.Text(),
            "error: what\n       try: instead\n"
            "error: w\n       why\n       allowed: allowed\n"
            "warning: careful\xef\xbf\xbdnow\n"
            "error: still shown\n");
  out.level = Verbosity::kLevelNormal;
  json::StringSink log2;
  Streams loud(data, &log2, false);
  loud.note("a note");
  loud.detail("a detail");
  EXPECT_EQ(log2.Text(), "a note\n       a detail\n");
  EXPECT_EQ(data.Text(), "");
}

TEST(Streams, ColourPaintsOnlyTheLabels) {
  json::StringSink data, log;
  Streams out(data, &log, true);
  out.report("bad", "why", "", "");
  out.warn("careful");
  out.note("plain note");
  EXPECT_EQ(log.Text(),
            "\x1b[31merror: \x1b[0m" "bad\n       why\n"
            "\x1b[33mwarning: \x1b[0m" "careful\n"
            "plain note\n");
}

TEST(FdSink, AClosedPipeIsAnErrorNotASignal) {
  // By default SIGPIPE ends the process, so it has to be ignored before the write for the failure
  // to come back as an error that can be checked.
  std::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  json::FdSink w(fds[1]);
  fault::Status s = w.Write("lost");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().Text(), "Broken pipe");
  EXPECT_TRUE(fault::Carries(s.error(), json::kErrReaderGone));

  // Only a reader that went away is told apart from a write that failed.
  class Full final : public json::Sink {
    fault::Status Write(std::string_view) override { return fault::Error::Plain("No space left on device"); }
  } full;
  // The Full sink serves two Streams: failed writes to it and holds an error of another kind,
  // while fine never writes, so its readerGone is false for want of an error.
  Streams gone(w, nullptr, false), failed(full, nullptr, false), fine(full, nullptr, false);
  gone.emit("x");
  failed.emit("x");
  ::close(fds[1]);
  EXPECT_TRUE(gone.readerGone());
  EXPECT_FALSE(failed.readerGone());
  EXPECT_TRUE(failed.dataErr().has_value());
  EXPECT_FALSE(fine.readerGone());
}

}  // namespace
}  // namespace rvane::cli
