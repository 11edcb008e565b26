#include "search/bubble_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "entry/bubble_finder.h"
#include "testing/fake_console.h"
#include "testing/host_map.h"
#include "testing/search_fixtures.h"

namespace bubblefinder {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using testing::FakeConsole;
using testing::HostMap;
using testing::loadedMap;
using testing::runWith;
using testing::SearchRun;
using Texts = std::vector<std::string>;

// The pocket 11..15 hangs off sector 10 of a ring of 60 sectors (10 and
// 100..158), too large for any bubble, so only the pocket is found:
//   10 - 11 - 12 - 14 - 15,   11 - 13 - 14.
// Seed 10 warps to 11, 100, 158; mask 6 puts 100 and 158 outside. Expanding
// 11 takes in 12 and 13, 12 takes in 14, 14 takes in 15: six sectors, five
// of them interior. Every other candidate runs into the ring or into an
// outside neighbour, or stays below six sectors (seed 11 with 10 outside).
HostMap pocketHost(const std::function<void(HostMap&)>& extra = {}) {
  HostMap host(1000);
  host.link(10, 11).link(11, 12).link(11, 13).link(12, 14).link(13, 14).link(14, 15);
  host.link(10, 100);
  for (uint32_t s = 100; s < 158; ++s) host.link(s, s + 1);
  host.link(158, 10);
  if (extra) extra(host);
  return host;
}

const char kPocket[] = "5:10:10:11:12:13:14:15;";

// Seed 1 warps first to 2 (o), then to 3; the chain 3, 4, ..., 2 + k of
// two-way warps hangs off 3. The mask 1 puts o outside and the chain inside.
HostMap chainHost(uint32_t k) {
  HostMap host(100);
  host.link(1, 2).link(1, 3);
  for (uint32_t s = 3; s < 2 + k; ++s) host.link(s, s + 1);
  return host;
}

// "p:1:3:4:...:last;" (several entrances) or "p:1:1:3:...:last;" (one).
std::string chainText(uint32_t interior, uint32_t last, bool oneEntrance) {
  std::string text = std::to_string(interior) + (oneEntrance ? ":1:1" : ":1");
  for (uint32_t s = 3; s <= last; ++s) text += ":" + std::to_string(s);
  return text + ";";
}

SearchSettings withMinimum(uint16_t minSectors) {
  SearchSettings settings;
  settings.minSectors = minSectors;
  return settings;
}

TEST(BubbleSearchTest, APocketWithOneEntrance) {
  FakeConsole console;
  BubbleFinder finder(console);
  EXPECT_EQ(finder.run(0, nullptr, pocketHost().data()), std::string(" ") + kPocket);
  EXPECT_EQ(console.output, "");
  EXPECT_EQ(console.watches, 1);
}

TEST(BubbleSearchTest, TheChainIsFoundFromFiveToFortyEightSectors) {
  for (uint32_t k : {4u, 5u, 6u, 47u, 48u, 49u, 50u}) {
    SCOPED_TRACE(k);
    const SearchRun search(loadedMap(chainHost(k)), SearchSettings{});
    Texts expected;
    // Below 5 the interior is too small. At 49, a48 is expanded with 50
    // sectors in the candidate (a49 just taken in) and 2 incoming warps:
    // 52 passes the limit of 51.
    if (k >= 5 && k <= 48) expected.push_back(chainText(k, 2 + k, true));
    EXPECT_EQ(search.textsFromSeed(1), expected);
  }
}

// Seed 1 (o = 2) and the chain a1..a42 = 3..44; a41 = 43 links to T1 = 45
// and T2 = 46, a42 = 44 to T3 = 47 and T4 = 48, and X = 49 to T1..T3 and,
// when `fourWarps`, to T4. Growth takes 45 and 46 in from 43, 47 and 48 from
// 44, X from 45; X is expanded last, with all 48 sectors in the candidate.
HostMap lastSectorHost(bool fourWarps) {
  HostMap host(60);
  host.link(1, 2).link(1, 3);
  for (uint32_t s = 3; s < 44; ++s) host.link(s, s + 1);
  host.link(43, 45).link(43, 46).link(44, 47).link(44, 48);
  host.link(49, 45).link(49, 46).link(49, 47);
  if (fourWarps) host.link(49, 48);
  return host;
}

TEST(BubbleSearchTest, TheSizeTestCountsWarpsIntoTheCandidate) {
  // 48 + 3 warps = 51 passes; 48 + 4 = 52 does not, though all four targets
  // are in the candidate already.
  std::string full = "47:1:1";
  for (uint32_t s = 3; s <= 49; ++s) full += ":" + std::to_string(s);
  full += ";";
  EXPECT_EQ(SearchRun(loadedMap(lastSectorHost(false)), SearchSettings{}).textsFromSeed(1),
            Texts{full});
  EXPECT_EQ(SearchRun(loadedMap(lastSectorHost(true)), SearchSettings{}).textsFromSeed(1), Texts{});
}

// Seed 1 with warps to 2, 3, 4, each linked back and to nothing else.
HostMap starHost(uint32_t rays) {
  HostMap host(1000);
  for (uint32_t s = 2; s < 2 + rays; ++s) host.link(1, s);
  return host;
}

TEST(BubbleSearchTest, MaskModeTriesEverySplitInMaskOrder) {
  // Mask 1 puts warp 0 (to 2) outside; mask 5 puts 2 and 4 outside.
  // The seeds 2, 3 and 4 have one warp: no candidate.
  EXPECT_EQ(SearchRun(loadedMap(starHost(3)), withMinimum(1)).texts(),
            (Texts{"2:1:1:3:4;", "2:1:1:2:4;", "1:1:1:4;", "2:1:1:2:3;", "1:1:1:3;", "1:1:1:2;"}));
}

TEST(BubbleSearchTest, SingleNeighbourModeTakesOneWarpInside) {
  SearchSettings settings = withMinimum(1);
  settings.singleNeighbourMode = 1;
  // Seed 2 has the one warp to 1, which goes inside with nothing outside;
  // expanding 1 takes in 3 and 4.
  EXPECT_EQ(
      SearchRun(loadedMap(starHost(3)), settings).texts(),
      (Texts{"1:1:1:2;", "1:1:1:3;", "1:1:1:4;", "3:2:2:1:3:4;", "3:3:3:1:2:4;", "3:4:4:1:2:3;"}));
}

TEST(BubbleSearchTest, InsideTargetsBeyondTheSizeLimitAbandonTheCandidate) {
  SearchSettings settings = withMinimum(2);
  settings.maxSectors = 3;  // at most 4 sectors
  // Expanding a ray needs room for its warp back: only candidates with
  // exactly two rays inside fit, and have enough interior. Mask 1 would put
  // five rays inside; the first found is mask 15, with 6 and 7 inside.
  const Texts found = SearchRun(loadedMap(starHost(6)), settings).texts();
  ASSERT_EQ(found.size(), 15u);
  EXPECT_EQ(found.front(), "2:1:1:6:7;");
  EXPECT_EQ(found.back(), "2:1:1:2:3;");
}

TEST(BubbleSearchTest, AFullFoundListEndsTheSearch) {
  // -x3: only two rays inside fit (see above). With four rays that is masks
  // 3, 5, 6, 9, 10 and 12; the fourth finds the list full. The star at 10
  // comes later and is never searched.
  HostMap four = starHost(4);
  four.link(10, 11).link(10, 12).link(10, 13);
  FakeConsole console;
  BubbleFinder finder(console);
  EXPECT_EQ(runWith(finder, {"-m2", "-x3", "-r3"}, four), " 2:1:1:4:5;2:1:1:3:5;2:1:1:2:5;");
  EXPECT_EQ(console.output,
            "\n\nMaximum bubbles (3) exceeded, terminating search.\n\n"
            "Either adjust parameters to find less bubbles, or use the\n"
            "/R switch to reserve more storage.\n");

  // Exactly three qualifying bubbles fill the list without a word.
  FakeConsole quiet;
  BubbleFinder exact(quiet);
  EXPECT_EQ(runWith(exact, {"-m2", "-x3", "-r3"}, starHost(3)), " 2:1:1:3:4;2:1:1:2:4;2:1:1:2:3;");
  EXPECT_EQ(quiet.output, "");
}

struct SnapshotCase {
  float multiplier;
  uint16_t minSectors;
  uint32_t firstSnapshot;  // position of the first expansion that gives one
};

TEST(BubbleSearchTest, SnapshotsWithTwoEntrances) {
  // On the chain of 8 (3..10), expanding a_p leaves a_p+1 unexpanded: two
  // entrances, 1 and a_p+1, and p interior sectors. The test 2 x 2.0 < p + 1
  // holds from p = 4, 2 x 2.5 < p + 1 from p = 5 (5 < 5 fails); the minimum
  // may delay it further. Expanding a8 leaves nothing unexpanded: that
  // snapshot has one entrance and equals the completed candidate after it.
  const SnapshotCase cases[] = {{2.0f, 5, 5}, {2.0f, 3, 4}, {2.5f, 3, 5}, {2.5f, 4, 5}};
  for (const SnapshotCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.multiplier) + " " + std::to_string(c.minSectors));
    SearchSettings settings = withMinimum(c.minSectors);
    settings.maxEntrances = 2;
    settings.entranceMultiplier = c.multiplier;
    const SearchRun search(loadedMap(chainHost(8)), settings);
    Texts expected;
    for (uint32_t p = c.firstSnapshot; p < 8; ++p) expected.push_back(chainText(p, 3 + p, false));
    expected.push_back(chainText(8, 10, true));
    expected.push_back(chainText(8, 10, true));
    EXPECT_EQ(search.textsFromSeed(1), expected);
    const auto grown = search.fromSeed(1);
    ASSERT_EQ(grown.size(), expected.size());
    EXPECT_THAT(grown.front().entrances(), ElementsAre(1, uint16_t(3 + c.firstSnapshot)));
    EXPECT_TRUE(grown[grown.size() - 2].equals(grown.back()));
    // The completed candidate covers every snapshot, and the filter drops
    // one of the two equal bubbles.
    const std::string result = search.resultText();
    const size_t at = result.find(chainText(8, 10, true));
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(at, result.rfind(chainText(8, 10, true)));
    EXPECT_EQ(result.find(chainText(7, 10, false)), std::string::npos);
  }
}

