/*
 * Checks the quota arithmetic on fixed texts in both cgroup forms, and usableCpus() only for its
 * lower bound, because its real value depends on the machine.
 */
#include "run/usable_cpus.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace bubblefinder::tools {
namespace {

TEST(UsableCpusTest, QuotasAreRoundedUpAndNoQuotaCapsNothing) {
  struct Case {
    std::string cpuMax;
    std::optional<unsigned> cpus;
  };
  // Besides rounding, these cover a trailing newline, a quota below one CPU, and texts without a
  // usable quota or period.
  const std::vector<Case> cases = {
      {"200000 100000\n", 2},         {"150000 100000", 2}, {"50000 100000\n", 1},
      {"max 100000\n", std::nullopt}, {"", std::nullopt},   {"100000", std::nullopt},
      {"-1 100000", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cpuMax);
    EXPECT_EQ(cpusOfQuota(c.cpuMax), c.cpus);
  }
  EXPECT_EQ(cpusOfQuota("-1\n", "100000\n"), std::nullopt);
  EXPECT_EQ(cpusOfQuota("300000\n", "100000\n"), 3u);
  EXPECT_GE(usableCpus(), 1u);
}

}  // namespace
}  // namespace bubblefinder::tools
