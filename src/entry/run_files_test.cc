// The files of a run: the header checks of "-b" and "-c", the loading order,
// and the rewriting of the "-b" file, through BubbleFinder::run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "entry/bubble_finder.h"
#include "platform/console.h"
#include "sectors/binary_sector_file.h"
#include "testing/fake_console.h"
#include "testing/host_map.h"
#include "testing/sector_files.h"
#include "testing/write_calls.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
      if (!c.valid) {
        EXPECT_EQ(readFile(store), c.bytes);
      }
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
  EXPECT_EQ(finder.map().inWarps(999)[0].sector, 1000);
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
      {"CR CR LF", "FM 1\r\r\nTO 3\r\r\n1 > (2)\r\r\n3\r\r\n", "ERROR: Malformed plot data"},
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
    if (*c.answer == ' ') {
      EXPECT_TRUE(readFile(store) == readFile(course));
    }
  }
}

TEST_F(RunFilesTest, AStoreIsWrittenOnlyWithAsManySectorsAsAReadTakes) {
  // Below one hundred sectors a store would be refused by every later read:
  // it is not written, and an old one stays as it was.
  EXPECT_EQ(run({"-n99", "-u", "-b" + store}, HostMap(99)), kWriteFailed);
  EXPECT_EQ(dir.entries(), std::set<std::string>{});
  const std::string other = dir.path("other.bin");
  writeFile(other, "not a store");
  EXPECT_EQ(run({"-u", "-b" + other}, HostMap(99)), kNotValid);
  EXPECT_EQ(readFile(other), "not a store");

  // One hundred is written and read back as the same map.
  HostMap host(100);
  host.warp(1, 2).warp(100, 99);
  EXPECT_EQ(run({"-n100", "-u", "-b" + store}, host), " ");
  const std::string written = BinaryFileBytes(100).slots(1, {2}).slots(100, {99}).bytes();
  EXPECT_EQ(readFile(store), written);
  EXPECT_EQ(run({"-u", "-b" + store}, HostMap(100)), " ");
  EXPECT_EQ(readFile(store), written);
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

// Temporary files of runs killed while rewriting the store are removed by
// the next rewrite, and nothing else is.
TEST_F(RunFilesTest, ARewriteRemovesTheLeftoversOfKilledRuns) {
  writeFile(store, BinaryFileBytes(100).bytes());
  const std::set<std::string> others = {
      "store.bin",          ".store.bin.x.0.tmp", ".store.bin.5.tmp", ".store.bin.1.2.tmp.keep",
      ".other.bin.1.0.tmp", "store.bin.1.0.tmp",  ".store.bin.1.2",
  };
  for (const std::string& name : others) {
    if (name != "store.bin") writeFile(dir.path(name), "mine");
  }
  for (const char* name : {".store.bin.4242.0.tmp", ".store.bin.1.17.tmp"}) {
    writeFile(dir.path(name), "half a store");
  }
  EXPECT_EQ(run({"-u", "-b" + store}, HostMap(100)), " ");
  EXPECT_EQ(dir.entries(), others);
  EXPECT_EQ(readFile(dir.path(".other.bin.1.0.tmp")), "mine");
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

// A store that is there but cannot be read says nothing about its warps: the
// run ends before anything is loaded, and the store stays as it was.
TEST_F(RunFilesTest, AStoreThatIsThereButCannotBeOpenedIsLeftAlone) {
  const std::string original = BinaryFileBytes(100).slots(1, {2, 3}).bytes();
  const std::string data = dir.path("data.bin");
  writeFile(data, BinaryFileBytes(100).bytes());
  struct Case {
    const char* name;
    std::function<void()> setup;
  };
  const Case cases[] = {
      {"no read permission",
       [&] {
         chmod(store.c_str(), 0222);
         testing::dropPrivileges();
       }},
      {"no descriptor left for it",
       [] {
         // The sector data file takes the last descriptor there is.
         const int lowest = dup(0);
         close(lowest);
         const rlimit limit{rlim_t(lowest + 1), rlim_t(lowest + 1)};
         setrlimit(RLIMIT_NOFILE, &limit);
       }},
  };
  // One call first, in this process: the sanitizers' first look at a type
  // of the run needs descriptors of its own, which the child will not have.
  EXPECT_EQ(run({"-u", "-b" + dir.path("warm-up.bin")}, HostMap(1000)), " ");
  fs::remove(dir.path("warm-up.bin"));
  fs::permissions(dir.root(), fs::perms::all);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(store, original);
    const std::string answer = testing::inChild(c.setup, [&] {
      return run({"-u", "-c" + data, "-b" + store}, HostMap(100));
    });
    EXPECT_EQ(answer, kWriteFailed);
    chmod(store.c_str(), 0644);
    EXPECT_EQ(readFile(store), original);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"data.bin", "store.bin"}));
  }
}