TEST(BubbleSearchTest, TheEntranceTestUsesTheExactProduct) {
  // The chain 3..8 forks at 8 into 9 and 10. Expanding 8 (p = 6) leaves
  // 9 and 10 unexpanded: three entrances. 2.3333333 as a float is
  // 2.33333325386; three times that is 6.99999976 < 7 in double precision,
  // while the float product rounds to 7.0 and would fail.
  HostMap host(20);
  host.link(1, 2).link(1, 3).link(3, 4).link(4, 5).link(5, 6).link(6, 7).link(7, 8);
  host.link(8, 9).link(8, 10);
  struct Case {
    float multiplier;
    Texts expected;
    std::vector<uint16_t> firstEntrances;  // in the order they were taken in
  } cases[] = {
      {2.3333333f,
       {"6:1:3:4:5:6:7:8:9:10;", "7:1:3:4:5:6:7:8:9:10;", "8:1:1:3:4:5:6:7:8:9:10;",
        "8:1:1:3:4:5:6:7:8:9:10;"},
       {1, 9, 10}},
      {2.3333334f,
       {"7:1:3:4:5:6:7:8:9:10;", "8:1:1:3:4:5:6:7:8:9:10;", "8:1:1:3:4:5:6:7:8:9:10;"},
       {1, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.multiplier));
    SearchSettings settings = withMinimum(6);
    settings.maxEntrances = 3;
    settings.entranceMultiplier = c.multiplier;
    const SearchRun search(loadedMap(host), settings);
    EXPECT_EQ(search.textsFromSeed(1), c.expected);
    ASSERT_FALSE(search.fromSeed(1).empty());
    EXPECT_THAT(search.fromSeed(1).front().entrances(), ElementsAreArray(c.firstEntrances));
  }
}

