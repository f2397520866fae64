#pragma once

// The names of the hidden files that saves create beside their outputs
// until they rename them over the outputs, so that a program ended by
// SIGINT (Ctrl-C), SIGTERM or SIGHUP removes them on its way out instead of
// leaving them in the user's folders.
//
// The names lie in slots that are claimed and filled before the file is
// created and emptied once it is renamed or removed; a slot is never freed,
// so the signal handler walks them with lock-free loads and calls unlink
// alone, both safe in a signal handler. A thread creating a file holds off
// these signals meanwhile, and the handler waits for every creation under
// way to end before it looks, so no file is created after it has looked.
// The handler then ends the program by the same signal with its default
// action, so the exit status is the signal's.

#include <functional>
#include <string>

namespace unveil {

// Installs the handler for SIGINT, SIGTERM and SIGHUP, each where the
// program does not ignore it (as under nohup). Once, before any save.
void removeTemporariesOnTermination();

// Where a name is recorded (temporary_names.cpp).
struct TemporaryNameSlot;

// One save's record of its hidden name. Without the handler installed it
// records all the same, for nothing.
class TemporaryName {
 public:
  TemporaryName() = default;
  ~TemporaryName() { forget(); }
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;

  // Records path, then runs makeFile, which makes a file of that name and
  // returns a negative number with errno set when it cannot. Returns what
  // makeFile returns, or −1 with EINTR when the program is ending by a
  // signal and makeFile was not run. Replaces any name recorded before.
  int create(const std::string& path, const std::function<int()>& makeFile);

  // The name no longer leads to the hidden file: it was renamed or removed.
  void forget();

 private:
  TemporaryNameSlot* slot_ = nullptr;
};

}  // namespace unveil
