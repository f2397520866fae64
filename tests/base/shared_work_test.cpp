// Work the threads of one job share: a thread that waits runs the posted
// tasks meanwhile, so the work is done with no helper at all; a helper
// joins only on a free core; the work ends cleanly with tasks unrun.

#include "shared_work.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace unveil {
namespace {

TEST(SharedWork, AWaitingThreadRunsThePostedTasksInOrder) {
  const ProcessCoresForTests cores(1);
  const CoreShare::Claim job = processCores().take();
  SharedWork work;
  work.startHelperIfCoreFree();  // no core free: no helper
  std::vector<int> done;
  std::vector<std::thread::id> ranOn;
  SharedWork::Lock lock = work.lock();
  for (int task = 0; task < 3; ++task) {
    work.post(lock, [&, task] {
      done.push_back(task);
      ranOn.push_back(std::this_thread::get_id());
    });
  }
  work.waitHelping(lock, [&] { return done.size() == 3; });
  EXPECT_EQ(done, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(ranOn, std::vector<std::thread::id>(3, std::this_thread::get_id()));
}

TEST(SharedWork, AHelperOnAFreeCoreRunsTasksNobodyWaitsFor) {
  const ProcessCoresForTests cores(2);
  const CoreShare::Claim job = processCores().take();
  SharedWork work;
  work.startHelperIfCoreFree();
  // The helper holds the other core.
  EXPECT_FALSE(processCores().takeIfFree());
  std::promise<std::thread::id> ranOn;
  std::future<std::thread::id> result = ranOn.get_future();
  {
    SharedWork::Lock lock = work.lock();
    work.post(lock, [&] { ranOn.set_value(std::this_thread::get_id()); });
  }
  // Not helping: only the helper can run it. The bound only keeps a broken
  // helper from hanging the test.
  ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_NE(result.get(), std::this_thread::get_id());
}

TEST(SharedWork, EndingDropsTasksNotYetRunAndEndsTheHelper) {
  const ProcessCoresForTests cores(1);
  bool ran = false;
  {
    const CoreShare::Claim job = processCores().take();
    SharedWork work;
    work.startHelperIfCoreFree();
    SharedWork::Lock lock = work.lock();
    work.post(lock, [&] { ran = true; });
  }
  EXPECT_FALSE(ran);
  {
    SharedWork work;
    work.startHelperIfCoreFree();
    EXPECT_FALSE(processCores().takeIfFree());
  }
  // The helper has ended and given its core back.
  EXPECT_TRUE(processCores().takeIfFree());
}

}  // namespace
}  // namespace unveil
