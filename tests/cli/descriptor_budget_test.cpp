/*
 * Checks how many files a batch may run at once under a descriptor limit, and the count of open
 * descriptors that this budget starts from.
 */
#include "descriptor_budget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace unveil {
namespace {

// The answer never falls below 1. With 100 open against a limit of 64, an unsigned 64 − 100 would
// wrap to a huge budget, so that case also guards the subtraction.
TEST(DescriptorBudget, RunsFewerFilesWhereTheDescriptorsDoNotHoldThem) {
  const struct {
    const char* name;
    unsigned jobs;
    std::uint64_t limit;
    std::uint64_t open;
    unsigned expected;
  } cases[] = {
      {"room for every job", 4, 1024, 3, 4},
      {"no limit", 300, UINT64_MAX, 3, 300},
      {"ulimit -n 64 with --jobs 300", 300, 64, 3,
       static_cast<unsigned>((64 - 3 - kDescriptorsSpare) / kDescriptorsPerFile)},
      {"the descriptors open count", 300, 64, 40, 1},
      {"no room left still runs one", 8, 10, 3, 1},
      {"more open than the limit", 8, 64, 100, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(filesAtOnce(c.jobs, c.limit, c.open), c.expected) << c.name;
  }
}

// What the program has open when a batch starts is counted, not assumed.
TEST(DescriptorBudget, CountsTheDescriptorsOpen) {
  // Compared with an earlier count, not a fixed number, as the test runner may hold descriptors of
  // its own.
  const std::uint64_t before = descriptorsOpen();
  std::FILE* extra = std::tmpfile();
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(descriptorsOpen(), before + 1);
  std::fclose(extra);
  EXPECT_EQ(descriptorsOpen(), before);
}

}  // namespace
}  // namespace unveil
