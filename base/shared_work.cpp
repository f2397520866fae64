/*
 * A queue of tasks under one mutex and one condition variable, run by whichever thread is in
 * waitHelping, the optional helper included.
 */
#include "shared_work.h"

namespace unveil {

SharedWork::~SharedWork() {
  {
    // Set under the lock, so that the helper cannot test ending_ and then miss the wake-up before
    // it sleeps.
    const Lock lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  helper_.join();
}

void SharedWork::post(Lock&, std::function<void()> task) {
  tasks_.push_back(std::move(task));
  changed_.notify_all();
}

bool SharedWork::runOne(Lock& lock) {
  if (tasks_.empty()) return false;
  std::function<void()> task = std::move(tasks_.front());
  tasks_.pop_front();
  lock.unlock();
  task();
  lock.lock();
  // What a task did may be what another thread waits for.
  changed_.notify_all();
  return true;
}

void SharedWork::startHelperIfCoreFree() {
  if (helperTried_) return;
  helperTried_ = true;
  helper_ = startHelperThread([this] {
    Lock lock(mutex_);
    waitHelping(lock, [this] { return ending_; });
  });
}

}  // namespace unveil
