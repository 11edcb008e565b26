#include "interface/parallel_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "generated_map_fixture.h"
#include "map_generator.h"
#include "search/bubble_search.h"
#include "testing/fake_console.h"
#include "testing/random_ranges.h"
#include "testing/search_fixtures.h"

namespace bubblefinder {
namespace {

using namespace tools;

using testing::textsOf;

// What the library's own search leaves: the bubbles and the console text.
// For the search on one thread, also the growths that far sides and the
// core skipped or left.
struct Outcome {
  std::vector<std::string> bubbles;
  std::string console;
  uint64_t growthsLeft = 0;
};

Outcome searchedOnOneThread(const SectorMap& map, const SearchSettings& settings) {
  testing::FakeConsole console;
  const BubbleLimits limits = bubbleLimits(settings);
  BubbleList found(settings.maxBubbles);
  BubbleSearch search(map, settings, limits, console);
  search.searchBubbles(found);
  return {textsOf(found), console.output,
          search.candidatesLeftAtFarSides() + search.candidatesSkippedAtCore() +
              search.candidatesLeftAtCore()};
}

Outcome searchedInParallel(const SectorMap& map, const SearchSettings& settings, Console& console,
                           unsigned threads, uint32_t seedsPerChunk) {
  const BubbleLimits limits = bubbleLimits(settings);
  BubbleList found(settings.maxBubbles);
  searchInParallel(map, settings, limits, console, found, threads, seedsPerChunk);
  return {textsOf(found), {}};
}

TEST(ParallelSearchTest, FindsWhatTheSearchOnOneThreadFinds) {
  struct Case {
    const char* name;
    MapKind kind;
    void (*change)(SearchSettings&);
  };
  const Case cases[] = {
      {"defaults", MapKind::universe, [](SearchSettings&) {}},
      {"-e3", MapKind::universe, [](SearchSettings& s) { s.maxEntrances = 3; }},
      {"-t -e2", MapKind::universe,
       [](SearchSettings& s) {
         s.singleNeighbourMode = 1;
         s.maxEntrances = 2;
       }},
      {"-f -e2", MapKind::universe,
       [](SearchSettings& s) {
         s.oneWayEntryMode = 1;
         s.maxEntrances = 2;
       }},
      {"-e3, a full list", MapKind::universe,
       [](SearchSettings& s) {
         s.maxEntrances = 3;
         s.maxBubbles = 40;
       }},
      {"one bubble and a full list", MapKind::universe,
       [](SearchSettings& s) { s.maxBubbles = 1; }},
      {"roads -e2 -x500", MapKind::roads,
       [](SearchSettings& s) {
         s.maxEntrances = 2;
         s.maxSectors = 500;
       }},
      // Far sides whose walks the threads make and keep for each other.
      {"roads -e3 -x1200", MapKind::roads,
       [](SearchSettings& s) {
         s.maxEntrances = 3;
         s.maxSectors = 1200;
       }},
      // The same, with a core that one of the threads builds for all.
      {"town -e2 -x1200", MapKind::town,
       [](SearchSettings& s) {
         s.maxEntrances = 2;
         s.maxSectors = 1200;
       }},
  };
  for (const Case& c : cases) {
    SearchSettings settings;
    settings.totalSectors = 3000;
    settings.maxBubbles = 100000;
    c.change(settings);
    const SectorMap map = generatedMap(settings.totalSectors, 5, c.kind);
    const Outcome expected = searchedOnOneThread(map, settings);
    ASSERT_FALSE(expected.bubbles.empty()) << c.name;
    if (settings.maxSectors >= 1000) {
      ASSERT_GT(expected.growthsLeft, 0u) << c.name;
    }
    for (unsigned threads : {2u, 3u, 7u}) {
      for (uint32_t seedsPerChunk : {1u, 13u, 64u, 5000u}) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads, " +
                     std::to_string(seedsPerChunk) + " seeds a chunk");
        testing::FakeConsole console;
        const Outcome outcome = searchedInParallel(map, settings, console, threads, seedsPerChunk);
        EXPECT_EQ(outcome.bubbles, expected.bubbles);
        EXPECT_EQ(console.output, expected.console);
      }
    }
  }
}

// Each thread gathers the bubbles of all its chunks in one list: a list
// that fills there, across chunks, must end the search as the one-threaded
// search's list ends it, at the same seed and bubble, and one just large
// enough must not.
TEST(ParallelSearchTest, AListThatFillsAcrossChunksEndsItAtTheSameBubble) {
  SearchSettings settings;
  settings.totalSectors = 3000;
  settings.maxEntrances = 3;
  settings.maxBubbles = 100000;
  const SectorMap map = generatedMap(settings.totalSectors, 7, MapKind::universe);
  const auto all = static_cast<uint32_t>(searchedOnOneThread(map, settings).bubbles.size());
  ASSERT_GT(all, 10u);
  for (const uint32_t maxBubbles : {all - 1, all, all + 1, all / 2, 3u}) {
    settings.maxBubbles = maxBubbles;
    const Outcome expected = searchedOnOneThread(map, settings);
    for (unsigned threads : {2u, 5u}) {
      for (uint32_t seedsPerChunk : {1u, 7u, 300u}) {
        SCOPED_TRACE(std::to_string(maxBubbles) + " bubbles, " + std::to_string(threads) +
                     " threads, " + std::to_string(seedsPerChunk) + " seeds a chunk");
        testing::FakeConsole console;
        const Outcome outcome = searchedInParallel(map, settings, console, threads, seedsPerChunk);
        EXPECT_EQ(outcome.bubbles, expected.bubbles);
        EXPECT_EQ(console.output, expected.console);
      }
    }
  }
}

