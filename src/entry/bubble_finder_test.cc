#include "entry/bubble_finder.h"

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "testing/fake_console.h"
#include "testing/host_map.h"
#include "testing/random_ranges.h"

namespace bubblefinder {
namespace {

using testing::FakeConsole;
using testing::HostMap;

auto fields(const SearchSettings& s) {
  return std::tuple(s.minSectors, s.maxSectors, s.totalSectors, s.maxEntrances,
                    s.entranceMultiplier, s.maxBubbles, s.singleNeighbourMode, s.exploredOnly,
                    s.oneWayEntryMode, s.preallocationMode);
}

// A path whose directory does not exist, so that the file can never be opened.
const std::string kMissingDirectory = "/nonexistent-bubblefinder-test-directory/";

std::set<std::string> openDescriptors() {
  std::set<std::string> names;
#if defined(_WIN32)
  // The C runtime's descriptors, through which every stream of a run goes.
  for (int fd = 0; fd < 2048; ++fd) {
    if (_get_osfhandle(fd) != -1) names.insert(std::to_string(fd));
  }
#else
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    names.insert(entry.path().filename().string());
  }
#endif
  return names;
}

// A finder of its own over a map of 1000 sectors without warps.
class BubbleFinderTest : public ::testing::Test {
 protected:
  std::string run(const std::vector<std::string>& switches) {
    std::vector<const char*> argv = {"host"};
    for (const std::string& s : switches) argv.push_back(s.c_str());
    return finder_.run(static_cast<int>(argv.size()), argv.data(), host_.data());
  }

