// The cores the process's threads share: a job's own thread always gets a
// core, a helper only a free one, and a claim gives its core back exactly
// once, however it is moved.

#include "core_share.h"

#include <gtest/gtest.h>

#include <utility>

namespace unveil {
namespace {

TEST(CoreShare, HelpersTakeOnlyFreeCoresWhileJobsAlwaysGetOne) {
  CoreShare share(2);
  EXPECT_EQ(share.cores(), 2u);
  CoreShare::Claim job = share.take();
  CoreShare::Claim helper = share.takeIfFree();
  EXPECT_TRUE(job && helper);
  EXPECT_FALSE(share.takeIfFree());
  // More jobs than cores is the user's choice: still given, and counted.
  CoreShare::Claim extraJob = share.take();
  EXPECT_TRUE(extraJob);
  job = {};
  EXPECT_FALSE(share.takeIfFree());
  extraJob = {};
  EXPECT_TRUE(share.takeIfFree());
}

TEST(CoreShare, AClaimGivesItsCoreBackOnceHoweverItIsMoved) {
  CoreShare share(1);
  {
    CoreShare::Claim first = share.takeIfFree();
    ASSERT_TRUE(first);
    CoreShare::Claim moved(std::move(first));
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): a moved claim holds nothing
    EXPECT_TRUE(moved);
    CoreShare::Claim assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(assigned);
    EXPECT_FALSE(share.takeIfFree());
  }
  CoreShare::Claim again = share.takeIfFree();
  EXPECT_TRUE(again);
  // Assigning over a held claim gives its core back first.
  again = share.take();
  EXPECT_FALSE(share.takeIfFree());
  again = {};
  EXPECT_TRUE(share.takeIfFree());
}

TEST(CoreShare, ATestsShareStandsForTheProcessWhileItLives) {
  CoreShare& machine = processCores();
  EXPECT_GE(machine.cores(), 1u);
  {
    const ProcessCoresForTests three(3);
    EXPECT_EQ(processCores().cores(), 3u);
    {
      const ProcessCoresForTests one(1);
      EXPECT_EQ(processCores().cores(), 1u);
    }
    EXPECT_EQ(processCores().cores(), 3u);
  }
  EXPECT_EQ(&processCores(), &machine);
}

}  // namespace
}  // namespace unveil
