#include "search/stamps.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bubblefinder {
namespace {

uint16_t markOf(uint16_t stamp, uint16_t base) { return static_cast<uint16_t>(stamp - base); }

// Sectors stamped in the first generations, each with a mark, and never
// again: three times round the stamps' range, none of them may ever read as
// a mark of a later candidate, which holds only when the base comes back to
// 0 and the stamps are cleared.
TEST(StampsTest, AnOldStampNeverReadsAsAMark) {
  constexpr size_t kSectors = 3 * kMarkCount * kGenerationStep;
  std::vector<uint16_t> stamps(kSectors, 0);
  uint16_t base = 0;
  size_t clearings = 0;
  const uint32_t generations = 3 * kStampRange / kGenerationStep;
  for (uint32_t g = 0; g < generations; ++g) {
    if (nextGeneration(base)) {
      stamps.assign(kSectors, 0);
      ++clearings;
    }
    ASSERT_NE(base, 0) << "generation " << g;
    size_t written = kSectors;
    if (g < kSectors) {
      written = g;
      stamps[written] = static_cast<uint16_t>(base + g % kMarkCount);
      ASSERT_EQ(markOf(stamps[written], base), g % kMarkCount);
    }
    for (size_t s = 0; s < kSectors; ++s) {
      if (s == written) continue;
      ASSERT_GE(markOf(stamps[s], base), kMarkCount) << "sector " << s << ", generation " << g;
    }
  }
  EXPECT_EQ(clearings, 3u);
}

// A clearing leaves the base one step after 0, where a fresh search starts.
TEST(StampsTest, TheBaseStartsAgainOneStepAfterZero) {
  struct Case {
    uint16_t base;
    uint16_t next;
    bool cleared;
  } cases[] = {
      {0, kGenerationStep, false},
      {kGenerationStep, 2 * kGenerationStep, false},
      {static_cast<uint16_t>(kStampRange - 2 * kGenerationStep),
       static_cast<uint16_t>(kStampRange - kGenerationStep), false},
      {static_cast<uint16_t>(kStampRange - kGenerationStep), kGenerationStep, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    uint16_t base = c.base;
    EXPECT_EQ(nextGeneration(base), c.cleared);
    EXPECT_EQ(base, c.next);
  }
}

}  // namespace
}  // namespace bubblefinder
