#include "memory_size.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace unveil {
namespace {

std::uint64_t physicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

// A container may allow far less than the machine has; past its limit the
// kernel kills the process instead of failing an allocation.
std::uint64_t controlGroupLimitBytes() {
  for (const char* path :
       {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
    std::ifstream file(path);
    std::string text;
    if (!(file >> text)) continue;
    try {
      std::size_t used = 0;
      const unsigned long long limit = std::stoull(text, &used);
      if (used == text.size() && limit > 0) return limit;
    } catch (const std::exception&) {
      // "max" or garbage: no limit from this file.
    }
  }
  return 0;
}

}  // namespace

std::uint64_t usableMemoryBytes() {
  const std::uint64_t physical = physicalMemoryBytes();
  const std::uint64_t group = controlGroupLimitBytes();
  if (physical == 0) return group;
  if (group == 0) return physical;
  return std::min(physical, group);
}

}  // namespace unveil
