// Runs one complete call, with every kind of file and a search that finds
// bubbles, once for each allocation it makes, with that allocation failing.
// Every such call must end with "Out of Memory", release everything, close
// every file, leave the "-b" file either as it was or complete, and leave the
// finder ready for a normal call with the right result.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "counting_allocator.h"
#include "entry/bubble_finder.h"
#include "reliability_support.h"
#include "testing/host_map.h"

namespace bubblefinder::reliability {
namespace {

using testing::HostMap;

// A variant of the call: a switch added to the common ones, and whether the
// "-b" file exists before the call.
struct CallVariant {
  const char* name;
  std::vector<std::string> switches;
  bool storeExists;
};

// The path 11-10-1-2-3-4-5-6-7 of two-way warps on 100 sectors, spread over
// every source: 1-2 and 2-3 in the "-b" file (or, when there is none, in the
// host's records), 3-4 and 4-5 in the "-c" file, 5-6-7 both ways in the plot
// data, 1-10 and 10-11 in the host's records.
class AllocationFailureTest : public ::testing::TestWithParam<CallVariant> {
 protected:
  AllocationFailureTest()
      : store_(dir_.path("store.bin")),
        storeBefore_(BinaryFile(100).warp(1, 2).warp(2, 1).warp(2, 3).warp(3, 2).bytes()),
        entries_({"-m6", "-e2", "-b" + store_, "-c" + dir_.path("sectors.bin"),
                  "-w" + dir_.path("plot.txt")}),
        host_(100) {
    writeFile(dir_.path("sectors.bin"),
              BinaryFile(100).warp(3, 4).warp(4, 3).warp(4, 5).warp(5, 4).bytes());
    writeFile(dir_.path("plot.txt"), "FM 5\nTO 7\n5 > 6 > 7\nFM 7\nTO 5\n7 > 6 > 5\n");
    host_.link(1, 10).link(10, 11);
    if (!GetParam().storeExists) host_.link(1, 2).link(2, 3);
    entries_.insert(entries_.end(), GetParam().switches.begin(), GetParam().switches.end());
  }

  // One call with the n-th allocation of the call failing (none when n is 0),
  // the "-b" file restored first.
  std::string call(size_t n) {
    if (GetParam().storeExists) {
      writeFile(store_, storeBefore_);
    } else {
      std::filesystem::remove(store_);
    }
    const std::vector<const char*> argv = argvOf(entries_);
    ScopedAllocationFailure failure(n);
    return finder_.run(static_cast<int>(argv.size()), argv.data(), host_.data());
  }

  // The call with its n-th allocation failing (none for 0), then a normal
  // one; `failed` tells whether the call made an n-th allocation at all.
  void failAt(size_t n, bool& failed) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    const std::string text = call(n);
    failed = allocationFailed();
    if (failed) {
      ASSERT_EQ(text, "Out of Memory");
    } else {
      ASSERT_EQ(text, expected_) << "the call made fewer allocations than " << n;
    }
    const std::optional<std::string> store = readFile(store_);
    if (GetParam().storeExists) {
      ASSERT_TRUE(store == storeBefore_ || store == storeComplete_);
    } else {
      ASSERT_TRUE(!store || store == storeComplete_);
    }
    ASSERT_EQ(otherFiles(), files_);
    ASSERT_EQ(openDescriptors(), descriptors_);

    ASSERT_EQ(call(0), expected_);
    ASSERT_EQ(readFile(store_), storeComplete_);
  }

  // The directory's names but the "-b" file's: no temporary file may stay.
  std::vector<std::string> otherFiles() const {
    std::vector<std::string> names = dir_.listing();
    std::erase(names, "store.bin");
    return names;
  }

  ScratchDir dir_;
  const std::string store_;
  const std::string storeBefore_;
  std::vector<std::string> entries_;
  HostMap host_;
  SilentConsole console_;
  BubbleFinder finder_{console_};
  // What the call gives, and leaves, when nothing fails.
  std::string expected_;
  std::string storeComplete_;
  std::set<int> descriptors_;
  std::vector<std::string> files_;
};

TEST_P(AllocationFailureTest, EveryFailedAllocationEndsInOutOfMemoryAndChangesNothing) {
  expected_ = call(0);
  // Seed 6 with 7 outside grows over 5..1, 10, 11; seed 10 with 11 outside
  // over 1..7; with two entrances their snapshots are covered by them.
  // Preallocation changes how the arrays are had, not what is found.
  ASSERT_EQ(expected_, " 7:6:6:5:4:3:2:1:10:11;7:10:10:1:2:3:4:5:6:7;");
  storeComplete_ = readFile(store_).value();
  ASSERT_NE(storeComplete_, storeBefore_);
  descriptors_ = openDescriptors();
  files_ = otherFiles();
  // A first round with nothing failing makes whatever the test framework
  // allocates once and keeps.
  bool failed = true;
  failAt(0, failed);
  ASSERT_FALSE(failed);
  const size_t live = liveBlocks();

  size_t n = 1;
  for (;; ++n) {
    failAt(n, failed);
    if (HasFatalFailure()) return;
    // Everything of the test's own is released by now: only the finder's
    // blocks are left, as many as after the first call.
    ASSERT_EQ(liveBlocks(), live) << "allocation " << n;
    if (!failed) break;
  }
  RecordProperty("allocations", static_cast<int>(n - 1));
  EXPECT_GT(n, 50u) << "a complete call should make many allocations";
  EXPECT_TRUE(noLeakFound());
}

const CallVariant kVariants[] = {
    {"GrowingArrays", {}, true},
    {"PreallocatedArrays", {"-g"}, true},
    {"NewBinaryFile", {}, false},
};

INSTANTIATE_TEST_SUITE_P(Calls, AllocationFailureTest, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<CallVariant>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
}  // namespace bubblefinder::reliability
