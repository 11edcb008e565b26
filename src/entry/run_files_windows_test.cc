// The files of a run on Windows, through BubbleFinder::run: names that are no
// file on disk (devices, the console, named pipes).
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "entry/bubble_finder.h"
#include "testing/fake_console.h"
#include "testing/host_map.h"
#include "testing/sector_files.h"

namespace bubblefinder {
namespace {

using testing::BinaryFileBytes;
using testing::HostMap;

constexpr char kWriteFailed[] = "ERROR: Error writing to binary sector file";

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

std::string runWith(BubbleFinder& finder, const std::vector<std::string>& switches,
                    const HostMap& host) {
  std::vector<const char*> argv{"bubblefinder"};
  for (const std::string& s : switches) argv.push_back(s.c_str());
  return finder.run(static_cast<int>(argv.size()), argv.data(), host.data());
}

// A named pipe of one instance that hands `bytes` to the first client and
// then lets it go: a reader that took it for a file would read the bytes and
// come to an end. The server thread ends when the object goes, whether or not
// a client came.
class PipeServer {
 public:
  PipeServer(const std::string& name, std::string bytes)
      : name_(name),
        pipe_(CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                               1 << 16, 1 << 16, 0, nullptr)) {
    if (pipe_.get() == INVALID_HANDLE_VALUE) throw std::runtime_error("no pipe " + name);
    server_ = std::thread([this, bytes = std::move(bytes)] {
      if (ConnectNamedPipe(pipe_.get(), nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
        DWORD written = 0;
        WriteFile(pipe_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        // Waits until the client has read everything or gone.
        FlushFileBuffers(pipe_.get());
      }
      DisconnectNamedPipe(pipe_.get());
    });
  }
  ~PipeServer() {
    // A client of our own ends the wait of a server that no one came to.
    const Handle client(
        CreateFileA(name_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    server_.join();
  }
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

 private:
  std::string name_;
  Handle pipe_;
  std::thread server_;
};

std::string pipeName(const char* use) {
  return "\\\\.\\pipe\\bubblefinder-test-" + std::to_string(GetCurrentProcessId()) + "-" + use;
}

// What no file on disk is, named by each file switch: refused at once with
// the message of a file that cannot be opened, without a read that would
// never end or a wait for a pipe.
TEST(RunSpecialFilesTest, ANameThatIsNoFileOnDiskIsRefused) {
  const std::string plot = "FM 1\nTO 2\n1 > 2\n";
  const std::string store = BinaryFileBytes(100).bytes();
  struct Case {
    const char* option;
    std::string name;
    std::string pipeBytes;  // served on the name when not empty
    std::string message;
  };
  const std::string dataPipe = pipeName("data");
  const std::string plotPipe = pipeName("plot");
  const std::string storePipe = pipeName("store");
  const Case cases[] = {
      {"-c", "NUL", "", "ERROR: Bad sector data filename: NUL"},
      {"-w", "NUL", "", "ERROR: Unknown Bubble Finder Error"},
      {"-b", "NUL", "", kWriteFailed},
      {"-w", "CONIN$", "", "ERROR: Unknown Bubble Finder Error"},
      {"-c", dataPipe, store, "ERROR: Bad sector data filename: " + dataPipe},
      {"-w", plotPipe, plot, "ERROR: Unknown Bubble Finder Error"},
      {"-b", storePipe, store, kWriteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + c.name);
    std::unique_ptr<PipeServer> server;
    if (!c.pipeBytes.empty()) server = std::make_unique<PipeServer>(c.name, c.pipeBytes);
    testing::FakeConsole console;
    BubbleFinder finder(console);
    EXPECT_EQ(runWith(finder, {"-u", c.option + c.name}, HostMap(1000)), c.message);
    EXPECT_EQ(finder.settings().totalSectors, 1000);
  }
}

// A pipe whose one instance is taken is refused at once: opening a name
// never waits for a pipe to come free.
TEST(RunSpecialFilesTest, ABusyPipeIsRefusedWithoutWaiting) {
  const std::string name = pipeName("busy");
  const Handle pipe(CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 1 << 16,
                                     1 << 16, 0, nullptr));
  ASSERT_NE(pipe.get(), INVALID_HANDLE_VALUE);
  const Handle taker(
      CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_NE(taker.get(), INVALID_HANDLE_VALUE);
  testing::FakeConsole console;
  BubbleFinder finder(console);
  EXPECT_EQ(runWith(finder, {"-u", "-w" + name}, HostMap(1000)),
            "ERROR: Unknown Bubble Finder Error");
  EXPECT_EQ(runWith(finder, {"-u", "-b" + name}, HostMap(1000)), kWriteFailed);
}

}  // namespace
}  // namespace bubblefinder