// A host that closed its standard streams gets no file of the run in their
// place: console output written there would end up in the store.
TEST_F(RunFilesTest, ClosedStandardStreamsNeverReceiveAFileOfTheRun) {
  HostMap host(1000);
  host.warp(1, 2);
  const std::string expected = BinaryFileBytes(1000).slots(1, {2}).bytes();
  const std::string plot = dir.path("plot.txt");
  writeFile(plot, "FM 1\nTO 2\n1 > 2\n");
  const std::vector<std::vector<int>> closings = {{1}, {2}, {0, 1, 2}};
  for (const std::vector<int>& closed : closings) {
    SCOPED_TRACE(closed.size());
    writeFile(store, BinaryFileBytes(1000).bytes());
    const std::string answer = testing::inChild(
        [&] {
          for (int fd : closed) close(fd);
        },
        [&] {
          StdioConsole standardOutput(stdout);
          BubbleFinder child(standardOutput);
          return runWith(child, {"-u", "-w" + plot, "-b" + store}, host);
        });
    EXPECT_EQ(answer, " ");
    EXPECT_EQ(readFile(store), expected);
  }
}

// Two processes rewriting one store take turns: every run's warps are in it.
TEST_F(RunFilesTest, ConcurrentRewritesOfOneStoreLoseNoWarps) {
  constexpr uint32_t kProcesses = 4;
  constexpr uint32_t kRunsEach = 25;
  writeFile(store, BinaryFileBytes(200).bytes());
  std::vector<pid_t> children;
  for (uint32_t p = 0; p < kProcesses; ++p) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (uint32_t r = 0; r < kRunsEach; ++r) {
        HostMap host(200);
        host.warp(1 + p * kRunsEach + r, 200);
        if (run({"-u", "-b" + store}, host) != " ") _exit(1);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  BinaryFileBytes expected(200);
  for (uint16_t s = 1; s <= kProcesses * kRunsEach; ++s) expected.slots(s, {200});
  EXPECT_EQ(readFile(store), expected.bytes());
  EXPECT_EQ(dir.entries(), std::set<std::string>{"store.bin"});
}

// A store the user may write, in a folder that takes no new file, is written
// in place: it keeps its links, and the call succeeds.
TEST_F(RunFilesTest, AStoreInAFolderThatRefusesNewFilesIsWrittenInPlace) {
  const std::string folder = dir.path("locked");
  fs::create_directory(folder);
  const std::string locked = folder + "/store.bin";
  const std::string link = dir.path("second-link.bin");
  writeFile(locked, BinaryFileBytes(100).slots(1, {3}).bytes());
  fs::create_hard_link(locked, link);
  fs::permissions(dir.root(), fs::perms::all);
  testing::giveToUnprivileged(locked);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  HostMap host(100);
  host.warp(1, 2);
  const std::string answer = testing::inChild(testing::dropPrivileges, [&] {
    return run({"-u", "-b" + locked}, host);
  });
  EXPECT_EQ(answer, " ");
  chmod(folder.c_str(), 0755);
  const std::string expected = BinaryFileBytes(100).slots(1, {3, 2}).bytes();
  EXPECT_EQ(readFile(locked), expected);
  EXPECT_EQ(readFile(link), expected);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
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
// A FIFO or a device named as a file is refused at once, each switch with
// the message of a file it cannot open: reading one could wait for a writer
// or never end.
TEST_F(RunFilesTest, AFifoOrADeviceIsRefusedWithoutWaiting) {
  const std::string fifo = dir.path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
    struct Case {
      const char* option;
      std::string message;
    };
    const Case cases[] = {
        {"-b", kWriteFailed},
        {"-c", "ERROR: Bad sector data filename: " + name},
        {"-w", "ERROR: Unknown Bubble Finder Error"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.option) + name);
      const std::string answer =
          testing::inChild([] { alarm(5); },
                           [&] {
                             return run({"-u", c.option + name}, HostMap(1000));
                           });
      EXPECT_EQ(answer, c.message);
    }
  }
  EXPECT_EQ(dir.entries(), std::set<std::string>{"fifo"});
}

