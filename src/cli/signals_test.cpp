#include "cli/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>

#include "fault/bug.h"
#include "fault/error.h"

namespace rvane::cli {
namespace {

using fault::Kind;

const char* const kInterrupted =
    "stopped before the dataset was complete. No output file was left behind and the temporary files this run made "
    "are gone";
const char* const kTerminated =
    "stopped by the system before the dataset was complete. No output file was left behind and the temporary files "
    "this run made are gone";

struct sigaction actionOf(int number) {
  struct sigaction now {};
  ::sigaction(number, nullptr, &now);
  return now;
}

// How often each signal reached the action the process had before the watch.
volatile sig_atomic_t counted[NSIG];
void counting(int number) { counted[number] = counted[number] + 1; }

constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Gives the watched signals the counting action for one test, and the default back after it.
class SignalsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int number : kWatched) {
      counted[number] = 0;
      struct sigaction action {};
      action.sa_handler = counting;
      sigemptyset(&action.sa_mask);
      ASSERT_EQ(::sigaction(number, &action, nullptr), 0);
    }
  }
  void TearDown() override {
    for (int number : kWatched) ::signal(number, SIG_DFL);
  }
};

TEST_F(SignalsTest, NothingStopsBeforeASignalNorAfterAReleaseWithout) {
  std::unique_ptr<Halt> watcher = WatchSignals();
  EXPECT_TRUE(watcher->Stopped().ok());
  EXPECT_TRUE(watcher->Stopped().ok());
  watcher->release();
  EXPECT_TRUE(watcher->Stopped().ok());
  EXPECT_TRUE(generate::NeverStops().Stopped().ok());
}

TEST_F(SignalsTest, TheFirstSignalStopsTheWorkWithItsFailureAndItsStatus) {
  struct Case {
    int first;
    Kind kind;
    const char* message;
    ExitCode status;  // 128 + the signal's number, as the shell reports a process it ended
  };
  const Case cases[] = {
      {SIGINT, Kind::kInterrupted, kInterrupted, 130},
      {SIGTERM, Kind::kTerminated, kTerminated, 143},
      {SIGHUP, Kind::kTerminated, kTerminated, 129},
      {SIGQUIT, Kind::kInterrupted, kInterrupted, 131},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    std::unique_ptr<Halt> watcher = WatchSignals();
    ASSERT_EQ(::raise(c.first), 0);
    for (int look = 0; look < 2; ++look) {
      const fault::Status stopped = watcher->Stopped();
      ASSERT_FALSE(stopped.ok());
      EXPECT_EQ(fault::KindOf(stopped.error()), c.kind);
      EXPECT_EQ(stopped.error().Text(), c.message);
      EXPECT_EQ(fault::InsteadOf(stopped.error()), "");  // the advice is the kind's own
      EXPECT_EQ(StoppedStatus(stopped.error()), c.status);
      // The status survives the wrapping the failure gets on its way out of the run.
      EXPECT_EQ(StoppedStatus(fault::Error::Wrap(Kind::kIO, stopped.error(), "cannot write a.csv")), c.status);
    }
    // The watcher caught it: the earlier action never ran.
    EXPECT_EQ(counted[c.first], 0);
    watcher->release();
    EXPECT_EQ(fault::KindOf(watcher->Stopped().error()), c.kind);  // still known after the release
  }
  EXPECT_EQ(StoppedStatus(fault::Error::New(Kind::kInterrupted, "stopped some other way")), 0);
}

TEST_F(SignalsTest, LaterSignalsMeetTheWatcherUntilTheRelease) {
  std::unique_ptr<Halt> watcher = WatchSignals();
  ASSERT_EQ(::raise(SIGINT), 0);
  // A second Ctrl-C while the run tidies up, and any other of the four, change nothing: the
  // handler stays, and the work stops for the first.
  for (int number : kWatched) {
    ASSERT_EQ(::raise(number), 0);
    EXPECT_NE(actionOf(number).sa_handler, counting) << number;
    EXPECT_EQ(counted[number], 0) << number;
  }
  EXPECT_EQ(fault::KindOf(watcher->Stopped().error()), Kind::kInterrupted);
  watcher->release();
  for (int number : kWatched) EXPECT_EQ(actionOf(number).sa_handler, counting) << number;
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_EQ(counted[SIGTERM], 1);
  EXPECT_EQ(fault::KindOf(watcher->Stopped().error()), Kind::kInterrupted);
}

TEST_F(SignalsTest, ReleaseGivesBackTheActionsTheSignalsHadBefore) {
  std::unique_ptr<Halt> watcher = WatchSignals();
  for (int number : kWatched) EXPECT_NE(actionOf(number).sa_handler, counting) << number;
  watcher->release();
  for (int number : kWatched) EXPECT_EQ(actionOf(number).sa_handler, counting) << number;
  watcher->release();  // a second release changes nothing
  EXPECT_EQ(actionOf(SIGINT).sa_handler, counting);

  // Destroying a watcher releases it, and a new watch starts with nothing received.
  {
    std::unique_ptr<Halt> again = WatchSignals();
    ASSERT_EQ(::raise(SIGTERM), 0);
  }
  EXPECT_EQ(actionOf(SIGTERM).sa_handler, counting);
  std::unique_ptr<Halt> fresh = WatchSignals();
  EXPECT_TRUE(fresh->Stopped().ok());
  EXPECT_TRUE(watcher->Stopped().ok());
}

// nohup starts a command with SIGHUP ignored, and a shell starts a job in the background with
// SIGINT and SIGQUIT ignored: the run must go on when the terminal closes or Ctrl-C is typed.
TEST_F(SignalsTest, ASignalIgnoredWhenTheWatchBeginsStaysIgnored) {
  for (int ignored : kWatched) {
    SCOPED_TRACE(ignored);
    ::signal(ignored, SIG_IGN);
    std::unique_ptr<Halt> watcher = WatchSignals();
    EXPECT_EQ(actionOf(ignored).sa_handler, SIG_IGN);
    ASSERT_EQ(::raise(ignored), 0);
    EXPECT_TRUE(watcher->Stopped().ok());
    watcher->release();
    EXPECT_EQ(actionOf(ignored).sa_handler, SIG_IGN);
    ::signal(ignored, counting);
  }
}

TEST_F(SignalsTest, OnlyOneWatchRunsAtATime) {
  std::unique_ptr<Halt> watcher = WatchSignals();
  EXPECT_THROW((void)WatchSignals(), fault::Bug);
  watcher->release();
  EXPECT_NO_THROW((void)WatchSignals());
}

// With the system's default actions, as a command starts: signals during the watch never end
// the process, and one after the release does.
TEST(SignalsDeathTest, OnlyASignalAfterTheReleaseTakesTheDefaultAction) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        for (int number : kWatched) ::signal(number, SIG_DFL);
        std::unique_ptr<Halt> watcher = WatchSignals();
        ::raise(SIGINT);
        ::raise(SIGINT);
        ::raise(SIGTERM);
        ::raise(SIGHUP);
        std::exit(fault::KindOf(watcher->Stopped().error()) == Kind::kInterrupted ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  for (int number : kWatched) {
    EXPECT_EXIT(
        {
          struct rlimit noCore {};  // SIGQUIT's default action would dump one
          ::setrlimit(RLIMIT_CORE, &noCore);
          ::signal(number, SIG_DFL);
          std::unique_ptr<Halt> watcher = WatchSignals();
          watcher->release();
          ::raise(number);
          std::exit(0);
        },
        testing::KilledBySignal(number), "")
        << number;
  }
}

}  // namespace
}  // namespace rvane::cli
