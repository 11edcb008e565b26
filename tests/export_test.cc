// Tests of the shared library as a host sees it: the one exported symbol and
// whole calls through the C function. Each test runs in a process of its own
// (one per test case under CTest), so every test starts from the defaults.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bubblefinder/bubblefinder.h"
#include "testing/host_map.h"

namespace {

using bubblefinder::testing::HostMap;

// Calls the exported function with the given switches and returns the text.
std::string call(std::vector<std::string> switches, const HostMap& host) {
  std::vector<char*> argv;
  std::string program = "host";
  argv.push_back(program.data());
  for (std::string& s : switches) argv.push_back(s.data());
  std::vector<char> buffer(1 << 20, '\x7f');
  findPELKOBubbles(static_cast<int>(argv.size()), argv.data(), host.data(), buffer.data());
  return std::string(buffer.data());
}

TEST(ExportTest, OnlyTheEntryFunctionIsExported) {
#if defined(_WIN32)
  GTEST_SKIP() << "a DLL's export table is checked by the test windows.dll_tables";
#endif
  const std::string command = std::string("nm -D --defined-only ") + BUBBLEFINDER_LIBRARY_PATH;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::vector<std::string> functions;
  std::array<char, 512> line{};
  while (fgets(line.data(), line.size(), pipe.get()) != nullptr) {
    char type = 0;
    std::array<char, 400> name{};
    if (sscanf(line.data(), "%*s %c %399s", &type, name.data()) == 2 &&
        (type == 'T' || type == 'W' || type == 'i')) {
      functions.emplace_back(name.data());
    }
  }
  EXPECT_EQ(functions, std::vector<std::string>{"findPELKOBubbles"});
}

// The path 11-10-1-2-3-4-5-6-7 of two-way warps. Seed 6 with 7 outside
// takes in 5, 4, 3, 2, 1, 10, 11; seed 10 with 11 outside takes in 1 to 7.
// The smaller bubbles (seed 1 with 10 outside, seed 5 with 6 outside) lie
// inside these two and are filtered out.
HostMap pathMap() {
  HostMap host(1000);
  host.link(1, 10).path({1, 2, 3, 4, 5, 6, 7}).link(10, 11);
  return host;
}

TEST(ExportTest, BubblesComeBackAsText) {
  EXPECT_EQ(call({"-m6"}, pathMap()), " 7:6:6:5:4:3:2:1:10:11;7:10:10:1:2:3:4:5:6:7;");
}

TEST(ExportTest, SettingsPersistFromCallToCall) {
  const HostMap host = pathMap();
  EXPECT_EQ(call({"-m8"}, host), " ");
  EXPECT_EQ(call({"-sanything"}, host), " ");
  EXPECT_EQ(call({"-m7"}, host), " 7:6:6:5:4:3:2:1:10:11;7:10:10:1:2:3:4:5:6:7;");
}

TEST(ExportTest, NoSwitchesShowsHelp) {
  std::vector<char> buffer(64);
  char program[] = "host";
  char* argv[] = {program};
  findPELKOBubbles(1, argv, pathMap().data(), buffer.data());
  EXPECT_STREQ(buffer.data(), "ERROR: Help Shown");
}

TEST(ExportTest, ArgcZeroRunsWithTheSettingsInForce) {
  std::vector<char> buffer(1024);
  findPELKOBubbles(0, nullptr, pathMap().data(), buffer.data());
  EXPECT_STREQ(buffer.data(), " 7:6:6:5:4:3:2:1:10:11;7:10:10:1:2:3:4:5:6:7;");
}

// A map of the highest sector numbers (five digits) with many small pockets
// along short rings, from a fixed seed.
HostMap pocketedMap(uint32_t seed) {
  HostMap host(BUBBLEFINDER_MAX_SECTORS);
  std::mt19937 random(seed);
  std::vector<int> links(BUBBLEFINDER_MAX_SECTORS + 1, 0);
  for (uint32_t s = 60001; s < BUBBLEFINDER_MAX_SECTORS; ++s) {
    const auto step = static_cast<uint32_t>(random() % 12);
    const uint32_t to = std::min<uint32_t>(s + 1 + step, BUBBLEFINDER_MAX_SECTORS);
    if (links[s] < 3 && links[to] < 3 && random() % 4 != 0) {
      host.link(s, to);
      ++links[s];
      ++links[to];
    }
  }
  return host;
}

// The bound a host computes before the call holds for the longest results
// the settings allow: many bubbles, large ones, five-digit sector numbers.
TEST(ExportTest, TheResultFitsTheBufferSizeTheHostComputes) {
  struct Case {
    unsigned maxBubbles, maxSectors, maxEntrances, minSectors;
    char first;  // of the text: ' ' for a result, 'E' for a message
  };
  const Case cases[] = {
      {1024, 50, 1, 5, ' '}, {100000, 1000, 50, 2, ' '}, {20, 4000, 50, 2, ' '},
      {3, 6, 2, 2, ' '},     {1, 3, 1, 2, ' '},          {1, 2, 1, 2, 'E'},
  };
  const HostMap host = pocketedMap(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxBubbles) + " " + std::to_string(c.maxSectors) + " " +
                 std::to_string(c.maxEntrances));
    const unsigned long long bound =
        BUBBLEFINDER_RESULT_BUFFER_SIZE(c.maxBubbles, c.maxSectors, c.maxEntrances);
    // A 32-bit process finds no room for a buffer of hundreds of megabytes
    // beside the map; such a host cannot ask for that many bubbles.
    if (sizeof(void*) < 8 && bound > (1ULL << 28)) continue;
    constexpr size_t kGuard = 4096;
    std::vector<char> buffer(static_cast<size_t>(bound) + kGuard, '\x7f');
    std::vector<std::string> switches = {
        "-n65535", "-r" + std::to_string(c.maxBubbles), "-x" + std::to_string(c.maxSectors),
        "-e" + std::to_string(c.maxEntrances), "-m" + std::to_string(c.minSectors)};
    std::vector<char*> argv = {switches[0].data()};
    for (std::string& s : switches) argv.push_back(s.data());
    findPELKOBubbles(static_cast<int>(argv.size()), argv.data(), host.data(), buffer.data());
    const size_t used = std::strlen(buffer.data()) + 1;
    EXPECT_LE(used, bound);
    EXPECT_EQ(buffer[0], c.first) << std::string(buffer.data(), 80);
    EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(bound), buffer.end(),
                            [](char b) { return b == '\x7f'; }));
    EXPECT_LE(static_cast<size_t>(std::count(buffer.begin(), buffer.begin() + used, ';')),
              c.maxBubbles);
  }
}

