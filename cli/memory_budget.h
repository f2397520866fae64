#pragma once

// The memory the files of a batch may hold together. A file reserves what
// its run will need before it starts and gives it back when done; a file
// that would take the batch past the limit waits for others to finish
// instead. A file needing more than the whole limit still runs, alone, so a
// batch never waits forever (the picture size limit bounds it anyway).

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace unveil {

class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t limit) : limit_(limit) {}

  // Blocks until the bytes fit.
  void acquire(std::uint64_t bytes);
  void release(std::uint64_t bytes);

  // Held for one file's run.
  class Reservation {
   public:
    Reservation(MemoryBudget& budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {
      budget_.acquire(bytes_);
    }
    ~Reservation() { budget_.release(bytes_); }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

   private:
    MemoryBudget& budget_;
    std::uint64_t bytes_;
  };

 private:
  bool fits(std::uint64_t bytes) const;

  const std::uint64_t limit_;
  std::uint64_t held_ = 0;
  int holders_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
};

}  // namespace unveil