// The join's copies may go through any runner: cut into pieces taken last
// first, they still make the list of the one-threaded search, full or not.
TEST(ParallelSearchTest, TheJoinCopiesThroughTheRunnerGiven) {
  SearchSettings settings;
  settings.totalSectors = 3000;
  settings.maxEntrances = 3;
  settings.maxBubbles = 100000;
  const SectorMap map = generatedMap(settings.totalSectors, 7, MapKind::universe);
  const auto all = static_cast<uint32_t>(searchedOnOneThread(map, settings).bubbles.size());
  std::mt19937 rng(20261225);
  const RangeRunner backwardsInPieces = testing::backwardsInRandomRanges(rng, 6);
  for (const uint32_t maxBubbles : {all + 1, all / 2}) {
    SCOPED_TRACE(std::to_string(maxBubbles) + " bubbles");
    settings.maxBubbles = maxBubbles;
    const Outcome expected = searchedOnOneThread(map, settings);
    testing::FakeConsole console;
    BubbleList found(settings.maxBubbles);
    searchInParallel(map, settings, bubbleLimits(settings), console, found, 3, 7,
                     backwardsInPieces);
    EXPECT_EQ(textsOf(found), expected.bubbles);
    EXPECT_EQ(console.output, expected.console);
  }
}

// A console whose space bar is pressed at a given poll of its keys.
class SpaceAtPoll final : public Console {
 public:
  explicit SpaceAtPoll(int poll) : poll_(poll) {}
  void write(std::string_view text) override { output.append(text); }
  std::unique_ptr<KeyWatch> watchKeys() override { return std::make_unique<Keys>(*this); }

  std::string output;
  int flushes = 0;

 private:
  class Keys final : public KeyWatch {
   public:
    explicit Keys(SpaceAtPoll& console) : console_(console) {}
    std::optional<int> pollKey() override {
      if (++polls_ < console_.poll_) return std::nullopt;
      if (polls_ > console_.poll_) return std::nullopt;
      return 32;
    }
    void flushInput() override { ++console_.flushes; }

   private:
    SpaceAtPoll& console_;
    int polls_ = 0;
  };
  int poll_;
};

// Stopped by the space bar, the search has found every bubble of the seeds
// before one seed and none after: the one-threaded search, stopped there.
// The keys are polled about once a millisecond while the threads search, so
// a search that ends before a later poll never sees its space: it then has
// found everything and flushed nothing. A space already waiting always
// stops it before its first seed, and one of the later polls at least must
// come while it runs.
TEST(ParallelSearchTest, TheSpaceBarStopsItBeforeOneSeed) {
  SearchSettings settings;
  settings.totalSectors = 20000;
  settings.maxBubbles = 1000000;
  settings.maxEntrances = 3;
  const SectorMap map = generatedMap(settings.totalSectors, 9, MapKind::universe);
  const Outcome all = searchedOnOneThread(map, settings);
  int stoppedWhileRunning = 0;
  for (int poll : {1, 2, 3, 5}) {
    SCOPED_TRACE("space at poll " + std::to_string(poll));
    SpaceAtPoll console(poll);
    const Outcome stopped = searchedInParallel(map, settings, console, 3, 16);
    ASSERT_LE(stopped.bubbles.size(), all.bubbles.size());
    const size_t k = stopped.bubbles.size();
    EXPECT_TRUE(std::equal(stopped.bubbles.begin(), stopped.bubbles.end(), all.bubbles.begin()));
    if (console.flushes == 0) {
      EXPECT_NE(poll, 1) << "a space already waiting is always seen";
      EXPECT_EQ(k, all.bubbles.size()) << "no space seen, yet not everything found";
      continue;
    }
    EXPECT_EQ(console.flushes, 1);
    if (poll != 1) ++stoppedWhileRunning;
    // The next bubble, if any, comes from a later seed than the last kept.
    auto seedOf = [](const std::string& text) {
      const size_t colon = text.find(':');
      return std::stoul(text.substr(colon + 1));
    };
    if (k > 0 && k < all.bubbles.size()) {
      EXPECT_LT(seedOf(all.bubbles[k - 1]), seedOf(all.bubbles[k]));
    }
    if (poll == 1) {
      EXPECT_EQ(k, 0u) << "a space already waiting stops it before its first seed";
    }
  }
  EXPECT_GE(stoppedWhileRunning, 1);
}

}  // namespace
}  // namespace bubblefinder
