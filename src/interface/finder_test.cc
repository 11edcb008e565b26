/*
 * Calls findBubbles() as a host program would and checks the bubbles and text it returns, the
 * codes and messages it refuses with, and how progress, cancelling, threads and the store behave.
 * Expected values come from hand-worked maps and texts, from a second findBubbles() call on equal
 * or changed input, and from BubbleFinder::run(), the entry that takes switches, whose message or
 * text has to match. The helpers ringWithChain(), crowdedMap() and generated() build the larger
 * maps. An Expected is tested with ok() before its value or error is read, and a failed ASSERT
 * ends the test there.
 */
#include "bubblefinder/finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "entry/bubble_finder.h"
#include "map_generator.h"
#include "platform/console.h"
#include "search/bubble_search.h"

namespace bubblefinder {
namespace {

// The C function's message for these switches on a finder of its own, the
// ring's records replaced by nothing: the switches fail before the load.
std::string runMessage(std::vector<std::string> switches) {
  // 906 is the sector count that findBubbles() derives from ringWithChain(), so a message that
  // depends on the count comes out the same on both sides.
  switches.push_back("-n906");
  std::vector<const char*> argv = {"host"};
  // The pointers lead into the strings of switches, so nothing may be added to that vector once
  // this loop has begun: growing it could move the strings.
  for (const std::string& s : switches) argv.push_back(s.c_str());
  SilentConsole console;
  return BubbleFinder(console).run(static_cast<int>(argv.size()), argv.data(), nullptr);
}

// A ring of sectors 1..900, and a chain of six sectors, 901..906, behind
// sector 100: the rest of the ring reaches the chain only through 100.
Map ringWithChain() {
  Map map;
  // The loop links 1-2 up to 899-900 and the next line closes the ring with 900-1. A link gives
  // warps both ways, so one entry joins each pair.
  for (Sector s = 1; s < 900; ++s) map.links.push_back({s, static_cast<Sector>(s + 1)});
  map.links.push_back({900, 1});
  map.links.push_back({100, 901});
  for (Sector s = 901; s < 906; ++s) map.links.push_back({s, static_cast<Sector>(s + 1)});
  return map;
}

// The chain 901..906 is reached only through 100, which makes 100 the entrance and the six chain
// sectors the interior. sectors holds the entrance too, seven in all, and the text ends with those
// seven in the same order. A complete search ends with lastSeed equal to the sector count, 906
// here.
TEST(FinderTest, FindsTheBubbleBehindItsEntrance) {
  Options options;
  options.minSectors = 6;
  const Expected<Result> found = findBubbles(ringWithChain(), options);
  ASSERT_TRUE(found.ok()) << found.error().message;
  const Result& result = found.value();
  EXPECT_EQ(result.text, " 6:100:100:901:902:903:904:905:906;");
  ASSERT_EQ(result.bubbles.size(), 1u);
  const FoundBubble& bubble = result.bubbles[0];
  EXPECT_EQ(bubble.seed, 100);
  EXPECT_EQ(bubble.sectors, (std::vector<Sector>{100, 901, 902, 903, 904, 905, 906}));
  EXPECT_EQ(bubble.entrances, (std::vector<Sector>{100}));
  EXPECT_EQ(bubble.interior, (std::vector<Sector>{901, 902, 903, 904, 905, 906}));
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(result.lastSeed, 906u);
  EXPECT_EQ(result.sectorCount, 906u);
}

// A generated map as host records.
Map generated(uint32_t sectors, uint64_t seed, tools::MapKind kind = tools::MapKind::universe) {
  // Only hostRecords is filled and no sector count is given, so the finder takes its count from
  // the records. The same records can also be handed to BubbleFinder::run().
  Map map;
  map.hostRecords = tools::toHostRecords(tools::generateMap({sectors, seed, kind}));
  return map;
}

// Sectors beyond the largest one named have no warps: a larger count adds
// no bubble and changes none, while a map too small for the size limit is
// refused by the bubble check.
TEST(FinderTest, TheSectorCountComesFromTheLargestSectorNamed) {
  Options options;
  options.minSectors = 6;
  Map larger = ringWithChain();
  // The links still name nothing above 906, so sectors 907..5000 are isolated, and the two texts
  // can be compared directly.
  larger.sectorCount = 5000;
  const Expected<Result> derived = findBubbles(ringWithChain(), options);
  const Expected<Result> given = findBubbles(larger, options);
  ASSERT_TRUE(derived.ok() && given.ok());
  EXPECT_EQ(derived.value().sectorCount, 906u);
  EXPECT_EQ(given.value().sectorCount, 5000u);
  EXPECT_EQ(given.value().text, derived.value().text);
  Map small;
  // Nineteen links name sectors 1..20. The call below uses default options, and the 50 in its
  // message is their largest bubble size, too large for a map of 20 sectors.
  for (Sector s = 1; s < 20; ++s) small.links.push_back({s, static_cast<Sector>(s + 1)});
  const Expected<Result> tooSmall = findBubbles(small);
  ASSERT_FALSE(tooSmall.ok());
  EXPECT_EQ(tooSmall.error().message, "ERROR: Invalid maximum number of sectors: 50");
}

// Each value the run refuses fails the call with the run's message; so
// does a value that its switch would cut to the width of its setting.
TEST(FinderTest, RefusedValuesGiveTheRunsMessage) {
  struct Case {
    const char* name;
    void (*apply)(Options&);
    ErrorCode code;
    std::string message;
  };
  // Where a switch can carry the value, the expected message is taken from runMessage() while the
  // table is built. Where it cannot, the message is written out, since the run would see another
  // number: 70000 kept in 16 bits would be 4464, and 300 kept in 8 bits would be 44.
  const Case cases[] = {
      {"-m0", [](Options& o) { o.minSectors = 0; }, ErrorCode::kInvalidMinSectors,
       runMessage({"-m0"})},
      {"-m1", [](Options& o) { o.minSectors = 1; }, ErrorCode::kInvalidMinSectors,
       runMessage({"-m1"})},
      {"-m70000", [](Options& o) { o.minSectors = 70000; }, ErrorCode::kInvalidMinSectors,
       "ERROR: Invalid minimum number of sectors: 70000"},
      {"-m-3", [](Options& o) { o.minSectors = -3; }, ErrorCode::kInvalidMinSectors,
       "ERROR: Invalid minimum number of sectors: -3"},
      {"-x0", [](Options& o) { o.maxSectors = 0; }, ErrorCode::kInvalidMaxSectors,
       runMessage({"-x0"})},
      {"-x2000", [](Options& o) { o.maxSectors = 2000; }, ErrorCode::kInvalidMaxSectors,
       runMessage({"-x2000"})},
      {"-e0", [](Options& o) { o.maxEntrances = 0; }, ErrorCode::kInvalidMaxEntrances,
       runMessage({"-e0"})},
      {"-e51", [](Options& o) { o.maxEntrances = 51; }, ErrorCode::kInvalidMaxEntrances,
       runMessage({"-e51"})},
      {"-e300", [](Options& o) { o.maxEntrances = 300; }, ErrorCode::kInvalidMaxEntrances,
       "ERROR: Invalid maximum number of entrances: 300"},
      {"-e46", [](Options& o) { o.maxEntrances = 46; }, ErrorCode::kInvalidMaxEntrances,
       runMessage({"-e46"})},
      {"-z1.5", [](Options& o) { o.entranceMultiplier = 1.5; },
       ErrorCode::kInvalidEntranceMultiplier, runMessage({"-z1.5"})},
      {"-z1000.5", [](Options& o) { o.entranceMultiplier = 1000.5; },
       ErrorCode::kInvalidEntranceMultiplier, runMessage({"-z1000.5"})},
      {"-z0.1", [](Options& o) { o.entranceMultiplier = 0.1; },
       ErrorCode::kInvalidEntranceMultiplier, runMessage({"-z0.1"})},
      {"-z nan", [](Options& o) { o.entranceMultiplier = std::nan(""); },
       ErrorCode::kInvalidEntranceMultiplier, "ERROR: Invalid entrance multiplier: nan"},
      {"-r0", [](Options& o) { o.maxBubbles = 0; }, ErrorCode::kInvalidMaxBubbles,
       runMessage({"-r0"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh options for each case, so that the one value changed by apply() is the only reason for
    // a refusal.
    Options options;
    c.apply(options);
    const Expected<Result> found = findBubbles(ringWithChain(), options);
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error().code, c.code);
    EXPECT_EQ(found.error().message, c.message);
  }
}

// Each case spoils a ring that loads well on its own, so the error comes from the change alone.
// The change may add a source, set a count or, for the case without sources, replace the whole
// map.
TEST(FinderTest, MapsThatCannotBeLoadedGiveTheirMessage) {
  struct Case {
    const char* name;
    void (*change)(Map&);
    ErrorCode code;
    std::string message;
  };
  const Case cases[] = {
      {"-n70000", [](Map& m) { m.sectorCount = 70000; }, ErrorCode::kInvalidSectorCount,
       "ERROR: Invalid number of sectors: 70000"},
      {"a warp above the count", [](Map& m) { m.sectorCount = 900; },
       ErrorCode::kExceedsSectorCount, "ERROR: Exceeds number of sectors (900)"},
      {"no sources", [](Map& m) { m = Map{}; }, ErrorCode::kInvalidSectorCount,
       "ERROR: Invalid number of sectors: 0"},
      {"sector 0",
       [](Map& m) {
         // The ring is made of links alone, so this is the first entry of warps, and the message
         // counts from one: "Warp 1".
         m.warps.push_back({5, 0});
       },
       ErrorCode::kNoSectorZero, "ERROR: Warp 1 names sector 0; sectors are numbered from 1"},
      {"a missing sector file", [](Map& m) { m.sectorFilePath = "no/such/file.bsf"; },
       ErrorCode::kBadSectorDataFilename, "ERROR: Bad sector data filename: no/such/file.bsf"},
      {"a sector file too short",
       [](Map& m) {
         m.sectorFileBytes = {1, 2, 3};
       },
       ErrorCode::kBinaryFileNotValid, "ERROR: Specified binary file is not valid"},
      {"both forms of a sector file",
       [](Map& m) {
         // The expected code is the one for two forms and not the one for a bad filename, so the
         // pair is refused whether or not the path can be opened.
         m.sectorFilePath = "a.bsf";
         m.sectorFileBytes = {1};
       },
       ErrorCode::kTwoFormsGiven, "ERROR: A sector file given both by its path and by its bytes"},
      {"missing plot data", [](Map& m) { m.plotDataPath = "no/such/plot.txt"; },
       ErrorCode::kPlotDataUnopenable, "ERROR: Unknown Bubble Finder Error"},
      {"malformed plot data", [](Map& m) { m.plotDataText = "FM 1\nTO 5\n1 > (2\n"; },
       ErrorCode::kMalformedPlotData, "ERROR: Malformed plot data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map map = ringWithChain();
    c.change(map);
    const Expected<Result> found = findBubbles(map);
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error().code, c.code);
    EXPECT_EQ(found.error().message, c.message);
  }
}

// Plot data alone gives the map its sectors: the largest of its courses.
TEST(FinderTest, PlotDataTextIsReadAsTheRunReadsItsFile) {
  Map map;
  map.plotDataText = "FM 1\nTO 9\n1 > 2 > 3 > 4 > 5 > 6 > 7 > 8 > 9\n";
  Options options;
  // The course names only nine sectors, and the default maximum of 50 is refused on a map that
  // small, so both size limits are lowered.
  options.minSectors = 2;
  options.maxSectors = 5;
  const Expected<Result> found = findBubbles(map, options);
  ASSERT_TRUE(found.ok()) << found.error().message;
  EXPECT_EQ(found.value().sectorCount, 9u);
}

// Sector 1 gets eight warps and sector 3 seven, from warps and links.
Map crowdedMap() {
  Map map = ringWithChain();
  // Sector 1 already has its ring neighbours 2 and 900; six one-way warps to 500..505 make eight.
  // Sector 3 has 2 and 4; five links to 600..604 make seven. Those links also give 600..604 a warp
  // back to 3, which leaves them at three warps each.
  for (Sector to = 500; to < 506; ++to) map.warps.push_back({1, to});
  for (Sector to = 600; to < 605; ++to) map.links.push_back({3, to});
  map.warps.push_back({1, 500});  // held already: no ninth warp
  return map;
}

// With extraWarps left at its default the load fails instead of dropping warps. Both crowded
// sectors must be named, in the message and as pairs of sector and warp count, so that a caller
// need not parse the text.
TEST(FinderTest, ExtraWarpsAreRefusedNamingEverySector) {
  const Expected<Result> found = findBubbles(crowdedMap());
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().code, ErrorCode::kTooManyWarps);
  EXPECT_EQ(found.error().message,
            "ERROR: More than 6 warps for a given sector were found: sector 1 has 8, sector 3 "
            "has 7");
  EXPECT_EQ(found.error().sectors, (std::vector<SectorWarps>{{1, 8}, {3, 7}}));
}

// Eight and seven warps against a limit of six drop two and one, three in all. Which warps went is
// checked by building the map that should remain and comparing the texts of both searches.
TEST(FinderTest, DroppedWarpsAreTheLastOfEachSectorAndAreCounted) {
  Map map = crowdedMap();
  map.extraWarps = ExtraWarps::kDrop;
  const Expected<Result> found = findBubbles(map);
  ASSERT_TRUE(found.ok()) << found.error().message;
  EXPECT_EQ(found.value().droppedWarps, 3u);
  EXPECT_EQ(found.value().droppedFrom, (std::vector<SectorWarps>{{1, 2}, {3, 1}}));
  // Each sector's warps come from the warps and then the links: sector 1
  // keeps 500..505 and loses its links to 2 and 900; sector 3 keeps 2, 4
  // and 600..603 and loses 604. The warps back stay.
  std::vector<std::vector<Sector>> out(907);
  // The order of these two loops matters: the warps come first and the links after them, as in the
  // load, so the last entries of each list are the ones expected to be dropped.
  for (const Warp& w : map.warps) out[w.from].push_back(w.to);
  for (const Warp& w : map.links) {
    out[w.from].push_back(w.to);
    out[w.to].push_back(w.from);
  }
  // The comparison below takes the direction into account: {3, 604} removes the warp from 3 to 604
  // and leaves the one from 604 to 3.
  const std::vector<Warp> dropped = {{1, 2}, {1, 900}, {3, 604}};
  Map kept;
  for (Sector from = 1; from <= 906; ++from) {
    for (const Sector to : out[from]) {
      const Warp w{from, to};
      if (std::find(dropped.begin(), dropped.end(), w) == dropped.end()) kept.warps.push_back(w);
    }
  }
  // The kept map is searched with default options, which refuse a seventh warp, so success here
  // also shows that no sector is left with more than six. The repeated warp from 1 to 500 is
  // copied too and again counts once.
  const Expected<Result> same = findBubbles(kept);
  ASSERT_TRUE(same.ok()) << same.error().message;
  EXPECT_EQ(found.value().text, same.value().text);
}

// The C function keeps "-f" for every later call of the process; a call
// here starts from the defaults whatever came before.
TEST(FinderTest, NothingOfAnEarlierCallIsInForce) {
  const Map map = generated(2000, 4);
  const Expected<Result> plain = findBubbles(map);
  Options oneWay;
  oneWay.oneWayEntry = true;
  oneWay.maxEntrances = 2;
  oneWay.maxBubbles = 5;
  const Expected<Result> first = findBubbles(map, oneWay);
  const Expected<Result> again = findBubbles(map);
  ASSERT_TRUE(plain.ok() && first.ok() && again.ok());
  // The middle call must give another text, or the equality on the next line would hold even if
  // its options had stayed in force.
  EXPECT_NE(first.value().text, plain.value().text);
  EXPECT_EQ(again.value().text, plain.value().text);
  EXPECT_TRUE(again.value().complete);
}

// With room for four bubbles the search ends early, and lastSeed lies strictly between 0 and 2000.
// With room for 100000 the same map is searched to its last seed, which shows that the full list
// alone caused the stop.
TEST(FinderTest, AFullListStopsTheSearchAndSaysWhere) {
  const Map map = generated(2000, 4);
  Options options;
  options.maxEntrances = 3;
  options.maxBubbles = 4;
  const Expected<Result> found = findBubbles(map, options);
  ASSERT_TRUE(found.ok());
  EXPECT_FALSE(found.value().complete);
  EXPECT_EQ(found.value().stoppedBy, StopReason::kFullList);
  EXPECT_GT(found.value().lastSeed, 0u);
  EXPECT_LT(found.value().lastSeed, 2000u);
  options.maxBubbles = 100000;
  const Expected<Result> all = findBubbles(map, options);
  ASSERT_TRUE(all.ok());
  EXPECT_TRUE(all.value().complete);
  EXPECT_EQ(all.value().stoppedBy, StopReason::kNone);
  EXPECT_EQ(all.value().lastSeed, 2000u);
}

TEST(FinderTest, ProgressIsToldAndEndsWithTheWholeSearch) {
  const Map map = generated(3000, 2);
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    std::vector<Progress> told;
    Control control;
    // An interval of zero asks for reports without a wait between them, so that even a quick
    // search gives at least two.
    control.progressMilliseconds = 0;
    control.progress = [&told](const Progress& p) {
      // The vector has no lock: the test counts on the callback being called by one thread at a
      // time, also when three threads search.
      told.push_back(p);
      return true;
    };
    Options options;
    options.threads = threads;
    const Expected<Result> found = findBubbles(map, options, control);
    ASSERT_TRUE(found.ok());
    ASSERT_GE(told.size(), 2u);
    // The first report comes before a seed is done and already knows the total of 3000. Later
    // reports may repeat a count but never go back, and the last one shows the full total.
    EXPECT_EQ(told.front().seedsDone, 0u);
    EXPECT_EQ(told.front().seeds, 3000u);
    for (size_t i = 1; i < told.size(); ++i) {
      EXPECT_GE(told[i].seedsDone, told[i - 1].seedsDone);
      EXPECT_GE(told[i].bubblesFound, told[i - 1].bubblesFound);
    }
    EXPECT_EQ(told.back().seedsDone, 3000u);
    EXPECT_EQ(told.back().seeds, 3000u);
  }
}

// Both ways to cancel have to act before the first seed: a flag that is already set, and a
// callback that answers false to its first report. A cancel is not an error: the call succeeds
// with an incomplete result, no bubbles and lastSeed 0.
TEST(FinderTest, ACancelBeforeTheFirstSeedKeepsNothing) {
  const Map map = generated(2000, 4);
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    Options options;
    options.threads = threads;
    // The Control holds only a pointer to the flag, so the flag has to outlive the calls below.
    const std::atomic<bool> cancel{true};
    Control byFlag;
    byFlag.cancel = &cancel;
    Control byAnswer;
    byAnswer.progress = [](const Progress&) { return false; };
    for (const Control* control : {&byFlag, &byAnswer}) {
      const Expected<Result> found = findBubbles(map, options, *control);
      ASSERT_TRUE(found.ok());
      EXPECT_FALSE(found.value().complete);
      EXPECT_EQ(found.value().stoppedBy, StopReason::kCancel);
      EXPECT_EQ(found.value().lastSeed, 0u);
      EXPECT_TRUE(found.value().bubbles.empty());
      // A single blank is the text of a result without bubbles.
      EXPECT_EQ(found.value().text, " ");
    }
  }
}

// A stop during the search keeps the bubbles of the seeds before it: what
// the filter keeps of every bubble grown from those seeds.
TEST(FinderTest, ACancelDuringTheSearchKeepsTheSeedsBeforeIt) {
  const Map map = generated(20000, 3, tools::MapKind::roads);
  Options options;
  options.maxEntrances = 3;
  // The list is made large so that it does not fill first: the stop has to come from the callback.
  options.maxBubbles = 1000000;
  int calls = 0;
  Control control;
  control.progressMilliseconds = 0;
  // The first two reports answer true and the third answers false, so the search is under way when
  // it is told to stop.
  control.progress = [&calls](const Progress&) { return ++calls < 3; };
  const Expected<Result> found = findBubbles(map, options, control);
  ASSERT_TRUE(found.ok());
  const Result& result = found.value();
  // A fast machine may search every seed before the third call.
  if (result.complete) GTEST_SKIP() << "the search ended before it was stopped";
  EXPECT_EQ(result.stoppedBy, StopReason::kCancel);
  // The run whose search takes the same seeds alone.
  const uint32_t lastSeed = result.lastSeed;
  SilentConsole console;
  BubbleFinder finder(console);
  finder.setSearchRunner([lastSeed](const SectorMap& sectors, const SearchSettings& settings,
                                    const BubbleLimits& limits, Console& searchConsole,
                                    BubbleList& kept) {
    // searchSeeds() takes a cancel flag; this one stays false, so the seeds 1..lastSeed are
    // searched to the end. The end of the range is exclusive, hence lastSeed + 1.
    const std::atomic<bool> never{false};
    (void)BubbleSearch(sectors, settings, limits, searchConsole)
        .searchSeeds(1, lastSeed + 1, kept, never);
  });
  // The switches repeat the options above, three entrances and a list of 1000000, and add the
  // sector count. Any difference between the two sets would make the texts differ for a reason
  // other than the stop.
  const char* argv[] = {"host", "-e3", "-r1000000", "-n20000"};
  EXPECT_EQ(result.text, finder.run(4, argv, map.hostRecords.data()));
  for (const FoundBubble& bubble : result.bubbles) EXPECT_LE(bubble.seed, lastSeed);
}

// The callback throws on its first report. With three threads the exception must still reach the
// caller, whereas one that left the function of a std::thread would end the process.
TEST(FinderTest, AnExceptionOfTheProgressCallbackComesOut) {
  const Map map = generated(2000, 4);
  for (const unsigned threads : {1u, 3u}) {
    Options options;
    options.threads = threads;
    Control control;
    control.progress = [](const Progress&) -> bool { throw std::runtime_error("interrupted"); };
    EXPECT_THROW((void)findBubbles(map, options, control), std::runtime_error);
  }
}

// Where the C function writes its progress counter, its course display and
// the full-list warning, a call writes nothing.
TEST(FinderTest, NothingIsWrittenToTheConsole) {
  // Binary mode keeps the bytes as they are in the file, without newline translation on Windows.
  std::ifstream file(SAMPLE_MAP, std::ios::binary);
  Map map;
  map.sectorFileBytes.assign(std::istreambuf_iterator<char>(file),
                             std::istreambuf_iterator<char>());
  map.plotDataText = "FM 1\nTO 3\n1 > 2 > 3\n";
  Options options;
  options.maxEntrances = 3;
  // A list of two fills during the search, which is when the warning would be written. The check
  // for kFullList below proves that this case was reached.
  options.maxBubbles = 2;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const Expected<Result> found = findBubbles(map, options);
  // Both captures end before the first check, so that a failure message of the test itself is
  // neither swallowed nor counted as output of the call.
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(found.ok()) << found.error().message;
  EXPECT_EQ(found.value().stoppedBy, StopReason::kFullList);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
}

// Calls on several threads at once find what each finds alone.
TEST(FinderTest, CallsOnSeveralThreadsAtOnceAreIndependent) {
  const Map map = generated(3000, 6);
  Options oneWay;
  oneWay.oneWayEntry = true;
  oneWay.maxEntrances = 2;
  const Options plain;
  const std::string plainText = findBubbles(map, plain).value().text;
  const std::string oneWayText = findBubbles(map, oneWay).value().text;
  // The vector has its full size before the threads start, so each thread writes an element of its
  // own and needs no lock. The index is captured by value because the loop goes on changing it.
  std::vector<std::string> texts(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < texts.size(); ++i) {
    threads.emplace_back(
        [&, i] { texts[i] = findBubbles(map, i % 2 == 0 ? plain : oneWay).value().text; });
  }
  // The texts are read only after every thread has been joined.
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i], i % 2 == 0 ? plainText : oneWayText) << "call " << i;
  }
}

