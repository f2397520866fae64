#include "memory_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace unveil {
namespace {

TEST(MemoryBudget, TakesWhatFitsAndAloneWhatDoesNot) {
  MemoryBudget budget(100);
  EXPECT_TRUE(budget.tryAcquire(60));
  EXPECT_TRUE(budget.tryAcquire(40));
  EXPECT_FALSE(budget.tryAcquire(1));
  budget.release(60);
  EXPECT_FALSE(budget.tryAcquire(61));
  EXPECT_TRUE(budget.tryAcquire(60));
  budget.release(60);
  budget.release(40);
  // More than the whole limit: only with nothing else held.
  EXPECT_TRUE(budget.tryAcquire(500));
  EXPECT_FALSE(budget.tryAcquire(0));
  budget.release(500);
  EXPECT_TRUE(budget.tryAcquire(0));
}

// Eight files of 40 on eight threads under a limit of 100: never more than
// two at once, and every one runs.
TEST(MemoryBudget, FilesWaitForOneAnother) {
  MemoryBudget budget(100);
  std::atomic<int> running{0};
  std::atomic<int> mostRunning{0};
  std::atomic<int> done{0};
  std::vector<std::thread> files;
  for (int file = 0; file < 8; ++file) {
    files.emplace_back([&] {
      const MemoryBudget::Reservation reservation(budget, 40);
      const int now = ++running;
      for (int seen = mostRunning; now > seen && !mostRunning.compare_exchange_weak(seen, now);) {
      }
      for (int spin = 0; spin < 1000; ++spin) std::this_thread::yield();
      --running;
      ++done;
    });
  }
  for (std::thread& file : files) file.join();
  EXPECT_EQ(done, 8);
  EXPECT_LE(mostRunning, 2);
  EXPECT_TRUE(budget.tryAcquire(100));
}

}  // namespace
}  // namespace unveil
