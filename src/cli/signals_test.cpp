#include "cli/signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

#include "fault/defect.h"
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

// Gives SIGINT and SIGTERM the counting action for one test, and the default back after it.
class SignalsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int number : {SIGINT, SIGTERM}) {
      counted[number] = 0;
      struct sigaction action {};
      action.sa_handler = counting;
      sigemptyset(&action.sa_mask);
      ASSERT_EQ(::sigaction(number, &action, nullptr), 0);
    }
  }
  void TearDown() override {
    for (int number : {SIGINT, SIGTERM}) ::signal(number, SIG_DFL);
  }
};

TEST_F(SignalsTest, NothingStopsBeforeASignalNorAfterAReleaseWithout) {
  std::unique_ptr<halt> watcher = watchSignals();
  EXPECT_TRUE(watcher->Stopped().ok());
  EXPECT_TRUE(watcher->Stopped().ok());
  watcher->release();
  EXPECT_TRUE(watcher->Stopped().ok());
  EXPECT_TRUE(NeverStops().Stopped().ok());
}

TEST_F(SignalsTest, TheFirstSignalStopsTheWorkWithItsFailure) {
  struct Case {
    int first;
    Kind kind;
    const char* message;
  };
  const Case cases[] = {{SIGINT, Kind::Interrupted, kInterrupted}, {SIGTERM, Kind::Terminated, kTerminated}};
  for (const Case& c : cases) {
    std::unique_ptr<halt> watcher = watchSignals();
    ASSERT_EQ(::raise(c.first), 0);
    for (int look = 0; look < 2; ++look) {
      const fault::Status stopped = watcher->Stopped();
      ASSERT_FALSE(stopped.ok()) << c.first;
      EXPECT_EQ(fault::KindOf(stopped.error()), c.kind);
      EXPECT_EQ(stopped.error().Text(), c.message);
      EXPECT_EQ(fault::InsteadOf(stopped.error()), "");  // the advice is the kind's own
    }
    // The watcher caught it: the earlier action never ran.
    EXPECT_EQ(counted[c.first], 0);
    watcher->release();
    EXPECT_EQ(fault::KindOf(watcher->Stopped().error()), c.kind);  // still known after the release
  }
}

TEST_F(SignalsTest, AfterTheFirstSignalBothSignalsTakeTheirEarlierActionAgain) {
  std::unique_ptr<halt> watcher = watchSignals();
  EXPECT_NE(actionOf(SIGINT).sa_handler, counting);
  EXPECT_NE(actionOf(SIGTERM).sa_handler, counting);
  ASSERT_EQ(::raise(SIGINT), 0);
  EXPECT_EQ(actionOf(SIGINT).sa_handler, counting);
  EXPECT_EQ(actionOf(SIGTERM).sa_handler, counting);
  ASSERT_EQ(::raise(SIGINT), 0);
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_EQ(counted[SIGINT], 1);
  EXPECT_EQ(counted[SIGTERM], 1);
  // The later signals change nothing: the work stops for the first.
  EXPECT_EQ(fault::KindOf(watcher->Stopped().error()), Kind::Interrupted);
}

TEST_F(SignalsTest, ReleaseGivesBackTheActionsTheSignalsHadBefore) {
  ::signal(SIGTERM, SIG_IGN);
  std::unique_ptr<halt> watcher = watchSignals();
  EXPECT_NE(actionOf(SIGINT).sa_handler, counting);
  EXPECT_NE(actionOf(SIGTERM).sa_handler, SIG_IGN);
  watcher->release();
  EXPECT_EQ(actionOf(SIGINT).sa_handler, counting);
  EXPECT_EQ(actionOf(SIGTERM).sa_handler, SIG_IGN);
  watcher->release();  // a second release changes nothing
  EXPECT_EQ(actionOf(SIGINT).sa_handler, counting);

  // Destroying a watcher releases it, and a new watch starts with nothing received.
  {
    std::unique_ptr<halt> again = watchSignals();
    ASSERT_EQ(::raise(SIGTERM), 0);
  }
  EXPECT_EQ(actionOf(SIGTERM).sa_handler, SIG_IGN);
  std::unique_ptr<halt> fresh = watchSignals();
  EXPECT_TRUE(fresh->Stopped().ok());
  EXPECT_TRUE(watcher->Stopped().ok());
}

TEST_F(SignalsTest, OnlyOneWatchRunsAtATime) {
  std::unique_ptr<halt> watcher = watchSignals();
  EXPECT_THROW((void)watchSignals(), fault::Defect);
  watcher->release();
  EXPECT_NO_THROW((void)watchSignals());
}

// With the system's default actions, as a command starts: a second interrupt, or any signal
// after the release, ends the process.
TEST(SignalsDeathTest, ASecondSignalOrOneAfterTheReleaseTakesTheDefaultAction) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::signal(SIGINT, SIG_DFL);
        std::unique_ptr<halt> watcher = watchSignals();
        ::raise(SIGINT);
        if (watcher->Stopped().ok()) std::exit(1);
        ::raise(SIGINT);
        std::exit(0);
      },
      testing::KilledBySignal(SIGINT), "");
  EXPECT_EXIT(
      {
        ::signal(SIGTERM, SIG_DFL);
        std::unique_ptr<halt> watcher = watchSignals();
        ::raise(SIGINT);
        ::raise(SIGTERM);
        std::exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_EXIT(
      {
        ::signal(SIGTERM, SIG_DFL);
        std::unique_ptr<halt> watcher = watchSignals();
        watcher->release();
        ::raise(SIGTERM);
        std::exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
}  // namespace rvane::cli
