// Inputs far beyond what a host should pass: each must end in a result text
// or in its one message, in reasonable time, with the finder ready for the
// next call. Each test prints what its inputs gave and how long they took.
#if !defined(_WIN32)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bubblefinder/bubblefinder.h"
#include "entry/bubble_finder.h"
#include "reliability_support.h"
#include "testing/host_map.h"

namespace bubblefinder::reliability {
namespace {

using testing::HostMap;

// The path 11-10-1-2-3-4-5-6-7 of two-way warps on 1000 sectors, and what
// it gives with -m6: seed 6 with 7 outside grows over 5..1, 10, 11; seed 10
// with 11 outside over 1..7; the smaller bubbles lie inside these two.
HostMap pathMap() {
  HostMap host(1000);
  host.link(1, 10).path({1, 2, 3, 4, 5, 6, 7}).link(10, 11);
  return host;
}
constexpr const char* kPathBubbles = " 7:6:6:5:4:3:2:1:10:11;7:10:10:1:2:3:4:5:6:7;";

#if !defined(_WIN32)
// Runs one call in a fresh finder in a child process, so that a call that
// never returns can be stopped. The text, or nothing when the call has not
// returned within `limit`.
std::optional<std::string> callInChild(const std::vector<std::string>& entries,
                                       const void* hostSectors, std::chrono::milliseconds limit) {
  int channel[2];
  if (pipe(channel) != 0) return "(no pipe)";
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    SilentConsole console;
    BubbleFinder finder(console);
    const std::string text = runCall(finder, entries, hostSectors);
    const ssize_t written = write(channel[1], text.data(), text.size());
    _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  close(channel[1]);
  std::string text;
  bool finished = false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{channel[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t got = read(channel[0], buffer, sizeof buffer);
    if (got <= 0) {
      finished = true;
      break;
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  close(channel[0]);
  if (!finished) kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  if (!finished) return std::nullopt;
  return text;
}
#endif

class HostileInputTest : public ::testing::Test {
 protected:
  // Runs the call, prints its outcome and time under `label`.
  std::string timedCall(const std::string& label, const std::vector<std::string>& entries,
                        const void* hostSectors) {
    const auto start = std::chrono::steady_clock::now();
    std::string text = runCall(finder_, entries, hostSectors);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    const std::string shown = text.size() <= 60 ? text
                                                : text.substr(0, 60) + "... (" +
                                                      std::to_string(text.size()) + " characters)";
    std::cout << "[hostile] " << label << " -> \"" << shown << "\" in " << ms << " ms\n";
    return text;
  }

  // The next ordinary call gives what it gives in a fresh finder with the
  // same mode flags (the only settings that the call cannot set back).
  void expectNextCallWorks() {
    const std::vector<std::string> entries = {"-m6", "-x50", "-n1000", "-e1", "-z2", "-r1024"};
    const HostMap host = pathMap();
    BubbleFinder fresh(console_);
    fresh.settings() = finder_.settings();
    const std::string expected = runCall(fresh, entries, host.data());
    if (fresh.settings().singleNeighbourMode == 0) {
      EXPECT_EQ(expected, kPathBubbles);
    }
    EXPECT_EQ(runCall(finder_, entries, host.data()), expected);
  }

  ScratchDir dir_;
  SilentConsole console_;
  BubbleFinder finder_{console_};
};

TEST_F(HostileInputTest, ArgvEntryOf100000Characters) {
  const std::string filler(99998, 'a');
  const std::string zeros = std::string(99997, '0') + "6";
  const HostMap host = pathMap();
  struct Case {
    const char* label;
    std::vector<std::string> entries;
    std::string expected;
  };
  const Case cases[] = {
      {"-s with a value of 99,998 characters", {"-m6", "-s" + filler}, kPathBubbles},
      {"-m with 99,997 zeros before a 6", {"-m" + zeros}, kPathBubbles},
      {"an unknown switch of 100,000 characters", {"-q" + filler}, "ERROR: Invalid parameter: -q"},
      {"-c naming 99,998 characters",
       {"-c" + filler},
       "ERROR: Bad sector data filename: " + filler.substr(0, 200) + "..."},
      {"-w naming 99,998 characters", {"-w" + filler}, "ERROR: Unknown Bubble Finder Error"},
      {"-b naming 99,998 characters",
       {"-b" + filler},
       "ERROR: Error writing to binary sector file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(timedCall(c.label, c.entries, host.data()), c.expected);
    expectNextCallWorks();
  }
}

TEST_F(HostileInputTest, ArgcOf65535Entries) {
  // Only sixteen switches exist, so a line this long repeats one: the run
  // stops at the first repetition and reads nothing after it.
  std::vector<std::string> entries = {"-m6"};
  entries.resize(65534, "-sX");
  EXPECT_EQ(timedCall("argc 65,535: -m6 then -sX 65,533 times", entries, pathMap().data()),
            "ERROR: Duplicate option: -sX");
  EXPECT_EQ(finder_.settings().minSectors, 6);
  expectNextCallWorks();
}

TEST_F(HostileInputTest, PlotDataFileOf100MegabytesInOneLine) {
  // No chunk of the line starts with FM, so every one of its 254-character
  // pieces is read and skipped. Sanitizers slow the reading of each
  // character down; there a tenth of the size makes the same point.
  const size_t kMegabytes = underAddressSanitizer() ? 10 : 100;
  const std::string path = dir_.path("plot.txt");
  {
    const std::string pattern = "12 > 13 > ";  // 10 characters
    std::string block;
    for (size_t i = 0; i < (1 << 20) / pattern.size(); ++i) block += pattern;
    block.resize(1 << 20, ' ');
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    for (size_t i = 0; i < kMegabytes; ++i) std::fwrite(block.data(), 1, block.size(), out);
    ASSERT_EQ(std::fclose(out), 0);
  }
  ASSERT_EQ(std::filesystem::file_size(path), kMegabytes << 20);
  EXPECT_EQ(timedCall("-w of " + std::to_string(kMegabytes) + " MB in one line",
                      {"-m6", "-w" + path}, pathMap().data()),
            kPathBubbles);
  expectNextCallWorks();
}

TEST_F(HostileInputTest, BinaryFileClaiming65535SectorsWithTenRecords) {
  const std::string file = BinaryFile(65535).records(10).bytes();
  writeFile(dir_.path("claims.bin"), file);
  EXPECT_EQ(timedCall("-c of a header of 65,535 sectors and 10 records",
                      {"-c" + dir_.path("claims.bin")}, nullptr),
            "ERROR: Error reading sector file");
  // The header's count stays in force for later calls, as any header's does.
  EXPECT_EQ(finder_.settings().totalSectors, 65535);
  expectNextCallWorks();

  EXPECT_EQ(timedCall("-b of a header of 65,535 sectors and 10 records",
                      {"-b" + dir_.path("claims.bin")}, nullptr),
            "ERROR: Error reading sector file");
  EXPECT_EQ(readFile(dir_.path("claims.bin")), file);
  expectNextCallWorks();
}

TEST_F(HostileInputTest, SectorWith65535IncomingWarps) {
  // Every sector warps into sector 1; sector 1 warps into itself, 2 and 3.
  // No sector but 1 has two warps, so only seed 1 gives candidates, and the
  // seed is never expanded: its 65,535 incoming warps are never walked.
  // Mask 1 puts the self-warp outside and 2 and 3 inside; each of them has
  // only its warps to and from the seed, so the candidate completes as
  // 1, 2, 3 with the seed as its entrance, and is kept only when a bubble of
  // three sectors exceeds the minimum. Every other candidate takes in
  // sector 1 as an inside neighbour and meets an outside one there.
  HostMap host(65535);
  host.warp(1, 1).warp(1, 2).warp(1, 3);
  for (uint32_t s = 2; s <= 65535; ++s) host.warp(s, 1);
  struct Case {
    std::vector<std::string> switches;
    const char* expected;
  };
  // -t last: single-neighbour mode stays on for every later call.
  const Case cases[] = {{{"-n65535"}, " "},
                        {{"-n65535", "-e50", "-x1000", "-m2"}, " 2:1:1:2:3;"},
                        {{"-n65535", "-t", "-m2", "-e1"}, " "}};
  for (const Case& c : cases) {
    std::string label = "65,535 warps into sector 1 with";
    for (const std::string& s : c.switches) label += " " + s;
    SCOPED_TRACE(label);
    EXPECT_EQ(timedCall(label, c.switches, host.data()), c.expected);
    EXPECT_EQ(finder_.map().sector(1).inCount(), 65535u);
  }
  expectNextCallWorks();
}

TEST_F(HostileInputTest, FileSwitchNamingADirectory) {
  const std::string directory = dir_.path("sub");
  std::filesystem::create_directory(directory);
  const HostMap host = pathMap();
  EXPECT_EQ(timedCall("-c naming a directory", {"-c" + directory}, host.data()),
            "ERROR: Bad sector data filename: " + directory);
  EXPECT_EQ(timedCall("-w naming a directory", {"-w" + directory}, host.data()),
            "ERROR: Unknown Bubble Finder Error");
  EXPECT_EQ(timedCall("-b naming a directory", {"-b" + directory}, host.data()),
            "ERROR: Error writing to binary sector file");
  EXPECT_TRUE(std::filesystem::is_directory(directory));
  EXPECT_EQ(dir_.listing(), std::vector<std::string>{"sub"});
  EXPECT_TRUE(std::filesystem::is_empty(directory));
  expectNextCallWorks();
}

// A device is opened as given, like any file: one that never ends is
// judged by its first bytes. (A FIFO is opened as given too, and so waits for
// its writer, as any reader of a FIFO does.)
TEST_F(HostileInputTest, EndlessDeviceAsSectorDataFileIsRefused) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no endless device to read";
#else
  EXPECT_EQ(callInChild({"-c/dev/zero"}, pathMap().data(), std::chrono::milliseconds(2000)),
            "ERROR: Bad sector data filename: /dev/zero");
#endif
}

// The file is written beside itself under another name first; that name
// must fit a directory entry too.
TEST_F(HostileInputTest, BinaryFileWithTheLongestNameIsWritten) {
  const std::string store = dir_.path(std::string(255, 'b'));
  EXPECT_EQ(
      timedCall("-b naming a file of 255 characters", {"-m6", "-b" + store}, pathMap().data()),
      kPathBubbles);
  EXPECT_EQ(readFile(store).value_or("").size(), 16u + 16u * 1000u);
}

TEST_F(HostileInputTest, HugeMaximumNumberOfBubbles) {
  const HostMap host = pathMap();
  // The lists grow with what is found; nothing is reserved for the maximum.
  EXPECT_EQ(timedCall("-r4000000000", {"-m6", "-r4000000000"}, host.data()), kPathBubbles);
  EXPECT_EQ(finder_.settings().maxBubbles, 4000000000u);
  EXPECT_EQ(timedCall("-r4000000000 -g", {"-m6", "-r4000000000", "-g"}, host.data()), kPathBubbles);
  // 2^32 keeps its low 32 bits: 0, which is refused.
  EXPECT_EQ(timedCall("-r4294967296", {"-r4294967296"}, host.data()),
            "ERROR: Invalid maximum number of bubbles: 4294967296");
  expectNextCallWorks();
}

TEST_F(HostileInputTest, HostArrayOfWarpCounts0x7F) {
  // Every byte 0x7F: a warpCount of 127 takes the six targets, each
  // 0x7F7F7F7F, which names sector 0x7F7F = 32639.
  constexpr uint32_t kNamed = 0x7F7F;
  std::vector<unsigned char> host(size_t{kNamed} * BUBBLEFINDER_HOST_RECORD_SIZE, 0x7F);
  EXPECT_EQ(timedCall("all bytes 0x7F, 1000 sectors", {"-n1000"}, host.data()), " ");
  EXPECT_EQ(finder_.map().sector(1).outCount(), 0);
  // With the named sector on the map, every sector warps into it once.
  EXPECT_EQ(timedCall("all bytes 0x7F, 32639 sectors", {"-n32639"}, host.data()), " ");
  EXPECT_EQ(finder_.map().sector(1).outCount(), 1);
  EXPECT_EQ(finder_.map().sector(kNamed).inCount(), kNamed);
  expectNextCallWorks();
}

}  // namespace
}  // namespace bubblefinder::reliability
