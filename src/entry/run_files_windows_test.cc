// The files of a run on Windows, through BubbleFinder::run: names that are no
// file on disk (devices, the console, named pipes), and one store rewritten
// by processes that name its folder in two ways.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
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
using testing::readFile;
using testing::writeFile;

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

// The environment variable that makes the test program a rewriter started by
// rewriteFromProcesses(): "first|count|go event|ready semaphore|store".
constexpr char kRewriterJob[] = "BUBBLEFINDER_TEST_REWRITER";
constexpr uint16_t kStoreSectors = 200;

// A rewriter: once all rewriters are ready, `count` calls on the store, the
// first adding a warp from sector `first` to the last sector, each next one
// from the sector after. Its exit code is the number of calls that failed.
TEST(StoreRewriterProcess, RewritesTheStoreItIsGiven) {
  const char* job = std::getenv(kRewriterJob);
  if (job == nullptr) GTEST_SKIP() << "a rewriter runs only in a process of its own";
  unsigned first = 0;
  unsigned count = 0;
  char go[128] = {};
  char ready[128] = {};
  char store[MAX_PATH] = {};
  ASSERT_EQ(std::sscanf(job, "%u|%u|%127[^|]|%127[^|]|%259[^\n]", &first, &count, go, ready, store),
            5);
  const Handle start(OpenEventA(SYNCHRONIZE, FALSE, go));
  const Handle readiness(OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, ready));
  ASSERT_TRUE(start && readiness);
  ReleaseSemaphore(readiness.get(), 1, nullptr);
  WaitForSingleObject(start.get(), INFINITE);
  testing::FakeConsole console;
  BubbleFinder finder(console);
  unsigned failed = 0;
  for (unsigned r = 0; r < count; ++r) {
    HostMap host(kStoreSectors);
    host.warp(first + r, kStoreSectors);
    if (runWith(finder, {"-u", std::string("-b") + store}, host) != " ") ++failed;
  }
  std::fflush(nullptr);
  ExitProcess(failed);
}

// Calls that failed and warps that the store lost when processes rewrote it
// together.
struct RewriteOutcome {
  unsigned failedCalls = 0;
  unsigned lostWarps = 0;
};

