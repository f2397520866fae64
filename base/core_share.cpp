/*
 * Counts held cores under a mutex. A Claim gives its core back once, since moving from it nulls
 * its pointer. The count makes no thread wait: take() may push it past the total, and takeIfFree()
 * then refuses until it drops below.
 */
#include "core_share.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace unveil {
namespace {

CoreShare& systemCores() {
  static CoreShare share(std::max(1u, std::thread::hardware_concurrency()));
  return share;
}

std::atomic<CoreShare*> currentShare{nullptr};

}  // namespace

CoreShare::Claim& CoreShare::Claim::operator=(Claim&& other) noexcept {
  if (this != &other) {
    // Gives back the core already held first; overwriting the pointer would leave it counted as
    // taken.
    release();
    share_ = other.share_;
    other.share_ = nullptr;
  }
  return *this;
}

void CoreShare::Claim::release() {
  if (share_ != nullptr) share_->give();
  share_ = nullptr;
}

CoreShare::Claim CoreShare::take() {
  const std::lock_guard lock(mutex_);
  ++taken_;
  return Claim(this);
}

CoreShare::Claim CoreShare::takeIfFree() {
  const std::lock_guard lock(mutex_);
  if (taken_ >= cores_) return Claim();
  ++taken_;
  return Claim(this);
}

void CoreShare::give() {
  const std::lock_guard lock(mutex_);
  --taken_;
}

CoreShare& processCores() {
  CoreShare* share = currentShare.load();
  return share != nullptr ? *share : systemCores();
}

ProcessCoresForTests::ProcessCoresForTests(unsigned cores)
    : share_(cores), previous_(currentShare.exchange(&share_)) {}

// Putting back the previous share lets these nest, provided they end in reverse order.
ProcessCoresForTests::~ProcessCoresForTests() {
  currentShare = previous_;
}

}  // namespace unveil