TEST(BubbleSearchTest, SnapshotsStayWhenTheirCandidateIsAbandoned) {
  // The ring 1-3-4-...-10-2-1: each way round, the growth meets the other
  // neighbour of the seed when the last chain sector is expanded. Mask 1
  // grows 3, 4, ...; mask 2 grows 2, 10, 9, ...
  HostMap host(20);
  host.link(1, 2).link(1, 3);
  for (uint32_t s = 3; s < 10; ++s) host.link(s, s + 1);
  host.link(10, 2);
  SearchSettings settings;
  settings.maxEntrances = 2;
  EXPECT_EQ(SearchRun(loadedMap(host), settings).textsFromSeed(1),
            (Texts{"5:1:3:4:5:6:7:8;", "6:1:3:4:5:6:7:8:9;", "7:1:3:4:5:6:7:8:9:10;",
                   "5:1:2:10:9:8:7:6;", "6:1:2:10:9:8:7:6:5;", "7:1:2:10:9:8:7:6:5:4;"}));
}

struct PocketCase {
  const char* what;
  std::function<void(HostMap&)> extra;
  bool oneWayEntryMode;
  Texts expected;  // the bubbles of seed 10
  size_t oneWayExits;
  uint8_t outsideEntry;
};

TEST(BubbleSearchTest, OneWayWarpsOutOfAndIntoTheBubble) {
  const char kWithTwenty[] = "6:10:10:11:12:13:14:20:15;";
  const PocketCase cases[] = {
      {"no one-way warp", {}, false, {kPocket}, 0, 0},
      {"no one-way warp, one-way entries wanted", {}, true, {}, 0, 0},
      {"one-way out to an outside neighbour of the seed",
       [](HostMap& h) { h.warp(13, 100); },
       false,
       {kPocket},
       1,
       0},
      {"two-way to an outside neighbour", [](HostMap& h) { h.link(13, 100); }, false, {}, 0, 0},
      // Expanding 13 takes 20 in; expanding 20 finds its warp one-way.
      {"one-way in from 20", [](HostMap& h) { h.warp(20, 13); }, false, {kWithTwenty}, 1, 0},
      {"one-way in from 20, one-way entries wanted",
       [](HostMap& h) { h.warp(20, 13); },
       true,
       {kPocket},
       0,
       1},
      {"one-way in from an outside neighbour",
       [](HostMap& h) { h.warp(100, 13); },
       false,
       {},
       0,
       0},
      {"one-way in from an outside neighbour, one-way entries wanted",
       [](HostMap& h) { h.warp(100, 13); },
       true,
       {},
       0,
       0},
  };
  for (const PocketCase& c : cases) {
    SCOPED_TRACE(c.what);
    SearchSettings settings;
    settings.oneWayEntryMode = c.oneWayEntryMode ? 1 : 0;
    const SearchRun search(loadedMap(pocketHost(c.extra)), settings);
    EXPECT_EQ(search.textsFromSeed(10), c.expected);
    for (const BubbleView& bubble : search.fromSeed(10)) {
      EXPECT_EQ(bubble.oneWayExitCount(), c.oneWayExits);
      EXPECT_EQ(bubble.outsideEntry(), c.outsideEntry);
    }
  }
}

