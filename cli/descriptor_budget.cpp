/*
 * Turns the process's descriptor figures into a number of files to run together. descriptorLimit
 * reads the soft limit, so raiseDescriptorLimit has to run before it to have an effect.
 */
#include "descriptor_budget.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace unveil {

void raiseDescriptorLimit() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  // Refused (a hard limit above the kernel's own), the soft limit stays.
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

std::uint64_t descriptorLimit() {
  struct rlimit limit {};
  // A limit that cannot be read counts as none, and filesAtOnce then returns jobs.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return limit.rlim_cur;
}

std::uint64_t descriptorsOpen() {
  std::error_code error;
  std::uint64_t count = 0;
  for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end;
       !error && entry != end; entry.increment(error)) {
    ++count;
  }
  // The listing's own descriptor is among those it lists.
  return error || count == 0 ? 3 : count - 1;
}

unsigned filesAtOnce(unsigned jobs, std::uint64_t limit, std::uint64_t open) {
  const std::uint64_t taken = open + kDescriptorsSpare;
  // The comparison keeps the unsigned subtraction from wrapping. With limit 1024 and 4 open, 20
  // are taken and 1004 / 6 leaves room for 167.
  const std::uint64_t room = limit > taken ? (limit - taken) / kDescriptorsPerFile : 0;
  return static_cast<unsigned>(std::clamp<std::uint64_t>(room, 1, std::max(jobs, 1u)));
}

}  // namespace unveil
