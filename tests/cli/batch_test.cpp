/*
 * Exercises runInOrder through its three callbacks: one works on an item, one delivers it and one
 * hears how many are finished. The tests record the calls in local variables and check them once
 * runInOrder has returned. Where items are worked on by several threads, the work callback locks a
 * mutex around its vector; the other two callbacks write without a lock, so the tests rely on
 * their calls not overlapping.
 */
#include "batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "thread_start.h"

namespace unveil {
namespace {

TEST(Batch, DeliversInOrderWhateverOrderItemsFinishIn) {
  // One thread, fewer threads than the 8 items, exactly as many, and far more than there are
  // items.
  for (unsigned jobs : {1u, 3u, 8u, 100u}) {
    constexpr std::size_t kCount = 8;
    std::atomic<std::size_t> othersDone{0};
    std::mutex mutex;
    std::vector<std::size_t> workedOn;
    std::vector<std::size_t> delivered;
    std::vector<std::size_t> finishedCounts;
    runInOrder(
        kCount, jobs,
        [&](std::size_t item) {
          // With several threads the first item finishes last.
          if (item == 0 && jobs >= kCount) {
            while (othersDone < kCount - 1) std::this_thread::yield();
          }
          const std::lock_guard lock(mutex);
          workedOn.push_back(item);
          // Counted after the push and under the same lock, so when item 0 sees 7 the other seven
          // are already in workedOn and it must come last.
          if (item != 0) ++othersDone;
        },
        [&](std::size_t item) { delivered.push_back(item); },
        [&](std::size_t finished) { finishedCounts.push_back(finished); });
    EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7})) << jobs << " jobs";
    EXPECT_EQ(workedOn.size(), kCount) << jobs << " jobs";
    ASSERT_FALSE(finishedCounts.empty());
    EXPECT_EQ(finishedCounts.back(), kCount) << jobs << " jobs";
    EXPECT_TRUE(std::is_sorted(finishedCounts.begin(), finishedCounts.end())) << jobs << " jobs";
    if (jobs >= kCount) {
      EXPECT_EQ(workedOn.back(), 0u);
    }
  }
}

TEST(Batch, NothingToDoReturnsAtOnce) {
  bool called = false;
  runInOrder(
      0, 4, [&](std::size_t) { called = true; }, [&](std::size_t) { called = true; },
      [&](std::size_t) { called = true; });
  EXPECT_FALSE(called);
}

TEST(Batch, RunsOnTheThreadsThatCouldBeStarted) {
  constexpr std::size_t kCount = 5;
  for (const int allowed : {0, 1}) {
    const ThreadStartLimit limit(allowed);
    std::mutex mutex;
    std::vector<std::thread::id> workedOn;
    std::vector<std::size_t> delivered;
    runInOrder(
        kCount, 4,
        [&](std::size_t) {
          const std::lock_guard lock(mutex);
          workedOn.push_back(std::this_thread::get_id());
        },
        [&](std::size_t item) { delivered.push_back(item); }, [](std::size_t) {});
    EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1, 2, 3, 4})) << allowed << " allowed";
    ASSERT_EQ(workedOn.size(), kCount) << allowed << " allowed";
    // With no thread allowed, the caller works on all 5 items itself; with one allowed, that
    // thread does and the caller does none.
    const auto onThisThread =
        std::count(workedOn.begin(), workedOn.end(), std::this_thread::get_id());
    EXPECT_EQ(onThisThread, allowed == 0 ? 5 : 0) << allowed << " allowed";
  }
}

}  // namespace
}  // namespace unveil