// An argument longer than a host may pass is echoed cut short, so that the
// message still fits the message buffer; the bytes after it stay untouched.
TEST(ExportTest, EveryMessageFitsTheMessageBufferWhateverTheArgument) {
  constexpr size_t kGuard = 64;
  for (const size_t length : {size_t{258}, size_t{1000}, size_t{100000}}) {
    const std::string value(length - 2, 'a');
    const std::string start = value.substr(0, 200) + "...";
    struct Case {
      std::vector<std::string> switches;
      std::string message;
    };
    const Case cases[] = {
        {{"-x" + value}, "ERROR: Invalid maximum number of sectors: " + start},
        {{"-c" + value}, "ERROR: Bad sector data filename: " + start},
        {{"-m9", "-m" + value}, "ERROR: Duplicate option: -m" + value.substr(0, 198) + "..."},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(length) + " " + c.message.substr(0, 30));
      std::vector<std::string> switches = c.switches;
      std::vector<char*> argv;
      std::string program = "host";
      argv.push_back(program.data());
      for (std::string& s : switches) argv.push_back(s.data());
      std::vector<char> buffer(BUBBLEFINDER_MESSAGE_BUFFER_SIZE + kGuard, '\x5a');
      findPELKOBubbles(static_cast<int>(argv.size()), argv.data(), pathMap().data(), buffer.data());
      const std::string message(buffer.data());
      EXPECT_LT(message.size(), size_t{BUBBLEFINDER_MESSAGE_BUFFER_SIZE});
      EXPECT_EQ(message, c.message);
      EXPECT_TRUE(
          std::all_of(buffer.end() - kGuard, buffer.end(), [](char b) { return b == 0x5a; }));
    }
  }
  // Within the limit, the argument is echoed whole.
  const std::string longest(255, 'a');
  EXPECT_EQ(call({"-x" + longest}, pathMap()),
            "ERROR: Invalid maximum number of sectors: " + longest);
}

}  // namespace
