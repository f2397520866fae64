#pragma once

// How much a piece of work raises the process's peak resident memory,
// measured in a child process so that no earlier test's peak hides it.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

namespace unveil::testing {

// AddressSanitizer's redzones and quarantine add megabytes to any peak, so
// a bound of a few MiB holds only without it. (GCC and clang say
// differently that it is on.)
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

inline std::uint64_t peakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

// The growth of the peak while the work runs, in MiB, at most 255 (which
// also stands for a child that did not end normally).
inline int peakGrowthMibOf(const std::function<void()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    const std::uint64_t before = peakResidentBytes();
    try {
      work();
    } catch (...) {
    }
    const std::uint64_t growth = (peakResidentBytes() - before) >> 20;
    _exit(growth < 255 ? static_cast<int>(growth) : 255);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 255;
  return WEXITSTATUS(status);
}

}  // namespace unveil::testing