// Starts one rewriter process for each name of the store, all rewriting at
// once, and counts what went wrong once they are done.
RewriteOutcome rewriteFromProcesses(const std::vector<std::string>& names, unsigned callsEach) {
  const std::string tag = std::to_string(GetCurrentProcessId());
  const std::string go = "Local\\BubbleFinderTestGo-" + tag;
  const std::string ready = "Local\\BubbleFinderTestReady-" + tag;
  const Handle start(CreateEventA(nullptr, TRUE, FALSE, go.c_str()));
  const Handle readiness(CreateSemaphoreA(nullptr, 0, LONG_MAX, ready.c_str()));
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string commandLine =
      std::string("\"") + program + "\" --gtest_brief=1 --gtest_filter=StoreRewriterProcess.*";
  std::vector<Handle> rewriters;
  for (size_t p = 0; p < names.size(); ++p) {
    const std::string job = std::to_string(1 + p * callsEach) + "|" + std::to_string(callsEach) +
                            "|" + go + "|" + ready + "|" + names[p];
    SetEnvironmentVariableA(kRewriterJob, job.c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string line = commandLine;
    if (!CreateProcessA(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      throw std::runtime_error("no rewriter process");
    }
    CloseHandle(process.hThread);
    rewriters.emplace_back(process.hProcess);
  }
  SetEnvironmentVariableA(kRewriterJob, nullptr);
  // A rewriter that died before it was ready holds back the others a while.
  for (size_t p = 0; p < names.size(); ++p) WaitForSingleObject(readiness.get(), 60'000);
  SetEvent(start.get());
  RewriteOutcome outcome;
  for (const Handle& rewriter : rewriters) {
    WaitForSingleObject(rewriter.get(), INFINITE);
    DWORD failed = 0;
    GetExitCodeProcess(rewriter.get(), &failed);
    outcome.failedCalls += failed <= callsEach ? failed : callsEach;
  }
  // Every call's warp is in the last store written, one record each.
  const unsigned calls = static_cast<unsigned>(names.size()) * callsEach;
  BinaryFileBytes expected(kStoreSectors);
  for (unsigned s = 1; s <= calls; ++s) expected.slots(static_cast<uint16_t>(s), {kStoreSectors});
  const std::string written = readFile(names.front());
  for (unsigned s = 1; s <= calls; ++s) {
    const size_t record = kBinaryHeaderSize + kBinaryRecordSize * (s - 1);
    if (written.compare(record, kBinaryRecordSize, expected.bytes(), record, kBinaryRecordSize) !=
        0) {
      ++outcome.lostWarps;
    }
  }
  return outcome;
}

// The name that wine gives a Windows path on the Unix side, if the program
// runs under wine.
std::string unixNameOf(const std::string& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return {};
  const std::wstring wide(path.begin(), path.end());
  char* name = unixName(wide.c_str());
  if (name == nullptr) return {};
  std::string copy = name;
  HeapFree(GetProcessHeap(), 0, name);
  return copy;
}

// Whether a file made through one name of a folder is seen through another.
bool nameTheSameFolder(const std::string& one, const std::string& other) {
  const std::string mark = "\\same-folder.mark";
  writeFile(one + mark, "mark");
  const bool seen = GetFileAttributesA((other + mark).c_str()) != INVALID_FILE_ATTRIBUTES;
  DeleteFileA((one + mark).c_str());
  return seen;
}

class RunFilesWindowsTest : public ::testing::Test {
 protected:
  static constexpr unsigned kCallsEach = 25;

  // Four processes rewrite the store, two through each name of its folder.
  void expectNoLostWarpsThrough(const std::string& otherName) {
    ASSERT_TRUE(nameTheSameFolder(folder, otherName)) << otherName;
    writeFile(folder + "\\store.bin", BinaryFileBytes(kStoreSectors).bytes());
    const std::string one = folder + "\\store.bin";
    const std::string other = otherName + "\\store.bin";
    const RewriteOutcome outcome = rewriteFromProcesses({one, other, one, other}, kCallsEach);
    EXPECT_EQ(outcome.failedCalls, 0u);
    EXPECT_EQ(outcome.lostWarps, 0u);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      left.insert(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::set<std::string>{"store.bin"});
  }

  testing::ScratchDirectory dir;
  const std::string folder = dir.path("maps");
};

// Under wine, starts a Unix program, whose end wine does not hand back, and
// waits until `done` says that it has done its work; false if it never does.
bool runOnUnixSide(std::string commandLine, const std::function<bool()>& done) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int tries = 0; tries < 500; ++tries) {
    if (done()) return true;
    Sleep(10);
  }
  return done();
}

// A symbolic link to a folder for as long as the object lives: made by
// Windows where the user may make one, else by the Unix side under wine,
// whose own call for it makes nothing. Wine takes a Unix link to a folder
// for the folder itself (removing the link as a folder removes the folder),
// so the Unix side removes it too.
class FolderLink {
 public:
  FolderLink(const std::string& link, const std::string& folder) : link_(link) {
    const DWORD flags = SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (CreateSymbolicLinkA(link.c_str(), folder.c_str(), flags) &&
        nameTheSameFolder(folder, link)) {
      madeBy_ = kWindows;
      return;
    }
    unixLink_ = unixNameOf(link);
    const std::string unixFolder = unixNameOf(folder);
    if (!unixLink_.empty() && !unixFolder.empty() &&
        runOnUnixSide("Z:\\bin\\ln -s \"" + unixFolder + "\" \"" + unixLink_ + "\"",
                      [&] { return nameTheSameFolder(folder, link); })) {
      madeBy_ = kUnix;
    }
  }
  ~FolderLink() {
    if (madeBy_ == kWindows) RemoveDirectoryA(link_.c_str());
    if (madeBy_ == kUnix) {
      runOnUnixSide("Z:\\bin\\rm \"" + unixLink_ + "\"",
                    [&] { return GetFileAttributesA(link_.c_str()) == INVALID_FILE_ATTRIBUTES; });
    }
  }
  FolderLink(const FolderLink&) = delete;
  FolderLink& operator=(const FolderLink&) = delete;

  bool made() const { return madeBy_ != kNone; }

 private:
  enum { kNone, kWindows, kUnix } madeBy_ = kNone;
  std::string link_;
  std::string unixLink_;
};

// A folder reached through a symbolic link takes the lock of the folder.
TEST_F(RunFilesWindowsTest, AFolderAndALinkToItShareTheStoreLock) {
  std::filesystem::create_directory(folder);
  // Beside the scratch folder, which is removed with whatever it holds.
  const FolderLink link(dir.root().string() + "-link", folder);
  if (!link.made()) GTEST_SKIP() << "no symbolic link to a folder can be made here";
  expectNoLostWarpsThrough(dir.root().string() + "-link");
}

// A drive letter mapped to a folder for as long as the object lives, where
// Windows maps one; wine takes the mapping without using it.
class MappedDrive {
 public:
  explicit MappedDrive(const std::string& folder) {
    for (char letter = 'Q'; letter <= 'Y' && name_.empty(); ++letter) {
      const std::string name = std::string(1, letter) + ":";
      if (GetDriveTypeA((name + "\\").c_str()) != DRIVE_NO_ROOT_DIR) continue;
      if (DefineDosDeviceA(0, name.c_str(), folder.c_str())) name_ = name;
    }
  }
  ~MappedDrive() {
    if (!name_.empty()) DefineDosDeviceA(DDD_REMOVE_DEFINITION, name_.c_str(), nullptr);
  }
  MappedDrive(const MappedDrive&) = delete;
  MappedDrive& operator=(const MappedDrive&) = delete;

  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// The name of a folder of drive C: through wine's drive Z:, which maps the
// Unix root, where C: is the folder drive_c of the wine prefix. Empty when
// the program does not run under wine.
std::string throughUnixRoot(const std::string& folder) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr || unixNameOf(folder).empty() || folder.rfind("C:\\", 0) != 0) return {};
  std::string name = std::string("Z:") + prefix + "\\drive_c" + folder.substr(2);
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

// A folder reached through two drive letters takes one lock: C: and a letter
// mapped to the folder, or under wine C: and Z:.
TEST_F(RunFilesWindowsTest, TwoDriveLettersOfOneFolderShareTheStoreLock) {
  std::filesystem::create_directory(folder);
  const MappedDrive drive(folder);
  std::string otherName = drive.name();
  if (otherName.empty() || !nameTheSameFolder(folder, otherName)) {
    otherName = throughUnixRoot(folder);
  }
  if (otherName.empty() || !nameTheSameFolder(folder, otherName)) {
    GTEST_SKIP() << "no second drive letter for one folder here";
  }
  expectNoLostWarpsThrough(otherName);
}

}  // namespace
}  // namespace bubblefinder
