#include "core_share.h"

#include <algorithm>
#include <thread>

namespace unveil {

CoreShare::Claim& CoreShare::Claim::operator=(Claim&& other) noexcept {
  if (this != &other) {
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
  static CoreShare share(std::max(1u, std::thread::hardware_concurrency()));
  return share;
}

}  // namespace unveil