// The store of -b keeps the map of a call that searched nothing, and a
// later call finds its bubbles from the store alone.
TEST(FinderTest, TheStoreKeepsWhatACallLoaded) {
  const std::string store = ::testing::TempDir() + "finder_test_store.bsf";
  // A store left behind by a run that failed before its last line would otherwise take part in
  // this one. A store that does not exist is no problem, as the answer of remove() is ignored.
  std::remove(store.c_str());
  Options save;
  save.search = false;
  save.storePath = store;
  const Expected<Result> saved = findBubbles(ringWithChain(), save);
  ASSERT_TRUE(saved.ok()) << saved.error().message;
  // The text is the same blank as for a search that found nothing, so searched is what tells the
  // two apart.
  EXPECT_FALSE(saved.value().searched);
  EXPECT_EQ(saved.value().text, " ");
  Options load;
  load.minSectors = 6;
  load.storePath = store;
  // An empty map without a store is refused for having 0 sectors, so the 906 sectors and the
  // bubble can only come from the stored file.
  const Expected<Result> loaded = findBubbles(Map{}, load);
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  EXPECT_EQ(loaded.value().text, " 6:100:100:901:902:903:904:905:906;");
  EXPECT_EQ(loaded.value().sectorCount, 906u);
  std::remove(store.c_str());
}

}  // namespace
}  // namespace bubblefinder