TEST(BubbleSearchTest, OneWayEntryModeAppliesToSnapshotsToo) {
  // With two entrances and a minimum of 4, mask 6 of seed 10 gives a
  // snapshot after expanding 14 (p = 4), with 15 unexpanded: 2 x 2.0 < 5;
  // expanding 15 gives the one-entrance snapshot. (The masks that take the
  // ring in give snapshots with a ring sector as entrance; left aside here.)
  SearchSettings settings = withMinimum(4);
  settings.maxEntrances = 2;
  settings.oneWayEntryMode = 1;
  auto pocketBubbles = [&](const HostMap& host) {
    Texts texts;
    const SearchRun search(loadedMap(host), settings);
    for (const BubbleView& bubble : search.fromSeed(10)) {
      const auto sectors = bubble.sectors();
      if (std::all_of(sectors.begin(), sectors.end(), [](uint16_t s) { return s < 100; })) {
        texts.push_back(bubble.toText());
      }
    }
    return texts;
  };
  EXPECT_EQ(pocketBubbles(pocketHost([](HostMap& h) { h.warp(20, 13); })),
            (Texts{"4:10:11:12:13:14:15;", kPocket, kPocket}));
  EXPECT_EQ(pocketBubbles(pocketHost()), Texts{});
}

struct DataCase {
  const char* what;
  bool exploredOnly;
  bool threeWarps;   // 3 warps one-way to 4
  bool fourHasData;  // 4 warps on to 5
  uint8_t threeExplored;
  uint8_t fourExplored;
  bool found;
};

