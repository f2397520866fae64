#pragma once

// The one place where threads are started. Under a process or thread limit
// (a container's pids limit, ulimit -u) or a small address space, the
// system refuses a thread (std::thread's constructor throws); every caller
// here then does the work on the threads it has, down to the calling
// thread alone, so a refusal costs speed and never a result or the program.
//
// A job's own thread (a file of a batch) is started with tryStartThread and
// holds a core of processCores() itself; every other thread is a helper,
// started with startHelperThread on a core no thread holds (core_share.h).

#include <functional>
#include <thread>

#include "core_share.h"

namespace unveil {

// work on a new thread, or a thread that is not joinable (and work not run)
// when the system refuses to start one.
std::jthread tryStartThread(std::function<void()> work);

// A helper thread and the core it holds, given back once the thread ended.
class HelperThread {
 public:
  HelperThread() = default;
  HelperThread(CoreShare::Claim core, std::jthread thread)
      : core_(std::move(core)), thread_(std::move(thread)) {}
  HelperThread(HelperThread&&) = default;
  HelperThread& operator=(HelperThread&&) = default;
  ~HelperThread() { join(); }

  // Whether it was started (and not yet joined).
  bool running() const { return thread_.joinable(); }
  void join() {
    if (thread_.joinable()) thread_.join();
    core_ = {};
  }

 private:
  // Declared first, so that the thread has ended when the core is given
  // back.
  CoreShare::Claim core_;
  std::jthread thread_;
};

// work on a helper thread holding a free core of processCores(); a helper
// that is not running (work not run) when no core is free or the system
// refuses a thread.
HelperThread startHelperThread(std::function<void()> work);

// For tests: while one lives, threads start at most `allowed` more times in
// the whole process and are refused every time after that.
class ThreadStartLimit {
 public:
  explicit ThreadStartLimit(int allowed);
  ~ThreadStartLimit();
  ThreadStartLimit(const ThreadStartLimit&) = delete;
  ThreadStartLimit& operator=(const ThreadStartLimit&) = delete;
};

// For tests: while one lives, the most threads started here that ran at
// the same time since it was made.
class ThreadCensus {
 public:
  ThreadCensus();
  ThreadCensus(const ThreadCensus&) = delete;
  ThreadCensus& operator=(const ThreadCensus&) = delete;

  int peak() const;
};

}  // namespace unveil