  FakeConsole console_;
  BubbleFinder finder_{console_};
  HostMap host_{1000};
};

TEST_F(BubbleFinderTest, AnArgumentCountOfOneShowsHelpAndChangesNothing) {
  const char* argv[] = {"host", "-m8"};
  EXPECT_EQ(finder_.run(1, argv, host_.data()), "ERROR: Help Shown");
  EXPECT_EQ(fields(finder_.settings()), fields(SearchSettings{}));
  EXPECT_EQ(finder_.map().count(), 1);  // not even re-sized
}

TEST_F(BubbleFinderTest, NoSwitchIsReadBelowAnArgumentCountOfOne) {
  for (int argc : {0, -3}) {
    SCOPED_TRACE(argc);
    const char* argv[] = {"host", "-q"};
    EXPECT_EQ(finder_.run(argc, argv, host_.data()), " ");
    EXPECT_EQ(fields(finder_.settings()), fields(SearchSettings{}));
    EXPECT_EQ(finder_.map().count(), 1000);
  }
}

TEST_F(BubbleFinderTest, SettingsPersistFromCallToCall) {
  EXPECT_EQ(run({"-m8", "-t0", "-a0", "-f0", "-g0"}), " ");
  EXPECT_EQ(run({"-u"}), " ");
  EXPECT_EQ(finder_.settings().minSectors, 8);
  // Flags take no value that could switch them off, and stay on.
  const SearchSettings& s = finder_.settings();
  EXPECT_EQ(
      std::tuple(s.singleNeighbourMode, s.exploredOnly, s.oneWayEntryMode, s.preallocationMode),
      std::tuple(1, 1, 1, 1));
  // The seen marks belong to one call: "-m" may be given again.
  EXPECT_EQ(run({"-m9", "-u"}), " ");
  EXPECT_EQ(finder_.settings().minSectors, 9);
}

TEST_F(BubbleFinderTest, ARejectedValueStaysInForce) {
  EXPECT_EQ(run({"-mabc"}), "ERROR: Invalid minimum number of sectors: abc");
  EXPECT_EQ(run({"-u"}), "ERROR: Invalid minimum number of sectors: 0");
  EXPECT_EQ(run({"-m6", "-u"}), " ");
}

TEST_F(BubbleFinderTest, SettingsThatFailTheBubbleCheckStayInForce) {
  EXPECT_EQ(run({"-x20", "-m15", "-e10"}), "ERROR: Invalid maximum number of entrances: 10");
  EXPECT_EQ(run({"-u"}), "ERROR: Invalid maximum number of entrances: 10");
  const SearchSettings& s = finder_.settings();
  EXPECT_EQ(std::tuple(s.maxSectors, s.minSectors, s.maxEntrances), std::tuple(20, 15, 10));
}

TEST_F(BubbleFinderTest, EveryRunLoadsTheHostRecordsIntoAnEmptiedMap) {
  host_.link(1, 2).warp(3, 1);
  EXPECT_EQ(run({"-u"}), " ");
  const SectorRecord& one = finder_.map().sector(1);
  ASSERT_EQ(one.outCount(), 1);
  EXPECT_EQ(one.outWarps()[0].sector, 2);
  ASSERT_EQ(one.inCount(), 2u);
  EXPECT_EQ(finder_.map().inWarps(1)[1].sector, 3);
  for (uint16_t s = 1; s <= 1000; ++s) ASSERT_EQ(finder_.map().sector(s).explored, 1) << s;

  host_ = HostMap(1000);
  EXPECT_EQ(run({"-u"}), " ");
  EXPECT_EQ(finder_.map().sector(1).outCount(), 0);
  EXPECT_EQ(finder_.map().sector(1).inCount(), 0u);
}

TEST_F(BubbleFinderTest, EmptyFileNamesUseNoFile) { EXPECT_EQ(run({"-c", "-w", "-b", "-u"}), " "); }

// The bubble lists grow as bubbles arrive, so a huge maximum costs nothing.
TEST_F(BubbleFinderTest, AHugeMaximumOfBubblesIsNoFailure) {
  host_.path({1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(run({"-r4000000000", "-m2", "-x3"}).front(), ' ');
}

// The map loaded and marked by ranges is the map of the caller's thread:
// the same bubbles, in the same order, in new memory and in that of an
// earlier run.
TEST_F(BubbleFinderTest, ALoadRunnerFindsWhatTheCallersThreadFinds) {
  std::mt19937 random(9);
  std::uniform_int_distribution<int> sector(1, 1000);
  for (int k = 0; k < 1200; ++k) {
    const auto a = static_cast<uint32_t>(sector(random));
    const auto b = sector(random);
    try {
      if (k % 5 == 0) {
        host_.warp(a, b);
      } else {
        host_.link(a, static_cast<uint32_t>(b));
      }
    } catch (const std::logic_error&) {
      // a record already full: the warp is left out
    }
  }
  const char* argv[] = {"host", "-e3", "-r100000"};
  const std::string alone = finder_.run(3, argv, host_.data());
  ASSERT_GT(alone.size(), 100u);
  BubbleFinder spread(console_);
  spread.setLoadRunner(testing::backwardsInRandomRanges(random, 7));
  EXPECT_EQ(spread.run(3, argv, host_.data()), alone);
  EXPECT_EQ(spread.run(3, argv, host_.data()), alone);
}

// Each row ends its call with its message and leaves nothing open; a normal
// call follows.
TEST(BubbleFinderFailureTest, EndsWithItsMessageAndReleasesTheCall) {
  const std::string missing = kMissingDirectory + "sectors.bin";
  const std::string formatted = kMissingDirectory + "a%d%s%n.bin";
  const std::string longName = kMissingDirectory + std::string(100000, 'n');
  struct Case {
    std::vector<std::string> switches;
    std::string message;
  };
  const Case cases[] = {
      {{"-c" + missing}, "ERROR: Bad sector data filename: " + missing},
      {{"-c" + formatted}, "ERROR: Bad sector data filename: " + formatted},
      {{"-c" + longName}, "ERROR: Bad sector data filename: " + longName.substr(0, 200) + "..."},
      // The sector data file is opened before any other file and before the
      // bubble check; the plot data file after the bubble check.
      {{"-w" + missing, "-c" + formatted}, "ERROR: Bad sector data filename: " + formatted},
      {{"-c" + missing, "-m1"}, "ERROR: Bad sector data filename: " + missing},
      {{"-b/dev/null", "-c" + missing}, "ERROR: Bad sector data filename: " + missing},
      {{"-c/"}, "ERROR: Bad sector data filename: /"},
      {{"-w/"}, "ERROR: Unknown Bubble Finder Error"},
      {{"-w" + missing}, "ERROR: Unknown Bubble Finder Error"},
      {{"-w" + missing, "-m1"}, "ERROR: Invalid minimum number of sectors: 1"},
      {{"-m60"}, "ERROR: Invalid maximum number of entrances: 1"},
      {{"-x1001"}, "ERROR: Invalid maximum number of sectors: 1001"},
      {{"-h"}, "ERROR: Help Shown"},
      {{"-m5", "/M6"}, "ERROR: Duplicate option: /M6"},
      {{"-q5"}, "ERROR: Invalid parameter: -q"},
      // A device is refused as soon as it is opened.
      {{"-c/dev/null"}, "ERROR: Bad sector data filename: /dev/null"},
      {{"-b/dev/null"}, "ERROR: Error writing to binary sector file"},
      {{"-b/dev/null", "-m1"}, "ERROR: Error writing to binary sector file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches.front());
    FakeConsole console;
    BubbleFinder finder(console);
    HostMap host(1000);
    std::vector<const char*> argv = {"host"};
    for (const std::string& s : c.switches) argv.push_back(s.c_str());

    const std::set<std::string> before = openDescriptors();
    EXPECT_EQ(finder.run(static_cast<int>(argv.size()), argv.data(), host.data()), c.message);
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(console.output, "");  // the run itself never writes to the console

    const char* next[] = {"host", "-m5", "-x50", "-u"};
    EXPECT_EQ(finder.run(4, next, host.data()), " ");
  }
}

}  // namespace
}  // namespace bubblefinder
