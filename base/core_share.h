#pragma once

// The processor cores the threads of the process share. A thread that does
// a job's own work (a file of unveil-cli's batch) holds a core while it
// runs; a helper thread (working beside another: a file's writing thread,
// the bands of a whole-picture press, the window's reduction for display)
// starts only on a core no thread holds (thread_start.h), so that jobs side
// by side are never oversubscribed by their helpers, while a job alone
// still spreads over the cores it leaves free.

#include <mutex>

namespace unveil {

class CoreShare {
 public:
  explicit CoreShare(unsigned cores) : cores_(cores) {}

  // One core, held while the holder lives (or until moved from).
  class Claim {
   public:
    Claim() = default;
    Claim(Claim&& other) noexcept : share_(other.share_) { other.share_ = nullptr; }
    Claim& operator=(Claim&& other) noexcept;
    ~Claim() { release(); }
    explicit operator bool() const { return share_ != nullptr; }

   private:
    friend class CoreShare;
    explicit Claim(CoreShare* share) : share_(share) {}
    void release();
    CoreShare* share_ = nullptr;
  };

  unsigned cores() const { return cores_; }
  // A core for a job's own thread: always given, even past the cores there
  // are (more jobs than cores is the user's choice).
  Claim take();
  // A core for a helper thread, only when one is free now.
  Claim takeIfFree();

 private:
  void give();

  const unsigned cores_;
  unsigned taken_ = 0;
  std::mutex mutex_;
};

// The process's share: as many cores as the system reports (at least one).
CoreShare& processCores();

// For tests: while one lives, processCores() is a fresh share of `cores`
// cores, whatever the machine has.
class ProcessCoresForTests {
 public:
  explicit ProcessCoresForTests(unsigned cores);
  ~ProcessCoresForTests();
  ProcessCoresForTests(const ProcessCoresForTests&) = delete;
  ProcessCoresForTests& operator=(const ProcessCoresForTests&) = delete;

 private:
  CoreShare share_;
  CoreShare* previous_;
};

}  // namespace unveil
