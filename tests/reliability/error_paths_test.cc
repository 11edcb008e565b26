// Every way a call can end in a message, each with as many files open as the
// run has at that point: the call must give its message, release every
// block it made, close every file and leave every file as it was.
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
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

// One way to fail. In `entries`, "@name" stands for the scratch file `name`.
struct ErrorPath {
  const char* name;
  std::vector<std::string> entries;
  std::string message;  // "@name" likewise
  // Largest file the call may write, in bytes; 0 for no limit.
  rlim_t fileSizeLimit = 0;
  // Smallest allocation that fails, in bytes; 0 for none.
  size_t failAllocationsOf = 0;
};

// The files every case can name, all in one scratch directory:
//   good.bin     100 sectors, the two-way path 20-21-22
//   big.bin      1000 sectors, no warps
//   other.bin    200 sectors (a count that differs from good.bin)
//   badmagic.bin a first magic number of 0
//   short.bin    a header of 100 sectors and 10 records
//   claims.bin   a header of 65,535 sectors and 10 records
//   above.bin    sector 5 warps to 101, beyond its 100 sectors
//   six.bin      sector 1 warps to 2..7
//   seventh.bin  sector 1 warps to 8
//   course.txt   one course 20 > 21; seventh.txt one course 1 > 8
//   exceeds.txt  a course to 101; zero.txt an origin 0; malformed.txt "FM"
//   sub/         a directory
// The host's records add the warp 1 to 9 on every map.
class ErrorPathTest : public ::testing::TestWithParam<ErrorPath> {
 protected:
  void SetUp() override {
    writeFile(dir_.path("good.bin"),
              BinaryFile(100).warp(20, 21).warp(21, 20).warp(21, 22).warp(22, 21).bytes());
    writeFile(dir_.path("big.bin"), BinaryFile(1000).bytes());
    writeFile(dir_.path("other.bin"), BinaryFile(200).bytes());
    writeFile(dir_.path("claims.bin"), BinaryFile(65535).records(10).bytes());
    writeFile(dir_.path("badmagic.bin"), BinaryFile(100).magic(0).bytes());
    writeFile(dir_.path("short.bin"), BinaryFile(100).records(10).bytes());
    writeFile(dir_.path("above.bin"), BinaryFile(100).warp(5, 101).bytes());
    BinaryFile six(100);
    for (uint16_t to = 2; to <= 7; ++to) six.warp(1, to);
    writeFile(dir_.path("six.bin"), six.bytes());
    writeFile(dir_.path("seventh.bin"), BinaryFile(100).warp(1, 8).bytes());
    writeFile(dir_.path("course.txt"), "FM 20\nTO 21\n20 > 21\n");
    writeFile(dir_.path("seventh.txt"), "FM 1\nTO 8\n1 > 8\n");
    writeFile(dir_.path("exceeds.txt"), "FM 1\nTO 101\n1 > 101\n");
    writeFile(dir_.path("zero.txt"), "FM 0\nTO 5\n");
    writeFile(dir_.path("malformed.txt"), "FM\nTO 5\n");
    std::filesystem::create_directory(dir_.path("sub"));
    host_.warp(1, 9);
  }

  std::string resolve(const std::string& text) const {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '@') {
        out += text[i];
        continue;
      }
      size_t end = text.find_first_of(" ", i);
      if (end == std::string::npos) end = text.size();
      out += dir_.path(text.substr(i + 1, end - i - 1));
      i = end - 1;
    }
    return out;
  }

  // Every file of the directory with its contents ("<dir>" for a directory).
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : dir_.listing()) {
      files[name] = std::filesystem::is_directory(dir_.path(name))
                        ? "<dir>"
                        : readFile(dir_.path(name)).value_or("<unreadable>");
    }
    return files;
  }

  ScratchDir dir_;
  HostMap host_{65535};
};

// Limits the size of the files the process writes for the length of a scope;
// a write beyond it fails instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (bytes == 0) return;
    active_ = true;
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    if (!active_) return;
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  bool active_ = false;
  rlimit saved_{};
  sighandler_t previous_ = SIG_DFL;
};

TEST_P(ErrorPathTest, EndsWithItsMessageAndLeavesNothingBehind) {
  const ErrorPath& path = GetParam();
  std::vector<std::string> entries;
  for (const std::string& entry : path.entries) entries.push_back(resolve(entry));
  const std::string expected = resolve(path.message);
  const std::map<std::string, std::string> files = snapshot();
  const std::set<int> descriptors = openDescriptors();
  std::string text(4096, '\0');
  const size_t live = liveBlocks();
  {
    SilentConsole console;
    BubbleFinder finder(console);
    const FileSizeLimit limit(path.fileSizeLimit);
    const ScopedLargeAllocationFailure failure(path.failAllocationsOf);
    // Copied within the room made above, so that the text adds no block.
    text.assign(runCall(finder, entries, host_.data()));
  }
  EXPECT_EQ(liveBlocks(), live);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(openDescriptors(), descriptors);
  EXPECT_EQ(snapshot(), files);
  EXPECT_TRUE(noLeakFound());
}

