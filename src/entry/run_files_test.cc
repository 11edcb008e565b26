// The files of a run: the header checks of "-b" and "-c", the loading order,
// and the rewriting of the "-b" file, through BubbleFinder::run.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "entry/bubble_finder.h"
#include "testing/fake_console.h"
#include "testing/host_map.h"
#include "testing/sector_files.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bubblefinder {
namespace {

namespace fs = std::filesystem;
using testing::BinaryFileBytes;
using testing::HostMap;
using testing::readFile;
using testing::writeFile;

constexpr char kNotValid[] = "ERROR: Specified binary file is not valid";
constexpr char kWriteFailed[] = "ERROR: Error writing to binary sector file";

// One call with the given switches (entry 0 is the program name).
std::string runWith(BubbleFinder& finder, const std::vector<std::string>& switches,
                    const HostMap& host) {
  std::vector<const char*> argv{"bubblefinder"};
  for (const std::string& s : switches) argv.push_back(s.c_str());
  return finder.run(static_cast<int>(argv.size()), argv.data(), host.data());
}

class RunFilesTest : public ::testing::Test {
 protected:
  std::string run(const std::vector<std::string>& switches, const HostMap& host) {
    return runWith(finder, switches, host);
  }

  testing::FakeConsole console;
  BubbleFinder finder{console};
  testing::ScratchDirectory dir;
  const std::string store = dir.path("store.bin");
};

TEST_F(RunFilesTest, HeadersOfBothFilesAreChecked) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  auto versioned = [](uint8_t high, uint8_t low) {
    return BinaryFileBytes(500).version(high, low).bytes();
  };
  auto corrupted = [](size_t at) {
    std::string bytes = BinaryFileBytes(500).bytes();
    bytes[at] = '\0';
    return bytes;
  };
  const Case cases[] = {
      {"version 0,14", versioned(0, 14), true},
      {"version 0,200", versioned(0, 200), true},
      {"version 3,0", versioned(3, 0), true},
      {"version 0,13", versioned(0, 13), false},
      {"version 0,0", versioned(0, 0), false},
      {"count 100", BinaryFileBytes(100).bytes(), true},
      {"count 99", BinaryFileBytes(99).bytes(), false},
      {"first magic", corrupted(1), false},
      {"second magic", corrupted(6), false},
      {"15 bytes", BinaryFileBytes(500).bytes().substr(0, 15), false},
      {"empty", "", false},
  };
  for (const char* option : {"-b", "-c"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(option) + " " + c.name);
      BubbleFinder fresh(console);
      writeFile(store, c.bytes);
      const uint16_t count = c.valid ? static_cast<uint16_t>((c.bytes.size() - 16) / 16) : 1000;
      EXPECT_EQ(runWith(fresh, {"-u", option + store}, HostMap(count)), c.valid ? " " : kNotValid);
      EXPECT_EQ(fresh.settings().totalSectors, count);
      if (!c.valid) EXPECT_EQ(readFile(store), c.bytes);
    }
  }
}

TEST_F(RunFilesTest, AHeaderSetsTheSectorCountForLaterCalls) {
  writeFile(store, BinaryFileBytes(500).bytes());
  // The host arrays hold 500 records only: reading more would overrun them.
  HostMap host(500);
  host.warp(500, 499);
  EXPECT_EQ(run({"-u", "-b" + store}, host), " ");
  EXPECT_EQ(finder.settings().totalSectors, 500);
  EXPECT_EQ(finder.map().count(), 500);
  EXPECT_EQ(run({"-u"}, HostMap(500)), " ");
  EXPECT_EQ(finder.map().count(), 500);
  EXPECT_EQ(run({"-u"}, HostMap(500)), " ");
}

