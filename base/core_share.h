#pragma once

// The processor cores the threads of unveil-cli share. Each file of a batch
// holds one while it runs; a file starts its writing thread only with a core
// left over, so that files running side by side do not each add a thread
// that would only wait for a core (and a file alone still writes on the
// second core). A file that found no core free takes one up as soon as
// another file gives its own back, as the last files of a batch do.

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

  // A core for a file: always given, even past the cores there are (more
  // jobs than cores is the user's choice).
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

}  // namespace unveil
