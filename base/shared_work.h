#pragma once

// Work that the threads of one job share. One thread posts tasks (a
// compressor's pieces); any thread of the job that would otherwise wait
// for something (a free band, a filled band, a piece's result) runs them
// meanwhile, so that a job's threads never outnumber the cores it holds and
// none of them sits idle while work waits. A helper thread joins in only on
// a core no thread holds (thread_start.h).
//
// The work's lock also guards whatever its users wait for: they change it
// under lock() and call notifyAll(), and waitHelping re-checks.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "thread_start.h"

namespace unveil {

class SharedWork {
 public:
  using Lock = std::unique_lock<std::mutex>;

  SharedWork() = default;
  // Ends the helper, if any; tasks not yet run are dropped.
  ~SharedWork();
  SharedWork(const SharedWork&) = delete;
  SharedWork& operator=(const SharedWork&) = delete;

  Lock lock() { return Lock(mutex_); }

  // With the lock held: adds a task and wakes the waiting threads. A task
  // must not throw (it keeps its failure for its poster) and must not wait
  // for the work itself.
  void post(Lock& lock, std::function<void()> task);
  // With the lock held: runs posted tasks (each without the lock) until
  // ready(), evaluated with the lock held, is true; waits when none is left.
  template <typename Ready>
  void waitHelping(Lock& lock, Ready ready) {
    while (!ready()) {
      if (!runOne(lock)) changed_.wait(lock);
    }
  }
  // With the lock held: wakes the waiting threads to look again.
  void notifyAll() { changed_.notify_all(); }

  // A helper thread that runs tasks as they come until the work ends, if a
  // core is free for it; once only.
  void startHelperIfCoreFree();

 private:
  // Runs the earliest task, without the lock; false when none waits.
  bool runOne(Lock& lock);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool ending_ = false;
  bool helperTried_ = false;
  HelperThread helper_;
};

}  // namespace unveil
