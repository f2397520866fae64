/*
 * Admits holders against one byte count guarded by a mutex, and has every release make the waiters
 * test again.
 */
#include "memory_budget.h"

namespace unveil {

bool MemoryBudget::fits(std::uint64_t bytes) const {
  // Testing held_ first keeps the unsigned subtraction from wrapping while a lone holder exceeds
  // the limit.
  return holders_ == 0 || (held_ <= limit_ && bytes <= limit_ - held_);
}

void MemoryBudget::acquire(std::uint64_t bytes) {
  std::unique_lock lock(mutex_);
  released_.wait(lock, [&] { return fits(bytes); });
  held_ += bytes;
  ++holders_;
}

void MemoryBudget::release(std::uint64_t bytes) {
  {
    const std::lock_guard lock(mutex_);
    held_ -= bytes;
    --holders_;
  }
  released_.notify_all();
}

}  // namespace unveil
