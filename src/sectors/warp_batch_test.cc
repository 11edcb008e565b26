#include "sectors/warp_batch.h"

#include <array>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace bubblefinder {
namespace {

using Sectors = std::vector<uint16_t>;

Sectors sectorsOf(std::span<const WarpEntry> list) {
  Sectors sectors;
  for (const WarpEntry& e : list) sectors.push_back(e.sector);
  return sectors;
}

// Two maps that take the same warps, one through batches, one by addWarp():
// every list must come out the same, in the same order.
class WarpBatchTest : public ::testing::Test {
 protected:
  void resize(uint16_t n) {
    ASSERT_TRUE(batched.resize(n));
    ASSERT_TRUE(single.resize(n));
  }
  void expectSameLists() {
    for (uint16_t s = 1; s <= single.count(); ++s) {
      ASSERT_EQ(sectorsOf(batched.sector(s).outWarps()), sectorsOf(single.sector(s).outWarps()))
          << s;
      ASSERT_EQ(sectorsOf(batched.inWarps(s)), sectorsOf(single.inWarps(s))) << s;
    }
  }

  SectorMap batched;
  SectorMap single;
};

TEST_F(WarpBatchTest, IncomingListsAppearAtCommitInTheOrderOfTheWarps) {
  resize(10);
  WarpBatch batch(batched);
  for (uint16_t from : std::array<uint16_t, 3>{2, 5, 8}) ASSERT_TRUE(batch.addWarp(from, 4));
  ASSERT_TRUE(batch.addWarp(8, 8));
  EXPECT_EQ(sectorsOf(batched.sector(8).outWarps()), (Sectors{4, 8}));
  EXPECT_EQ(batched.sector(4).inCount(), 0u);
  batch.commit();
  EXPECT_EQ(sectorsOf(batched.inWarps(4)), (Sectors{2, 5, 8}));
  EXPECT_EQ(sectorsOf(batched.inWarps(8)), Sectors{8});
}

TEST_F(WarpBatchTest, AWholeRecordKeepsTheFirstOfEachTargetAndSkipsZeros) {
  resize(10);
  WarpBatch batch(batched);
  ASSERT_TRUE(batch.addAllWarps(3, std::array<uint16_t, 6>{0, 7, 2, 7, 0, 2}));
  ASSERT_TRUE(batch.addWarp(3, 9));
  // A sector that has warps takes the rest one at a time.
  EXPECT_FALSE(batch.addAllWarps(3, std::array<uint16_t, 6>{1, 0, 0, 0, 0, 0}));
  batch.commit();
  EXPECT_EQ(sectorsOf(batched.sector(3).outWarps()), (Sectors{7, 2, 9}));
  EXPECT_EQ(sectorsOf(batched.inWarps(7)), Sectors{3});
  EXPECT_EQ(sectorsOf(batched.inWarps(1)), Sectors{});
}

// Seeded random warps onto busy targets, so that lists outgrow their room
// in the middle of a batch and between batches, on a map that already holds
// warps and gets more after each batch, and on a map re-sized and loaded
// again: the lists of the loaders that follow one another in a run.
TEST_F(WarpBatchTest, BatchesBetweenSingleWarpsGiveTheListsOfSingleWarps) {
  std::mt19937 random(11);
  for (uint16_t n : std::array<uint16_t, 3>{300, 300, 40}) {
    SCOPED_TRACE(n);
    resize(n);
    std::uniform_int_distribution<int> any(1, n), busy(1, 4), pick(0, 3), step(0, 3);
    const auto target = [&] {
      return static_cast<uint16_t>(pick(random) == 0 ? busy(random) : any(random));
    };
    for (int round = 0; round < 3; ++round) {
      for (int k = 0; k < n; ++k) {
        const auto from = static_cast<uint16_t>(any(random));
        const uint16_t to = target();
        ASSERT_EQ(batched.addWarp(from, to), single.addWarp(from, to));
      }
      WarpBatch batch(batched);
      for (uint32_t from = 1; from <= n; from += static_cast<uint32_t>(step(random))) {
        const auto s = static_cast<uint16_t>(from);
        std::array<uint16_t, 6> record{};
        for (uint16_t& slot : record) slot = pick(random) == 0 ? 0 : target();
        if (!batch.addAllWarps(s, record)) {
          for (const uint16_t to : record) {
            if (to == 0) continue;
            ASSERT_EQ(batch.addWarp(s, to), single.addWarp(s, to)) << s;
          }
          continue;
        }
        for (const uint16_t to : record) {
          if (to != 0) {
            ASSERT_TRUE(single.addWarp(s, to));
          }
        }
      }
      batch.commit();
      expectSameLists();
    }
  }
}

}  // namespace
}  // namespace bubblefinder
