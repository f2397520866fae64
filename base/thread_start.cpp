#include "thread_start.h"

#include <atomic>
#include <new>
#include <system_error>

namespace unveil {
namespace {

// Starts still allowed by a ThreadStartLimit; negative without one.
std::atomic<int> allowedStarts{-1};

bool startAllowed() {
  int allowed = allowedStarts.load();
  while (allowed >= 0) {
    if (allowed == 0) return false;
    if (allowedStarts.compare_exchange_weak(allowed, allowed - 1)) return true;
  }
  return true;
}

}  // namespace

std::jthread tryStartThread(std::function<void()> work) {
  if (!startAllowed()) return {};
  try {
    return std::jthread(std::move(work));
  } catch (const std::system_error&) {
    return {};
  } catch (const std::bad_alloc&) {
    // The thread's own state could not be allocated: no thread either.
    return {};
  }
}

ThreadStartLimit::ThreadStartLimit(int allowed) {
  allowedStarts = allowed;
}

ThreadStartLimit::~ThreadStartLimit() {
  allowedStarts = -1;
}

}  // namespace unveil