const ErrorPath kErrorPaths[] = {
    {"HelpForArgcOne", {}, "ERROR: Help Shown"},
    {"HelpSwitch", {"-b@good.bin", "-h"}, "ERROR: Help Shown"},
    {"BadSwitch", {"-c@good.bin", "-q5"}, "ERROR: Invalid parameter: -q"},
    {"SectorDataFileMissing",
     {"-c@missing.bin", "-b@good.bin"},
     "ERROR: Bad sector data filename: @missing.bin"},
    {"BinaryFileBadHeader",
     {"-b@badmagic.bin", "-c@good.bin"},
     "ERROR: Specified binary file is not valid"},
    {"SectorDataFileBadHeader",
     {"-b@good.bin", "-c@badmagic.bin"},
     "ERROR: Specified binary file is not valid"},
    {"HeaderCountsDiffer",
     {"-b@good.bin", "-c@other.bin"},
     "ERROR: Specified binary file is not valid"},
    {"BubbleCheck",
     {"-b@good.bin", "-c@good.bin", "-m60"},
     "ERROR: Invalid maximum number of entrances: 1"},
    {"PlotDataFileMissing",
     {"-b@good.bin", "-c@good.bin", "-w@missing.txt"},
     "ERROR: Unknown Bubble Finder Error"},
    {"BinaryFileShort",
     {"-b@short.bin", "-c@good.bin", "-w@course.txt"},
     "ERROR: Error reading sector file"},
    {"SectorDataFileShort",
     {"-b@good.bin", "-c@short.bin", "-w@course.txt"},
     "ERROR: Error reading sector file"},
    // Reading /proc/self/mem from offset 0 fails: nothing is mapped there.
    {"PlotDataReadFails", {"-b@good.bin", "-w/proc/self/mem"}, "ERROR: Error reading sector file"},
    {"BinaryFileSectorAboveMap",
     {"-b@above.bin", "-c@good.bin", "-w@course.txt"},
     "ERROR: Exceeds number of sectors (100)"},
    {"SectorDataFileSectorAboveMap",
     {"-c@above.bin", "-w@course.txt"},
     "ERROR: Exceeds number of sectors (100)"},
    {"PlotDataSectorAboveMap",
     {"-b@good.bin", "-w@exceeds.txt"},
     "ERROR: Exceeds number of sectors (100)"},
    {"PlotDataZeroSector", {"-w@zero.txt", "-b@good.bin"}, "ERROR: Not a valid integer"},
    {"PlotDataMalformed", {"-w@malformed.txt", "-b@good.bin"}, "ERROR: Malformed plot data"},
    {"SectorDataFileSeventhWarp",
     {"-b@six.bin", "-c@seventh.bin", "-w@course.txt"},
     "ERROR: More than 6 warps for a given sector were found"},
    {"PlotDataSeventhWarp",
     {"-b@six.bin", "-w@seventh.txt"},
     "ERROR: More than 6 warps for a given sector were found"},
    {"HostRecordsSeventhWarp",
     {"-b@six.bin", "-c@six.bin"},
     "ERROR: More than 6 warps for a given sector were found"},
    {"BinaryFileInMissingDirectory",
     {"-b@nowhere/store.bin"},
     "ERROR: Error writing to binary sector file"},
    {"BinaryFileIsDirectory", {"-b@sub"}, "ERROR: Error writing to binary sector file"},
    // 16 + 16 x 1000 bytes fit the stream's buffer: the write fails as the
    // file is completed.
    {"BinaryFileWriteFailsOnCompletion",
     {"-b@big.bin", "-u"},
     "ERROR: Error writing to binary sector file",
     4096},
    // A map of 65,535 sectors overflows the buffer: a record's write fails.
    {"BinaryFileWriteFailsOnARecord",
     {"-b@new.bin", "-n65535", "-u"},
     "ERROR: Error writing to binary sector file",
     4096},
    // The table of 65,535 sectors cannot be had; smaller blocks still can.
    {"HeaderResizeOutOfMemory", {"-b@claims.bin", "-c@claims.bin"}, "Out of Memory", 0, 1 << 20},
    {"LoadingStepResizeOutOfMemory", {"-n65535", "-w@course.txt"}, "Out of Memory", 0, 1 << 20},
};

INSTANTIATE_TEST_SUITE_P(EveryFailure, ErrorPathTest, ::testing::ValuesIn(kErrorPaths),
                         [](const ::testing::TestParamInfo<ErrorPath>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
}  // namespace bubblefinder::reliability
