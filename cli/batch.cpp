#include "batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "thread_start.h"

namespace unveil {

void runInOrder(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work,
                const std::function<void(std::size_t)>& deliver,
                const std::function<void(std::size_t)>& finished) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<bool> complete(count, false);
  std::size_t completedCount = 0;
  std::atomic<std::size_t> nextItem{0};

  const std::size_t threadCount = std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(count, 1));
  // A worker is a job's own thread: it holds a core from before it starts
  // to its last item, so that no helper takes one while the workers start
  // or between their items.
  std::vector<CoreShare::Claim> cores(threadCount);
  for (CoreShare::Claim& core : cores) core = processCores().take();
  std::vector<std::jthread> workers;
  workers.reserve(threadCount);
  for (std::size_t t = 0; t < threadCount && count > 0; ++t) {
    std::jthread worker = tryStartThread([&, t] {
      for (std::size_t item = nextItem++; item < count; item = nextItem++) {
        work(item);
        const std::lock_guard lock(mutex);
        complete[item] = true;
        ++completedCount;
        changed.notify_one();
      }
      cores[t] = {};
    });
    if (!worker.joinable()) break;
    workers.push_back(std::move(worker));
  }
  // The cores of workers that could not start; the calling thread keeps
  // the first when it does every item itself.
  for (std::size_t t = std::max<std::size_t>(workers.size(), 1); t < threadCount; ++t)
    cores[t] = {};

  // Without a single worker the calling thread does every item itself.
  if (workers.empty()) {
    for (std::size_t item = 0; item < count; ++item) {
      work(item);
      finished(item + 1);
      deliver(item);
    }
    return;
  }

  // If deliver or finished throws, the workers still finish their items
  // before the jthreads join, so nothing they use goes out of scope early.
  std::size_t reportedCount = 0;
  std::size_t delivered = 0;
  std::unique_lock lock(mutex);
  // Items that complete while earlier ones are being delivered are delivered
  // in the same pass; their count is still reported, to the last.
  while (delivered < count || reportedCount < count) {
    changed.wait(lock, [&] { return completedCount > reportedCount; });
    reportedCount = completedCount;
    lock.unlock();
    finished(reportedCount);
    lock.lock();
    while (delivered < count && complete[delivered]) {
      lock.unlock();
      deliver(delivered);
      lock.lock();
      ++delivered;
    }
  }
}

}  // namespace unveil