TEST(BubbleSearchTest, DataTests) {
  // Seed 1 warps two-way to 2 and one-way to 3; mask 1 puts 3 inside. The
  // expandable test looks at 3, the neighbour test at 4.
  const DataCase cases[] = {
      {"explored without warps can be expanded", false, false, false, 1, 1, true},
      {"neither warps nor explored", false, false, false, 0, 1, false},
      {"warps but not explored", false, true, true, 0, 1, true},
      {"explored only: warps are not enough", true, true, true, 0, 1, false},
      {"explored only: explored without warps", true, false, false, 1, 1, true},
      {"a neighbour with warps, not explored", false, true, true, 1, 0, true},
      {"a neighbour without warps, though explored", false, true, false, 1, 1, false},
      {"explored only: an explored neighbour without warps", true, true, false, 1, 1, true},
      {"explored only: a neighbour with warps, not explored", true, true, true, 1, 0, false},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(c.what);
    HostMap host(10);
    host.link(1, 2).warp(1, 3);
    if (c.threeWarps) host.warp(3, 4);
    if (c.fourHasData) host.warp(4, 5);
    SectorMap map = loadedMap(host);
    map.sector(3).explored = c.threeExplored;
    map.sector(4).explored = c.fourExplored;
    SearchSettings settings = withMinimum(1);
    settings.exploredOnly = c.exploredOnly ? 1 : 0;
    const Texts found = SearchRun(map, settings).textsFromSeed(1);
    EXPECT_EQ(std::count(found.begin(), found.end(), "1:1:1:3;"), c.found ? 1 : 0);
  }
}

TEST(BubbleSearchTest, ExploredOnlyLetsAWarpIntoAnExploredSectorWithoutData) {
  // 13 warps one-way to 30, which has no warps of its own but is explored,
  // as every sector the host's records cover is.
  const HostMap host = pocketHost([](HostMap& h) { h.warp(13, 30); });
  FakeConsole console;
  BubbleFinder finder(console);
  EXPECT_EQ(finder.run(0, nullptr, host.data()), " ");
  EXPECT_EQ(runWith(finder, {"-a"}, host), std::string(" ") + kPocket);
}

// A console whose keyboard is quiet until the check before seed `spaceAt`,
// where it answers a space; counts the checks that found no key. Each of the
// first kSlowChecks polls takes more than a millisecond, so that every seed
// until then finds a poll due.
class SpaceAtSeed final : public Console {
 public:
  static constexpr int kSlowChecks = 12;

