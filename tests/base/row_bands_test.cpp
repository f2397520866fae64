// Bands cover every row once, also when the system refuses some or all of
// the threads they would run on.

#include "row_bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace unveil {
namespace {

TEST(RowBands, EveryRowOnceWhateverThreadsCanBeStarted) {
  // Large enough for a band per core.
  constexpr std::int32_t kWidth = 4096;
  constexpr std::int32_t kHeight = 1024;
  // -1 stands for no limit, 0 refuses every thread and 1 lets a single one start.
  for (const int allowed : {-1, 0, 1}) {
    SCOPED_TRACE(allowed < 0 ? "no limit" : std::to_string(allowed) + " threads allowed");
    // Stays empty for -1, so no limit exists in that round; otherwise it lasts until the round
    // ends.
    std::optional<ThreadStartLimit> limit;
    if (allowed >= 0) limit.emplace(allowed);
    std::mutex mutex;
    std::vector<int> timesSeen(kHeight, 0);
    std::vector<int> bandsRun;
    std::vector<std::thread::id> threads;
    const int bands = forRowBands(kHeight, std::int64_t{kWidth} * kHeight,
                                  [&](std::int32_t firstRow, std::int32_t endRow, int band) {
                                    // Bands may run at the same time and share the three vectors,
                                    // so each holds the lock for its whole body.
                                    const std::lock_guard lock(mutex);
                                    for (std::int32_t row = firstRow; row < endRow; ++row)
                                      ++timesSeen[static_cast<std::size_t>(row)];
                                    bandsRun.push_back(band);
                                    threads.push_back(std::this_thread::get_id());
                                  });
    // A skipped row would show as 0 and a repeated one as 2.
    EXPECT_EQ(timesSeen, std::vector<int>(kHeight, 1));
    EXPECT_EQ(static_cast<int>(bandsRun.size()), bands);
    const auto onThisThread =
        std::count(threads.begin(), threads.end(), std::this_thread::get_id());
    if (allowed >= 0) {
      // Bands without a thread of their own run on the calling thread: of four bands with one
      // thread allowed, at least three.
      EXPECT_GE(onThisThread, bands - allowed);
    }
  }
}

}  // namespace
}  // namespace unveil