TEST_F(RunFilesTest, TheSectorDataFileMustAgreeWithTheBinaryFile) {
  const std::string data = dir.path("data.bin");
  writeFile(store, BinaryFileBytes(500).bytes());
  writeFile(data, BinaryFileBytes(300).bytes());
  EXPECT_EQ(run({"-u", "-b" + store, "-c" + data}, HostMap(500)), kNotValid);
  EXPECT_EQ(finder.settings().totalSectors, 500);

  BubbleFinder alone(console);
  EXPECT_EQ(runWith(alone, {"-u", "-c" + data}, HostMap(300)), " ");
  EXPECT_EQ(alone.settings().totalSectors, 300);
}

TEST_F(RunFilesTest, AMissingBinaryFileIsCreatedAndReadBackNextTime) {
  HostMap host(1000);
  host.warp(1, 2).warp(1000, 999);
  EXPECT_EQ(run({"-u", "-b" + store}, host), " ");
  EXPECT_EQ(readFile(store), BinaryFileBytes(1000).slots(1, {2}).slots(1000, {999}).bytes());

  EXPECT_EQ(run({"-u", "-b" + store}, HostMap(1000)), " ");
  ASSERT_EQ(finder.map().sector(1).outWarps().size(), 1u);
  EXPECT_EQ(finder.map().sector(1).outWarps()[0].sector, 2);
  EXPECT_EQ(finder.map().sector(999).inWarps()[0].sector, 1000);
}

TEST_F(RunFilesTest, TheBinaryFileGainsTheWarpsOfEverySource) {
  // Sector 3's record says not explored; the host import marks every sector.
  writeFile(store, BinaryFileBytes(100).slots(3, {0, 4}).explored(3, 0).bytes());
  const std::string data = dir.path("data.bin");
  writeFile(data, BinaryFileBytes(100).slots(3, {9, 4}).bytes());
  const std::string plot = dir.path("plot.txt");
  writeFile(plot, "FM 5\nTO 6\n5 > (6)\n");
  HostMap host(100);
  host.warp(7, 8).warp(3, 10);
  EXPECT_EQ(run({"-u", "-b" + store, "-c" + data, "-w" + plot}, host), " ");
  EXPECT_EQ(readFile(store),
            BinaryFileBytes(100).slots(3, {4, 9, 10}).slots(5, {6}).slots(7, {8}).bytes());
}

TEST_F(RunFilesTest, ALoaderFailureLeavesTheBinaryFileAsItWas) {
  const std::string original = BinaryFileBytes(100).slots(1, {2, 3, 4, 5, 6, 7}).bytes();
  const std::string plot = dir.path("plot.txt");
  const std::string data = dir.path("data.bin");
  writeFile(plot, "FM 1\nTO 5\n2 > 5\n");
  writeFile(data, BinaryFileBytes(100).slots(2, {101}).bytes());
  HostMap seventhWarp(100);
  seventhWarp.warp(1, 8);
  struct Case {
    const char* name;
    std::vector<std::string> switches;
    const HostMap& host;
    const char* message;
  };
  const HostMap plain(100);
  const Case cases[] = {
      {"plot data", {"-w" + plot}, plain, "ERROR: Malformed plot data"},
      {"sector data file", {"-c" + data}, plain, "ERROR: Exceeds number of sectors (100)"},
      {"host records", {}, seventhWarp, "ERROR: More than 6 warps for a given sector were found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(store, original);
    std::vector<std::string> switches = c.switches;
    switches.push_back("-b" + store);
    EXPECT_EQ(run(switches, c.host), c.message);
    EXPECT_EQ(readFile(store), original);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"data.bin", "plot.txt", "store.bin"}));
  }
}