  explicit SpaceAtSeed(int spaceAt) : spaceAt_(spaceAt) {}
  void write(std::string_view) override {}
  std::unique_ptr<KeyWatch> watchKeys() override { return std::make_unique<Keys>(*this); }
  int quietChecks = 0;
  int flushes = 0;

 private:
  class Keys final : public KeyWatch {
   public:
    explicit Keys(SpaceAtSeed& console) : console_(console) {}
    std::optional<int> pollKey() override {
      if (console_.quietChecks < kSlowChecks) {
        std::this_thread::sleep_for(std::chrono::microseconds(1100));
      }
      if (console_.quietChecks + 1 == console_.spaceAt_) return ' ';
      ++console_.quietChecks;
      return std::nullopt;
    }
    void flushInput() override { ++console_.flushes; }

   private:
    SpaceAtSeed& console_;
  };
  int spaceAt_;
};

// The keyboard is checked before the first seed and then before every seed
// that comes a millisecond or more after the last check; a space stops the
// search before its seed. Fast seeds are not checked one by one.
TEST(BubbleSearchTest, TheKeyboardIsCheckedBeforeSeedsAMillisecondApart) {
  const HostMap host = pocketHost();
  struct Case {
    int spaceAt;
    const char* result;
    int leastQuietChecks;
    int mostQuietChecks;
  } cases[] = {{0, " 5:10:10:11:12:13:14:15;", SpaceAtSeed::kSlowChecks, 999},
               {11, " 5:10:10:11:12:13:14:15;", 10, 10},
               {10, " ", 9, 9},
               {1, " ", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spaceAt);
    SpaceAtSeed console(c.spaceAt);
    BubbleFinder finder(console);
    EXPECT_EQ(finder.run(0, nullptr, host.data()), c.result);
    EXPECT_GE(console.quietChecks, c.leastQuietChecks);
    EXPECT_LE(console.quietChecks, c.mostQuietChecks);
    EXPECT_EQ(console.flushes, c.spaceAt == 0 ? 0 : 1);
  }
}

// A console that records, for every seed it is told of, the seed, the
// number of seeds and the bubbles found before it.
class SeedRecorder final : public Console {
 public:
  void write(std::string_view) override {}
  std::unique_ptr<KeyWatch> watchKeys() override { return std::make_unique<NoKeyWatch>(); }
  void seedReached(uint32_t seed, uint32_t seeds, size_t bubblesFound) override {
    reached.push_back({seed, seeds, bubblesFound});
  }
  struct Reached {
    uint32_t seed;
    uint32_t seeds;
    size_t bubblesFound;
    bool operator==(const Reached&) const = default;
  };
  std::vector<Reached> reached;
};

TEST(BubbleSearchTest, EverySeedIsReportedWithTheBubblesFoundBeforeIt) {
  SeedRecorder console;
  BubbleFinder finder(console);
  EXPECT_EQ(finder.run(0, nullptr, pocketHost().data()), std::string(" ") + kPocket);
  ASSERT_EQ(console.reached.size(), 1000u);
  EXPECT_EQ(console.reached[0], (SeedRecorder::Reached{1, 1000, 0}));
  // Seed 10 finds the pocket, so the seeds after it are told of one bubble.
  EXPECT_EQ(console.reached[9], (SeedRecorder::Reached{10, 1000, 0}));
  EXPECT_EQ(console.reached[10], (SeedRecorder::Reached{11, 1000, 1}));
  EXPECT_EQ(console.reached[999], (SeedRecorder::Reached{1000, 1000, 1}));
}

