#include "memory_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace unveil {
namespace {

// Files of the given sizes on a thread each under a limit of 100: what fits
// runs side by side, never beyond the limit, a file larger than the whole
// limit runs alone, and every one runs.
TEST(MemoryBudget, FilesWaitForOneAnotherAndTheLargestRunsAlone) {
  const struct {
    const char* name;
    std::vector<std::uint64_t> sizes;
    int mostAtOnce;
  } cases[] = {
      {"eight of 40", {40, 40, 40, 40, 40, 40, 40, 40}, 2},
      {"one beyond the limit among them", {40, 40, 500, 40, 40, 500, 40}, 2},
      {"two that fill the limit exactly", {60, 40, 60, 40}, 2},
  };
  for (const auto& c : cases) {
    MemoryBudget budget(100);
    std::atomic<std::uint64_t> held{0};
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    std::atomic<bool> overcommitted{false};
    std::atomic<int> done{0};
    std::vector<std::thread> files;
    for (const std::uint64_t size : c.sizes) {
      files.emplace_back([&, size] {
        const MemoryBudget::Reservation reservation(budget, size);
        const int now = ++running;
        held += size;
        if (size > 100 && now > 1) overcommitted = true;
        if (size <= 100 && held > 100) overcommitted = true;
        for (int seen = mostRunning; now > seen && !mostRunning.compare_exchange_weak(seen, now);) {
        }
        for (int spin = 0; spin < 1000; ++spin) std::this_thread::yield();
        held -= size;
        --running;
        ++done;
      });
    }
    for (std::thread& file : files) file.join();
    EXPECT_EQ(done, static_cast<int>(c.sizes.size())) << c.name;
    EXPECT_LE(mostRunning, c.mostAtOnce) << c.name;
    EXPECT_FALSE(overcommitted) << c.name;
  }
}

}  // namespace
}  // namespace unveil