// The plot data file is read as it is on disk on every platform: no C runtime
// turns CR LF into LF or stops at a Ctrl-Z first. Of CR CR LF only one CR goes,
// so "(2)" followed by a CR does not end in ")" and is malformed.
TEST_F(RunFilesTest, PlotDataLineEndsReadAlikeOnEveryPlatform) {
  struct Case {
    const char* name;
    const char* text;
    const char* answer;
  };
  const Case cases[] = {
      {"LF", "FM 1\nTO 3\n1 > (2)\n3\n", " "},
      {"CR LF", "FM 1\r\nTO 3\r\n1 > (2)\r\n3\r\n", " "},
      {"CR CR LF", "FM 1\r\r\nTO 3\r\r\n1 > (2)\r\r\n3\r\r\n",
       "ERROR: Malformed plot data"},
      {"Ctrl-Z", "\x1a\nFM 1\nTO 3\n1 > (2)\n3\n", " "},
  };
  // The course's warps 1 to 2 and 2 to 3, as the host would give them.
  const std::string course = dir.path("course.bin");
  HostMap host(100);
  host.warp(1, 2).warp(2, 3);
  ASSERT_EQ(run({"-u", "-n100", "-b" + course}, host), " ");
  const std::string plot = dir.path("plot.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(plot, c.text);
    fs::remove(store);
    EXPECT_EQ(run({"-u", "-w" + plot, "-b" + store}, HostMap(100)), c.answer);
    if (*c.answer == ' ') EXPECT_TRUE(readFile(store) == readFile(course));
  }
}

TEST_F(RunFilesTest, AMapBelowOneHundredSectorsIsWrittenButNotReadBack) {
  EXPECT_EQ(run({"-n50", "-u", "-b" + store}, HostMap(50)), " ");
  EXPECT_EQ(readFile(store).size(), 16u + 16u * 50u);
  EXPECT_EQ(run({"-u", "-b" + store}, HostMap(50)), kNotValid);
}

TEST_F(RunFilesTest, ADirectoryNameIsRefusedByEachSwitchInItsOwnWay) {
  const std::string folder = dir.path("folder");
  fs::create_directory(folder);
  struct Case {
    const char* option;
    std::string message;
  };
  const Case cases[] = {
      {"-b", kWriteFailed},
      {"-c", "ERROR: Bad sector data filename: " + folder},
      {"-w", "ERROR: Unknown Bubble Finder Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    EXPECT_EQ(run({"-u", c.option + folder}, HostMap(1000)), c.message);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(dir.entries(), std::set<std::string>{"folder"});
  }
}

#if !defined(_WIN32)
TEST_F(RunFilesTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  // 100 sectors (1,616 bytes) fit the stream buffer, so the write fails when
  // it is flushed; 5,000 sectors (80,016 bytes) fail while records are written.
  for (uint16_t sectors : {uint16_t{100}, uint16_t{5000}}) {
    SCOPED_TRACE(sectors);
    const std::string original = BinaryFileBytes(sectors).bytes();
    writeFile(store, original);
    const std::string answer = testing::inChildWithFileSizeLimit(1000, [&] {
      return run({"-u", "-b" + store}, HostMap(sectors));
    });
    EXPECT_EQ(answer, kWriteFailed);
    EXPECT_EQ(readFile(store), original);
    EXPECT_EQ(dir.entries(), std::set<std::string>{"store.bin"});
  }
}

TEST_F(RunFilesTest, AFolderThatRefusesNewFilesKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
  const std::string folder = dir.path("locked");
  fs::create_directory(folder);
  const std::string locked = folder + "/store.bin";
  const std::string original = BinaryFileBytes(100).bytes();
  writeFile(locked, original);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  EXPECT_EQ(run({"-u", "-b" + locked}, HostMap(100)), kWriteFailed);
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(readFile(locked), original);
}

TEST_F(RunFilesTest, TheRewrittenFileKeepsItsPermissionsAndItsLink) {
  const std::string real = dir.path("real.bin");
  writeFile(real, BinaryFileBytes(100).bytes());
  ASSERT_EQ(chmod(real.c_str(), 0604), 0);
  fs::create_symlink("real.bin", store);
  HostMap host(100);
  host.warp(1, 2);
  EXPECT_EQ(run({"-u", "-b" + store}, host), " ");
  EXPECT_TRUE(fs::is_symlink(store));
  EXPECT_EQ(readFile(real), BinaryFileBytes(100).slots(1, {2}).bytes());
  struct stat info {};
  ASSERT_EQ(stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"real.bin", "store.bin"}));
}
#endif

}  // namespace
}  // namespace bubblefinder
