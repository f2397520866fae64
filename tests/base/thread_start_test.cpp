// The one place threads start: a refused thread is a thread that did not
// start and whose work did not run, never a failure; a helper starts only
// on a free core and holds it until it has ended.

#include "thread_start.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>
#include <vector>

namespace unveil {
namespace {

TEST(ThreadStart, ARefusedThreadIsNotStartedAndItsWorkNotRun) {
  std::atomic<int> ran{0};
  {
    const ThreadStartLimit one(1);
    std::jthread started = tryStartThread([&] { ++ran; });
    std::jthread refused = tryStartThread([&] { ++ran; });
    EXPECT_TRUE(started.joinable());
    EXPECT_FALSE(refused.joinable());
  }
  EXPECT_EQ(ran, 1);
  // Without a limit threads start again.
  tryStartThread([&] { ++ran; }).join();
  EXPECT_EQ(ran, 2);
}

TEST(ThreadStart, AHelperStartsOnlyOnAFreeCoreAndHoldsItUntilItEnds) {
  const ProcessCoresForTests cores(2);
  CoreShare::Claim job = processCores().take();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> ran{false};
  HelperThread helper = startHelperThread([&] {
    released.wait();
    ran = true;
  });
  ASSERT_TRUE(helper.running());
  // Both cores are held: the job's and the running helper's.
  EXPECT_FALSE(processCores().takeIfFree());
  bool secondRan = false;
  HelperThread second = startHelperThread([&] { secondRan = true; });
  EXPECT_FALSE(second.running());
  release.set_value();
  helper.join();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(secondRan);
  // Joined, the helper's core is free again.
  EXPECT_TRUE(processCores().takeIfFree());
}

TEST(ThreadStart, AHelperRefusedByTheSystemGivesItsCoreBack) {
  const ProcessCoresForTests cores(1);
  {
    const ThreadStartLimit none(0);
    bool ran = false;
    const HelperThread helper = startHelperThread([&] { ran = true; });
    EXPECT_FALSE(helper.running());
    EXPECT_FALSE(ran);
  }
  EXPECT_TRUE(processCores().takeIfFree());
}

TEST(ThreadStart, TheCensusCountsTheThreadsRunningAtOnce) {
  constexpr int kThreads = 3;
  const ThreadCensus census;
  EXPECT_EQ(census.peak(), 0);
  std::latch allRunning(kThreads);
  std::vector<std::jthread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.push_back(tryStartThread([&] { allRunning.arrive_and_wait(); }));
  threads.clear();  // joins them
  EXPECT_EQ(census.peak(), kThreads);
  // One after another, they never run together.
  const ThreadCensus inTurn;
  for (int i = 0; i < kThreads; ++i) tryStartThread([] {}).join();
  EXPECT_EQ(inTurn.peak(), 1);
}

}  // namespace
}  // namespace unveil
