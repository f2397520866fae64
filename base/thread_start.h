#pragma once

// Starting threads where the system may refuse them. Under a process or
// thread limit (a container's pids limit, ulimit -u) or a small address
// space, std::thread's constructor throws std::system_error; every caller
// here starts the threads it can and does the rest of the work on the
// threads it has, down to the calling thread alone.

#include <functional>
#include <thread>

namespace unveil {

// work on a new thread, or a thread that is not joinable (and work not run)
// when the system refuses to start one.
std::jthread tryStartThread(std::function<void()> work);

// For tests: while one lives, tryStartThread starts at most `allowed` more
// threads in the whole process and refuses every start after them.
class ThreadStartLimit {
 public:
  explicit ThreadStartLimit(int allowed);
  ~ThreadStartLimit();
  ThreadStartLimit(const ThreadStartLimit&) = delete;
  ThreadStartLimit& operator=(const ThreadStartLimit&) = delete;
};

}  // namespace unveil
