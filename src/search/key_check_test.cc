#include "search/key_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace bubblefinder {
namespace {

// The time the checks see, moved on by the tests as the seeds would take
// it, and the clock readings counted.
uint64_t gNow = 0;
int gReadings = 0;
uint64_t fakeNow() {
  ++gReadings;
  return gNow;
}

// Keys that arrive at given times; counts the polls and the flushes.
class ArrivingKeys final : public KeyWatch {
 public:
  std::optional<int> pollKey() override {
    ++polls;
    if (keys.empty() || keys.front().first > gNow) return std::nullopt;
    const int key = keys.front().second;
    keys.pop_front();
    return key;
  }
  void flushInput() override { ++flushes; }

  std::deque<std::pair<uint64_t, int>> keys;  // (arrival, key)
  int polls = 0;
  int flushes = 0;
};

class KeyCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gNow = 1'000'000'000;
    gReadings = 0;
  }

  // Asks once for every seed, each seed taking `seedNanoseconds`, until
  // the space bar is seen or `seeds` have been asked for; the number of
  // seeds that went ahead.
  static uint64_t askFor(KeyCheck& check, uint64_t seeds, uint64_t seedNanoseconds) {
    for (uint64_t seed = 0; seed < seeds; ++seed) {
      if (check.spacePressed()) return seed;
      gNow += seedNanoseconds;
    }
    return seeds;
  }
};

constexpr uint64_t kMillisecond = 1'000'000;

TEST_F(KeyCheckTest, ASpaceWaitingBeforeTheSearchStopsItBeforeTheFirstSeed) {
  ArrivingKeys keys;
  keys.keys = {{0, 'a'}, {0, ' '}, {0, 'b'}};
  KeyCheck check(keys, fakeNow);
  EXPECT_EQ(askFor(check, 10, 100), 0u);
  EXPECT_EQ(keys.flushes, 1);
  ASSERT_EQ(keys.keys.size(), 1u);  // the key after the space stays unread
  EXPECT_EQ(keys.keys.front().second, 'b');
}

TEST_F(KeyCheckTest, OtherKeysAreReadAndDropped) {
  ArrivingKeys keys;
  keys.keys = {{0, 'q'}, {0, 13}, {0, 27}};
  KeyCheck check(keys, fakeNow);
  EXPECT_EQ(askFor(check, 1000, 100), 1000u);
  EXPECT_TRUE(keys.keys.empty());
  EXPECT_EQ(keys.flushes, 0);
}

// However fast or slow the seeds, the keys are polled at most once a
// millisecond, and at least about every two.
TEST_F(KeyCheckTest, PollsAboutOnceAMillisecond) {
  for (const uint64_t seedNanoseconds : {20u, 150u, 10'000u, 400'000u, 3'000'000u}) {
    SCOPED_TRACE(seedNanoseconds);
    SetUp();
    ArrivingKeys keys;
    KeyCheck check(keys, fakeNow);
    const uint64_t seeds = 200 * kMillisecond / seedNanoseconds;
    ASSERT_EQ(askFor(check, seeds, seedNanoseconds), seeds);
    const uint64_t searched = seeds * seedNanoseconds;
    const uint64_t most = std::max<uint64_t>(searched / kMillisecond, seeds) + 1;
    EXPECT_LE(static_cast<uint64_t>(keys.polls), std::min(searched / kMillisecond + 1, most));
    EXPECT_GE(static_cast<uint64_t>(keys.polls), std::min(searched / (2 * kMillisecond), seeds));
  }
}

TEST_F(KeyCheckTest, TheClockIsReadOnlyEverySoManySeeds) {
  ArrivingKeys keys;
  KeyCheck check(keys, fakeNow);
  constexpr uint64_t kSeeds = 1'000'000;
  ASSERT_EQ(askFor(check, kSeeds, 150), kSeeds);
  EXPECT_LE(static_cast<uint64_t>(gReadings), kSeeds / KeyCheck::kMaxStride + 20);
}

// A space pressed during the search stops it within a few milliseconds,
// also when the seeds get much slower after a long stretch of fast ones; when
// they get slower than a few microseconds each, within kMaxStride of them.
TEST_F(KeyCheckTest, ASpacePressedLaterStopsTheSearchWithinAFewMilliseconds) {
  for (const uint64_t slowSeed : {150u, 20'000u, 2'000'000u}) {
    SCOPED_TRACE(slowSeed);
    SetUp();
    ArrivingKeys keys;
    KeyCheck check(keys, fakeNow);
    ASSERT_EQ(askFor(check, 1'000'000, 100), 1'000'000u);
    const uint64_t pressed = gNow + 5 * kMillisecond + 12'345;
    keys.keys = {{pressed, ' '}};
    askFor(check, UINT64_MAX, slowSeed);
    EXPECT_EQ(keys.flushes, 1);
    EXPECT_LE(gNow, pressed + std::max(3 * kMillisecond, KeyCheck::kMaxStride * slowSeed));
  }
}

}  // namespace
}  // namespace bubblefinder