// A store that is refused is refused before its folder's lock is asked for:
// it neither waits for the runs of other stores there nor holds them up.
TEST_F(RunFilesTest, ARefusedStoreDoesNotWaitForItsFoldersLock) {
  const std::string fifo = dir.path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const StoreLock otherRun(store);
  ASSERT_TRUE(otherRun.held());
  const std::string answer = testing::inChild([] { alarm(5); },
                                              [&] {
                                                return run({"-u", "-b" + fifo}, HostMap(1000));
                                              });
  EXPECT_EQ(answer, kWriteFailed);
}

// Whether the lock of the folder that holds `path` is free just now.
bool folderLockIsFree(const std::string& path) {
  const int folder = open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  if (folder < 0) return false;
  const bool free = flock(folder, LOCK_EX | LOCK_NB) == 0;
  close(folder);
  return free;
}

// A console that notes, at every write, whether the store's folder was
// locked: text written under the lock could keep it for as long as a
// console nobody reads holds the write.
class LockWatchingConsole final : public Console {
 public:
  explicit LockWatchingConsole(std::string store) : store_(std::move(store)) {}
  void write(std::string_view text) override {
    output.append(text);
    if (!folderLockIsFree(store_)) ++writesUnderLock;
  }
  std::unique_ptr<KeyWatch> watchKeys() override { return std::make_unique<NoKeyWatch>(); }

  std::string output;
  int writesUnderLock = 0;

 private:
  std::string store_;
};

TEST_F(RunFilesTest, NothingIsWrittenToTheConsoleWhileTheStoreIsLocked) {
  writeFile(store, BinaryFileBytes(120).bytes());
  const std::string plot = dir.path("plot.txt");
  writeFile(plot, "FM 1\nTO 2\n1 > 2\n");
  LockWatchingConsole watching(store);
  BubbleFinder watched(watching);
  EXPECT_EQ(runWith(watched, {"-u", "-w" + plot, "-b" + store}, HostMap(120)), " ");
  EXPECT_EQ(watching.writesUnderLock, 0);
  // The same text as ever, in the same order: the counter of the store read,
  // the course, the counter of the store written.
  const std::string counters = progressCounter(50) + progressCounter(100);
  EXPECT_EQ(watching.output, counters + std::string(14, '\b') + "    1 ->     2" + counters);
}

// A store written in place, where there is no old version to fall back on,
// goes out in one write, so that a run killed part way seldom leaves it
// part new, part old.
TEST_F(RunFilesTest, AStoreWrittenInPlaceGoesOutInOneWrite) {
  const std::string folder = dir.path("locked");
  fs::create_directory(folder);
  const std::string locked = folder + "/store.bin";
  writeFile(locked, BinaryFileBytes(65535).bytes());
  fs::permissions(dir.root(), fs::perms::all);
  testing::giveToUnprivileged(locked);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  HostMap host(65535);
  host.warp(65535, 1);
  const long writes = testing::writeCallsInto(locked, testing::dropPrivileges, [&] {
    return run({"-u", "-b" + locked}, host) == " ";
  });
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(readFile(locked), BinaryFileBytes(65535).slots(65535, {1}).bytes());
}

// A host whose standard output is a pipe that nobody reads: the progress
// counters of a large store fill it within a few calls, and the calls go on
// losing that text, without keeping the folder's lock from other runs.
TEST_F(RunFilesTest, AFullStandardOutputPipeHoldsUpNoCall) {
  writeFile(store, BinaryFileBytes(65535).bytes());
  HostMap host(65535);
  const std::string answer = testing::inChild(
      [] {
        alarm(20);
        int unread[2];
        if (pipe(unread) != 0 || dup2(unread[1], STDOUT_FILENO) < 0) _exit(4);
      },
      [&] {
        StdioConsole standardOutput(stdout);
        BubbleFinder child(standardOutput);
        std::string answers;
        for (int call = 0; call < 4; ++call) answers += runWith(child, {"-u", "-b" + store}, host);
        return answers + (folderLockIsFree(store) ? "free" : "locked");
      });
  EXPECT_EQ(answer, "    free");
}
#else
// A store with the read-only attribute is refused with the message of any
// store that may not be written, and keeps its contents.
TEST_F(RunFilesTest, AReadOnlyStoreIsRefusedAndKept) {
  const std::string original = BinaryFileBytes(100).slots(1, {3}).bytes();
  writeFile(store, original);
  ASSERT_TRUE(SetFileAttributesA(store.c_str(), FILE_ATTRIBUTE_READONLY));
  HostMap host(100);
  host.warp(1, 2);
  EXPECT_EQ(run({"-u", "-b" + store}, host), kWriteFailed);
  SetFileAttributesA(store.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(readFile(store), original);
  EXPECT_EQ(dir.entries(), std::set<std::string>{"store.bin"});
}
#endif

}  // namespace
}  // namespace bubblefinder
