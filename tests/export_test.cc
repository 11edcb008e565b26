// Tests of the shared library as a host sees it: the one exported symbol and
// whole calls through the C function. Each test runs in a process of its own
// (one per test case under CTest), so every test starts from the defaults.
#include <array>
#include <cstdio>
#include <memory>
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

}  // namespace
