#include "temporary_names.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

namespace unveil {

struct TemporaryNameSlot {
  enum State : int { Free, Claimed, Named };
  std::atomic<int> state{Claimed};
  TemporaryNameSlot* next = nullptr;
  char path[PATH_MAX] = {};
};

namespace {

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Every slot ever made; slots are pushed at the head and never freed.
std::atomic<TemporaryNameSlot*> slots{nullptr};
// Set by the handler: no file is created after it.
std::atomic<bool> terminating{false};
// The creations under way, which the handler waits for.
std::atomic<int> creating{0};

static_assert(std::atomic<TemporaryNameSlot*>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

sigset_t terminatingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kTerminatingSignals) sigaddset(&set, signal);
  return set;
}

void removeTemporariesAndEnd(int signal) {
  terminating.store(true);
  // A creating thread holds these signals off, so it is never this one.
  while (creating.load() != 0) {
  }
  for (TemporaryNameSlot* slot = slots.load(); slot != nullptr; slot = slot->next) {
    if (slot->state.load(std::memory_order_acquire) == TemporaryNameSlot::Named)
      ::unlink(slot->path);
  }
  // Pending until the handler returns, then delivered with the default
  // action: the program ends as the signal would have ended it.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  ::raise(signal);
}

// A free slot, claimed, or a new one.
TemporaryNameSlot* claimSlot() {
  for (TemporaryNameSlot* slot = slots.load(); slot != nullptr; slot = slot->next) {
    int free = TemporaryNameSlot::Free;
    if (slot->state.compare_exchange_strong(free, TemporaryNameSlot::Claimed)) return slot;
  }
  auto* slot = new TemporaryNameSlot;
  slot->next = slots.load();
  while (!slots.compare_exchange_weak(slot->next, slot)) {
  }
  return slot;
}

// Holds off the terminating signals on this thread for its lifetime.
class SignalsHeldOff {
 public:
  SignalsHeldOff() {
    const sigset_t held = terminatingSignals();
    ::pthread_sigmask(SIG_BLOCK, &held, &earlier_);
  }
  ~SignalsHeldOff() { ::pthread_sigmask(SIG_SETMASK, &earlier_, nullptr); }
  SignalsHeldOff(const SignalsHeldOff&) = delete;
  SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;

 private:
  sigset_t earlier_{};
};

}  // namespace

void removeTemporariesOnTermination() {
  struct sigaction handler {};
  handler.sa_handler = removeTemporariesAndEnd;
  handler.sa_mask = terminatingSignals();
  handler.sa_flags = SA_RESTART;
  for (const int signal : kTerminatingSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &handler, nullptr);
  }
}

int TemporaryName::create(const std::string& path, const std::function<int()>& makeFile) {
  forget();
  const SignalsHeldOff heldOff;
  creating.fetch_add(1);
  if (terminating.load()) {
    creating.fetch_sub(1);
    errno = EINTR;
    return -1;
  }
  // A longer name cannot be created anyway; makeFile says why.
  if (path.size() < PATH_MAX) {
    slot_ = claimSlot();
    std::memcpy(slot_->path, path.c_str(), path.size() + 1);
    slot_->state.store(TemporaryNameSlot::Named, std::memory_order_release);
  }
  const int result = makeFile();
  const int error = errno;
  if (result < 0) forget();
  creating.fetch_sub(1);
  errno = error;
  return result;
}

void TemporaryName::forget() {
  if (slot_ == nullptr) return;
  slot_->state.store(TemporaryNameSlot::Free, std::memory_order_release);
  slot_ = nullptr;
}

}  // namespace unveil
