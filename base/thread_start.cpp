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

// Threads started here that are still running, and the most at once.
std::atomic<int> runningThreads{0};
std::atomic<int> peakThreads{0};

// Counts a thread for as long as it runs, also when its work throws.
class Counted {
 public:
  Counted() {
    const int running = ++runningThreads;
    int peak = peakThreads.load();
    while (running > peak && !peakThreads.compare_exchange_weak(peak, running)) {
    }
  }
  ~Counted() { --runningThreads; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
};

}  // namespace

std::jthread tryStartThread(std::function<void()> work) {
  if (!startAllowed()) return {};
  try {
    return std::jthread([work = std::move(work)] {
      const Counted counted;
      work();
    });
  } catch (const std::system_error&) {
    return {};
  } catch (const std::bad_alloc&) {
    // The thread's own state could not be allocated: no thread either.
    return {};
  }
}

HelperThread startHelperThread(std::function<void()> work) {
  CoreShare::Claim core = processCores().takeIfFree();
  if (!core) return {};
  std::jthread thread = tryStartThread(std::move(work));
  if (!thread.joinable()) return {};
  return HelperThread(std::move(core), std::move(thread));
}

ThreadStartLimit::ThreadStartLimit(int allowed) {
  allowedStarts = allowed;
}

ThreadStartLimit::~ThreadStartLimit() {
  allowedStarts = -1;
}

ThreadCensus::ThreadCensus() {
  peakThreads = runningThreads.load();
}

int ThreadCensus::peak() const {
  return peakThreads;
}

}  // namespace unveil
