// The interface finds what the C function's run finds on the same map and
// switches: the same bubbles in the same order, the same result text, and
// for every bubble the entrances the run kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bubblefinder/finder.h"
#include "entry/bubble_finder.h"
#include "map_generator.h"
#include "platform/console.h"
#include "sectors/host_import.h"

namespace bubblefinder {
namespace {

using tools::MapKind;

// One run of the switches on a finder of its own, over host records or,
// without them, records that hold no warps.
struct Reference {
  // From the run through the C function's entry.
  std::string text;
  // From a second run on the same input, which also hands out the bubbles it kept.
  BubbleFinder::Outcome outcome;
};

// Runs the same input twice, each time on a new finder, because the text and the kept bubbles come
// from different calls. Both runs must see the same switches and records, or the two halves of the
// reference would not belong together.
Reference referenceRun(const std::vector<std::string>& switches,
                       const std::vector<unsigned char>& records) {
  std::vector<const char*> argv = {"host"};
  for (const std::string& s : switches) argv.push_back(s.c_str());
  // The data pointer of an empty vector may or may not be null, so null is passed explicitly.
  const void* host = records.empty() ? nullptr : records.data();
  SilentConsole console;
  Reference reference;
  reference.text = BubbleFinder(console).run(static_cast<int>(argv.size()), argv.data(), host);
  BubbleFinder::Sources sources;
  // Captures the bare pointer, so records must stay alive until runWith returns.
  sources.loadLast = [host](SectorMap& map, uint16_t n) { return importHostSectors(map, host, n); };
  reference.outcome =
      BubbleFinder(console).runWith(static_cast<int>(argv.size()), argv.data(), std::move(sources));
  return reference;
}

// The warps of host records, sector by sector in record order.
std::vector<Warp> warpsOf(const std::vector<tools::GeneratedSector>& sectors) {
  std::vector<Warp> warps;
  for (size_t i = 0; i < sectors.size(); ++i) {
    for (size_t j = 0; j < sectors[i].warpCount; ++j) {
      // Sectors are numbered from 1, the vector from 0. The order within a sector is kept because
      // findBubbles adds the warps in the order of the list.
      warps.push_back({static_cast<Sector>(i + 1), sectors[i].warps[j]});
    }
  }
  return warps;
}

// A failed ASSERT leaves just this function, so the calling loop goes on to the next mode; the
// callers' SCOPED_TRACE tells which one failed.
void expectSameAsReference(const Expected<Result>& found, const Reference& reference) {
  ASSERT_FALSE(reference.outcome.failure) << *reference.outcome.failure;
  ASSERT_TRUE(found.ok()) << found.error().message;
  const Result& result = found.value();
  EXPECT_EQ(result.text, reference.text);
  EXPECT_EQ(result.searched, reference.outcome.searched);
  const BubbleList& kept = reference.outcome.bubbles;
  // Must hold before the loop, which indexes both lists with the same i.
  ASSERT_EQ(result.bubbles.size(), kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    const FoundBubble& bubble = result.bubbles[i];
    const BubbleView view = kept[i];
    // Compares vectors, so the order of the sectors counts, not only which ones are there.
    ASSERT_EQ(bubble.sectors, std::vector<Sector>(view.sectors().begin(), view.sectors().end()));
    ASSERT_EQ(bubble.entrances,
              std::vector<Sector>(view.entrances().begin(), view.entrances().end()));
    ASSERT_EQ(bubble.seed, bubble.sectors.front());
    // The sectors include the entrances: a bubble of 6 sectors with 2 entrances has 4 interior
    // ones.
    ASSERT_EQ(bubble.interior.size(), bubble.sectors.size() - bubble.entrances.size());
    // Sector numbers start at 1, so 0 stands for no outside entry.
    ASSERT_EQ(bubble.oneWayEntry, view.outsideEntry() != 0);
  }
}

// Every mode switch, and the options that say the same.
struct Mode {
  // Shown in the trace of a failure, and also compared in the generated maps test to leave out one
  // mode.
  const char* name;
  std::vector<std::string> switches;
  void (*apply)(Options&);
};
// The switches and the function of a row must be changed together, since nothing else ties them to
// each other.
const Mode kModes[] = {
    {"defaults", {}, [](Options&) {}},
    {"-t", {"-t"}, [](Options& o) { o.singleNeighbour = true; }},
    {"-a", {"-a"}, [](Options& o) { o.exploredOnly = true; }},
    {"-f", {"-f"}, [](Options& o) { o.oneWayEntry = true; }},
    {"-g -e2",
     {"-g", "-e2"},
     [](Options& o) {
       o.preallocate = true;
       o.maxEntrances = 2;
     }},
    {"-e3", {"-e3"}, [](Options& o) { o.maxEntrances = 3; }},
    {"-f -e2 -t",
     {"-f", "-e2", "-t"},
     [](Options& o) {
       o.oneWayEntry = true;
       o.maxEntrances = 2;
       o.singleNeighbour = true;
     }},
    {"-x12 -m3 -e2",
     {"-x12", "-m3", "-e2"},
     [](Options& o) {
       o.maxSectors = 12;
       o.minSectors = 3;
       o.maxEntrances = 2;
     }},
    {"-m8 -x90",
     {"-m8", "-x90"},
     [](Options& o) {
       o.minSectors = 8;
       o.maxSectors = 90;
     }},
    {"-z3.5 -e4",
     {"-z3.5", "-e4"},
     [](Options& o) {
       o.entranceMultiplier = 3.5;
       o.maxEntrances = 4;
     }},
    {"-r3 -e3",
     {"-r3", "-e3"},
     [](Options& o) {
       o.maxBubbles = 3;
       o.maxEntrances = 3;
     }},
    {"-u", {"-u"}, [](Options& o) { o.search = false; }},
};

TEST(FinderEquivalenceTest, TheSampleMapGivesWhatTheRunGives) {
  std::ifstream file(SAMPLE_MAP, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
  // A file that cannot be opened yields no bytes and stops the test here.
  ASSERT_FALSE(bytes.empty());
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    std::vector<std::string> switches = mode.switches;
    switches.push_back(std::string("-c") + SAMPLE_MAP);
    // The map comes from the -c switch alone, so no host records are passed.
    const Reference reference = referenceRun(switches, {});
    Options options;
    mode.apply(options);
    Map byPath;
    byPath.sectorFilePath = SAMPLE_MAP;
    expectSameAsReference(findBubbles(byPath, options), reference);
    Map byBytes;
    byBytes.sectorFileBytes = bytes;
    expectSameAsReference(findBubbles(byBytes, options), reference);
  }
}

// Gives each generated map once as host records and once as a list of warps; both must match the
// one reference made from the records.
TEST(FinderEquivalenceTest, GeneratedMapsGiveWhatTheRunGives) {
  struct Generated {
    MapKind kind;
    uint32_t sectors;
    uint64_t seed;
  };
  const Generated maps[] = {{MapKind::universe, 100, 3},
                            {MapKind::universe, 1000, 1},
                            {MapKind::universe, 6000, 7},
                            {MapKind::roads, 400, 2},
                            {MapKind::roads, 5000, 5}};
  for (const Generated& g : maps) {
    const std::vector<tools::GeneratedSector> sectors =
        tools::generateMap({g.sectors, g.seed, g.kind});
    Map records;
    records.hostRecords = tools::toHostRecords(sectors);
    Map warps;
    warps.warps = warpsOf(sectors);
    // A list of warps implies no more than the largest sector it names, so trailing sectors
    // without warps would be lost. With records, their number counts too.
    warps.sectorCount = static_cast<int>(g.sectors);
    for (const Mode& mode : kModes) {
      SCOPED_TRACE(std::to_string(g.sectors) +
                   (g.kind == MapKind::roads ? " roads, " : " universe, ") + mode.name);
      std::vector<std::string> switches = mode.switches;
      switches.push_back("-n" + std::to_string(g.sectors));
      // A size limit above the map's would fail the bubble check.
      if (g.sectors < 200 && mode.name == std::string("-m8 -x90")) continue;
      const Reference reference = referenceRun(switches, records.hostRecords);
      Options options;
      mode.apply(options);
      expectSameAsReference(findBubbles(records, options), reference);
      expectSameAsReference(findBubbles(warps, options), reference);
      // Splitting the work over three threads must change neither the bubbles nor their order.
      options.threads = 3;
      expectSameAsReference(findBubbles(records, options), reference);
    }
  }
}

}  // namespace
}  // namespace bubblefinder