TEST(BubbleSearchTest, KeysWaitingBeforeTheSearch) {
  const HostMap host = pocketHost();
  struct Case {
    std::deque<int> keys;
    const char* result;
    int flushes;
  } cases[] = {
      {{' '}, " ", 1},
      {{'a', 13, 27, 'q'}, " 5:10:10:11:12:13:14:15;", 0},
      {{'a', 'b', ' ', 'c', ' '}, " ", 1},
  };
  for (const Case& c : cases) {
    FakeConsole console;
    console.keys = c.keys;
    BubbleFinder finder(console);
    EXPECT_EQ(finder.run(0, nullptr, host.data()), c.result);
    EXPECT_TRUE(console.keys.empty());
    EXPECT_EQ(console.flushes, c.flushes);
    EXPECT_EQ(console.watches, 1);
  }
}

TEST(BubbleSearchTest, ARejectedEntranceMaximumOfZeroStillSearches) {
  // -e0 is stored before it is rejected. The seed stays the one entrance of
  // every candidate, and no snapshot is taken.
  FakeConsole console;
  BubbleFinder finder(console);
  const HostMap host = pocketHost();
  EXPECT_EQ(runWith(finder, {"-e0"}, host), "ERROR: Invalid maximum number of entrances: 0");
  ASSERT_EQ(finder.settings().maxEntrances, 0);
  EXPECT_EQ(finder.run(0, nullptr, host.data()), std::string(" ") + kPocket);
  EXPECT_EQ(runWith(finder, {"-g"}, host), std::string(" ") + kPocket);
}

// A map of sectors with up to three warps each to sectors close by, most of
// them two-way, some to the sector itself: many small pockets and one-way
// entries.
HostMap randomHost(uint32_t seed, uint32_t sectors) {
  std::mt19937 random(seed);
  HostMap host(sectors);
  std::vector<int> warps(sectors + 1, 0);
  for (uint32_t s = 1; s <= sectors; ++s) {
    const auto count = static_cast<uint32_t>(random() % 4);
    for (uint32_t j = 0; j < count && warps[s] < 6; ++j) {
      const auto t = static_cast<uint32_t>(1 + (s - 1 + random() % 9) % sectors);
      host.warp(s, static_cast<int32_t>(t));
      ++warps[s];
      if (t != s && random() % 10 < 7 && warps[t] < 6) {
        host.warp(t, static_cast<int32_t>(s));
        ++warps[t];
      }
    }
  }
  return host;
}

std::vector<std::string> describe(const BubbleList& list) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < list.size(); ++i) {
    const BubbleView b = list[i];
    std::string line = b.toText() + " entrances";
    for (uint16_t e : b.entrances()) line += " " + std::to_string(e);
    line += " exits " + std::to_string(b.oneWayExitCount()) + " outside " +
            std::to_string(b.outsideEntry());
    lines.push_back(line);
  }
  return lines;
}

TEST(BubbleSearchTest, PreallocationFindsTheSameBubbles) {
  std::vector<SearchSettings> variants(5);
  variants[1].minSectors = 3;
  variants[1].maxEntrances = 3;
  variants[1].maxSectors = 20;
  variants[2].singleNeighbourMode = 1;
  variants[2].minSectors = 2;
  variants[3].oneWayEntryMode = 1;
  variants[3].maxEntrances = 2;
  variants[3].minSectors = 3;
  variants[4].exploredOnly = 1;
  variants[4].minSectors = 3;
  size_t bubbles = 0;
  for (uint32_t seed : {1u, 2u, 3u}) {
    SectorMap map = loadedMap(randomHost(seed, 400));
    for (uint16_t s = 7; s <= map.count(); s += 7) map.sector(s).explored = 0;
    for (size_t v = 0; v < variants.size(); ++v) {
      SCOPED_TRACE("map " + std::to_string(seed) + ", settings " + std::to_string(v));
      SearchSettings preallocated = variants[v];
      preallocated.preallocationMode = 1;
      const SearchRun growing(map, variants[v]);
      const SearchRun full(map, preallocated);
      EXPECT_EQ(describe(full.found()), describe(growing.found()));
      bubbles += growing.found().size();
    }
  }
  EXPECT_GT(bubbles, 100u);
}

}  // namespace
}  // namespace bubblefinder
