#include "platform/console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry/bubble_finder.h"
#include "testing/host_map.h"
#include "testing/search_fixtures.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#endif

namespace bubblefinder {
namespace {

// The star 1 - 2, 3, 4 searched with -m2 -x3 gives three bubbles (masks 1,
// 2 and 4 put one ray outside), all grown from the first seed.
const char kStarResult[] = " 2:1:1:3:4;2:1:1:2:4;2:1:1:2:3;";

std::string searchTheStar() {
  testing::HostMap host(1000);
  host.link(1, 2).link(1, 3).link(1, 4);
  StdioConsole console(stdout);
  BubbleFinder finder(console);
  return testing::runWith(finder, {"-m2", "-x3"}, host);
}

#if defined(__unix__) || defined(__APPLE__)

// A file descriptor that closes itself.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

struct Pipe {
  Pipe() {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    read = Fd(fds[0]);
    write = Fd(fds[1]);
  }
  Fd read;
  Fd write;
};

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string readToEnd(int fd) {
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

TEST(StdioConsoleTest, EveryWriteReachesTheFileAtOnce) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  StdioConsole console(out);
  console.write("a\n");
  console.write(std::string_view("b\0c", 3));
  // Read past the stream's buffer, straight from the file.
  char text[8] = {};
  EXPECT_EQ(pread(fileno(out), text, sizeof text, 0), 5);
  EXPECT_EQ(std::string(text, 5), std::string("a\nb\0c", 5));
  std::fclose(out);
}

// Runs `body` in a forked child (whose standard input it may rearrange) and
// returns what the body returned; the child must end normally. An alarm ends
// a child that hangs, so that the test fails instead of waiting for ever.
std::string inChild(const std::function<std::string()>& body) {
  Pipe report;
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(30);
    writeAll(report.write.get(), body());
    _exit(0);
  }
  report.write = Fd();
  std::string text = readToEnd(report.read.get());
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return text;
}

// Console output into a stream that nobody reads any more (a closed
// descriptor, a pipe whose reader is gone) is lost, and harms nothing: the
// host is not ended by a broken pipe.
TEST(StdioConsoleTest, AClosedOrBrokenStreamTakesTextHarmlessly) {
  const std::function<void()> closings[] = {
      [] { close(STDOUT_FILENO); },
      [] {
        Pipe broken;
        dup2(broken.write.get(), STDOUT_FILENO);
      },
  };
  for (const auto& closeOutput : closings) {
    const std::string report = inChild([&] {
      closeOutput();
      StdioConsole console(stdout);
      for (int i = 0; i < 3; ++i) console.write("\b\b\b\b\b   50");
      sigset_t pending;
      sigpending(&pending);
      return std::string(sigismember(&pending, SIGPIPE) ? "pipe signal pending" : "alive");
    });
    EXPECT_EQ(report, "alive");
  }
}

termios terminalModes() {
  termios modes{};
  tcgetattr(STDIN_FILENO, &modes);
  return modes;
}

bool sameModes(const termios& a, const termios& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whatever standard input, a terminal, still holds, read without waiting.
std::string pendingInput() {
  const termios saved = terminalModes();
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  std::string pending = readToEnd(STDIN_FILENO);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return pending;
}

// The search in a child whose standard input and controlling terminal is a
// new pseudo-terminal in its initial (canonical, echoing) mode; the test
// types on the master side before the child starts. Keys typed in canonical
// mode wait in the terminal until the search switches the mode.
class TerminalChild {
 public:
  explicit TerminalChild(std::function<std::string()> body) {
    master_ = Fd(posix_openpt(O_RDWR | O_NOCTTY));
    if (master_.get() < 0 || grantpt(master_.get()) != 0 || unlockpt(master_.get()) != 0) {
      ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
      report_.write = Fd();
      return;
    }
    const std::string slave = ptsname(master_.get());
    pid_ = fork();
    if (pid_ < 0) {
      ADD_FAILURE() << "no child: " << std::strerror(errno);
      report_.write = Fd();
      return;
    }
    if (pid_ == 0) {
      alarm(30);
      master_ = Fd();
      setsid();
      const Fd terminal(open(slave.c_str(), O_RDWR));
#ifdef TIOCSCTTY
      ioctl(terminal.get(), TIOCSCTTY, 0);
#endif
      dup2(terminal.get(), STDIN_FILENO);
      writeAll(ready_.write.get(), "r");
      char go = 0;
      if (::read(go_.read.get(), &go, 1) != 1) _exit(2);
      writeAll(report_.write.get(), body());
      _exit(0);
    }
    ready_.write = Fd();
    report_.write = Fd();
    char ready = 0;
    EXPECT_EQ(::read(ready_.read.get(), &ready, 1), 1);
  }

  // Types the keys and waits until the terminal has echoed them, so that
  // they are in its input queue before the child goes on.
  void type(std::string_view keys) {
    writeAll(master_.get(), keys);
    std::string echo;
    pollfd output{master_.get(), POLLIN, 0};
    while (echo.size() < keys.size() && poll(&output, 1, 10000) == 1) {
      char buffer[64];
      const ssize_t n = ::read(master_.get(), buffer, sizeof buffer);
      if (n <= 0) break;
      echo.append(buffer, static_cast<size_t>(n));
    }
    ASSERT_EQ(echo, keys);
  }

  // Lets the child run its body; returns its report.
  std::string finish() {
    writeAll(go_.write.get(), "g");
    std::string text = readToEnd(report_.read.get());
    if (pid_ < 0) return text;
    int status = 0;
    waitpid(pid_, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return text;
  }

 private:
  Fd master_;
  Pipe ready_, go_, report_;
  pid_t pid_ = -1;
};

// The result, whether the modes came back, and what the search left unread.
std::string searchAndReport() {
  const termios before = terminalModes();
  const std::string result = searchTheStar();
  const bool restored = sameModes(before, terminalModes());
  return result + "|" + (restored ? "restored" : "changed") + "|" + pendingInput();
}

TEST(TerminalKeysTest, ASpaceWaitingEndsTheSearchBeforeTheFirstSeed) {
  TerminalChild child(searchAndReport);
  child.type(" ");
  EXPECT_EQ(child.finish(), " |restored|");
}

TEST(TerminalKeysTest, OtherKeysAreDroppedAndTheSearchRunsToItsEnd) {
  TerminalChild child(searchAndReport);
  child.type("ab");
  EXPECT_EQ(child.finish(), std::string(kStarResult) + "|restored|");
}

TEST(TerminalKeysTest, KeysAfterTheSpaceAreFlushed) {
  TerminalChild child(searchAndReport);
  child.type("ab cd");
  EXPECT_EQ(child.finish(), " |restored|");
}

TEST(TerminalKeysTest, KeysAreReadWithoutEchoOneByOne) {
  TerminalChild child([] {
    const termios before = terminalModes();
    StdioConsole console(stdout);
    std::string seen;
    {
      const auto keys = console.watchKeys();
      const termios during = terminalModes();
      if ((during.c_lflag & (ICANON | ECHO)) == 0) seen += "raw ";
      while (const std::optional<int> key = keys->pollKey()) seen += static_cast<char>(*key);
    }
    return seen + (sameModes(before, terminalModes()) ? " restored" : " changed");
  });
  child.type("xy");
  EXPECT_EQ(child.finish(), "raw xy restored");
}

// While a host is stopped (^Z), the shell puts the terminal back into its
// own mode; after fg the check must see single keys without echo again.
TEST(TerminalKeysTest, KeysAreReadAgainAfterTheShellResetTheTerminal) {
  TerminalChild child([] {
    const termios before = terminalModes();
    StdioConsole console(stdout);
    std::string seen;
    {
      const auto keys = console.watchKeys();
      tcsetattr(STDIN_FILENO, TCSANOW, &before);
      while (const std::optional<int> key = keys->pollKey()) seen += static_cast<char>(*key);
      if ((terminalModes().c_lflag & (ICANON | ECHO)) == 0) seen += " raw";
    }
    return seen + (sameModes(before, terminalModes()) ? " restored" : " changed");
  });
  child.type("xy");
  EXPECT_EQ(child.finish(), "xy raw restored");
}

// A host started as a background job of the terminal would be stopped by
// the terminal as soon as it changed the terminal's mode or read a key.
TEST(TerminalKeysTest, ABackgroundJobLeavesTheTerminalAlone) {
  TerminalChild child([] {
    Pipe report;
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      writeAll(report.write.get(), searchTheStar());
      _exit(0);
    }
    report.write = Fd();
    int status = 0;
    waitpid(job, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
      kill(job, SIGKILL);
      waitpid(job, &status, 0);
      return std::string("stopped|") + pendingInput();
    }
    return readToEnd(report.read.get()) + "|" + pendingInput();
  });
  child.type(" ");
  EXPECT_EQ(child.finish(), std::string(kStarResult) + "| ");
}

// Standard input replaced by `input` for the length of a child's search.
std::string searchWithInput(int input) {
  dup2(input, STDIN_FILENO);
  return searchTheStar();
}

TEST(RedirectedInputTest, AFileIsLeftUnread) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs(" q", file);
  std::fflush(file);
  std::rewind(file);
  const std::string report = inChild([file] {
    const std::string result = searchWithInput(fileno(file));
    return result + "|" + std::to_string(lseek(STDIN_FILENO, 0, SEEK_CUR));
  });
  std::fclose(file);
  EXPECT_EQ(report, std::string(kStarResult) + "|0");
}

TEST(RedirectedInputTest, APipeIsLeftUnread) {
  const std::string report = inChild([] {
    Pipe input;
    writeAll(input.write.get(), " q");
    input.write = Fd();
    const std::string result = searchWithInput(input.read.get());
    return result + "|" + readToEnd(STDIN_FILENO);
  });
  EXPECT_EQ(report, std::string(kStarResult) + "| q");
}

#elif defined(_WIN32)

// Standard input replaced by `input` for the length of the object, then put
// back. Does not own either handle.
class StandardInputAs {
 public:
  explicit StandardInputAs(HANDLE input) : saved_(GetStdHandle(STD_INPUT_HANDLE)) {
    SetStdHandle(STD_INPUT_HANDLE, input);
  }
  ~StandardInputAs() { SetStdHandle(STD_INPUT_HANDLE, saved_); }
  StandardInputAs(const StandardInputAs&) = delete;
  StandardInputAs& operator=(const StandardInputAs&) = delete;

 private:
  HANDLE saved_;
};

// A kernel handle that closes itself.
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

TEST(RedirectedInputTest, AFileIsLeftUnread) {
  char folder[MAX_PATH] = {};
  char name[MAX_PATH] = {};
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  ASSERT_NE(GetTempFileNameA(folder, "bfk", 0, name), 0u);
  const Handle file(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file.get(), " q", 2, &written, nullptr));
  ASSERT_EQ(SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN), 0u);
  std::string result;
  {
    StandardInputAs input(file.get());
    result = searchTheStar();
  }
  EXPECT_EQ(result, kStarResult);
  EXPECT_EQ(SetFilePointer(file.get(), 0, nullptr, FILE_CURRENT), 0u);
}

TEST(RedirectedInputTest, APipeIsLeftUnread) {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  const Handle reader(readEnd);
  const Handle writer(writeEnd);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(writer.get(), " q", 2, &written, nullptr));
  std::string result;
  {
    StandardInputAs input(reader.get());
    result = searchTheStar();
  }
  EXPECT_EQ(result, kStarResult);
  DWORD waiting = 0;
  ASSERT_TRUE(PeekNamedPipe(reader.get(), nullptr, 0, nullptr, &waiting, nullptr));
  EXPECT_EQ(waiting, 2u);
}

TEST(RedirectedInputTest, NoStandardInputAtAllIsNoConsole) {
  StandardInputAs input(nullptr);
  EXPECT_EQ(searchTheStar(), kStarResult);
}

// The input buffer of the process's console, into which the test types keys,
// standing in for standard input. Ready only when the process has a console
// that takes input (under CTest, the test runs in a terminal for that).
class TypedConsole {
 public:
  TypedConsole() {
    input_.reset(CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr));
    if (input_.get() == INVALID_HANDLE_VALUE) input_.release();
    ready_ = input_ && GetConsoleMode(input_.get(), &mode_);
  }

  bool ready() const { return ready_; }
  HANDLE input() const { return input_.get(); }
  DWORD mode() const {
    DWORD mode = 0;
    GetConsoleMode(input_.get(), &mode);
    return mode;
  }
  DWORD savedMode() const { return mode_; }

  // Each key as a press and a release, with a shift press (no character) and
  // a focus change in front, as a real keyboard and window would add them.
  void type(std::string_view keys) {
    std::vector<INPUT_RECORD> events;
    INPUT_RECORD focus{};
    focus.EventType = FOCUS_EVENT;
    focus.Event.FocusEvent.bSetFocus = TRUE;
    events.push_back(focus);
    INPUT_RECORD shift{};
    shift.EventType = KEY_EVENT;
    shift.Event.KeyEvent.bKeyDown = TRUE;
    shift.Event.KeyEvent.wRepeatCount = 1;
    shift.Event.KeyEvent.wVirtualKeyCode = VK_SHIFT;
    events.push_back(shift);
    for (const char key : keys) {
      INPUT_RECORD press{};
      press.EventType = KEY_EVENT;
      press.Event.KeyEvent.bKeyDown = TRUE;
      press.Event.KeyEvent.wRepeatCount = 1;
      press.Event.KeyEvent.uChar.AsciiChar = key;
      events.push_back(press);
      press.Event.KeyEvent.bKeyDown = FALSE;
      events.push_back(press);
    }
    DWORD written = 0;
    FlushConsoleInputBuffer(input_.get());
    WriteConsoleInputA(input_.get(), events.data(), static_cast<DWORD>(events.size()), &written);
  }

  // The characters of the key presses still waiting, without taking them.
  std::string pending() const {
    DWORD count = 0;
    GetNumberOfConsoleInputEvents(input_.get(), &count);
    std::vector<INPUT_RECORD> events(count + 1);
    DWORD seen = 0;
    if (count == 0 || !PeekConsoleInputA(input_.get(), events.data(), count, &seen)) return "";
    std::string keys;
    for (DWORD i = 0; i < seen; ++i) {
      const KEY_EVENT_RECORD& key = events[i].Event.KeyEvent;
      if (events[i].EventType == KEY_EVENT && key.bKeyDown && key.uChar.AsciiChar != 0) {
        keys += key.uChar.AsciiChar;
      }
    }
    return keys;
  }

 private:
  Handle input_;
  DWORD mode_ = 0;
  bool ready_ = false;
};

class ConsoleKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TypedConsole().ready()) return;
    // The console run of these tests must not pass by skipping them.
    if (std::getenv("BUBBLEFINDER_TEST_CONSOLE") != nullptr) FAIL() << "no console";
    GTEST_SKIP() << "the process has no console to type keys into";
  }
};

// The result of a search with `keys` waiting on the console, whether the
// console's mode is as before, and the keys left waiting.
std::string searchWithKeys(std::string_view keys) {
  TypedConsole console;
  console.type(keys);
  StandardInputAs input(console.input());
  const std::string result = searchTheStar();
  const bool same = console.mode() == console.savedMode();
  return result + "|" + (same ? "unchanged" : "changed") + "|" + console.pending();
}

TEST_F(ConsoleKeysTest, ASpaceWaitingEndsTheSearchBeforeTheFirstSeed) {
  EXPECT_EQ(searchWithKeys(" "), " |unchanged|");
}

TEST_F(ConsoleKeysTest, OtherKeysAreDroppedAndTheSearchRunsToItsEnd) {
  EXPECT_EQ(searchWithKeys("ab"), std::string(kStarResult) + "|unchanged|");
}

TEST_F(ConsoleKeysTest, KeysAfterTheSpaceAreDiscarded) {
  EXPECT_EQ(searchWithKeys("ab cd"), " |unchanged|");
}

TEST_F(ConsoleKeysTest, KeysAreReadOneByOneWithoutWaiting) {
  TypedConsole console;
  console.type("xy");
  StandardInputAs input(console.input());
  StdioConsole stdio(stdout);
  const auto keys = stdio.watchKeys();
  EXPECT_EQ(keys->pollKey(), 'x');
  EXPECT_EQ(console.pending(), "y");
  EXPECT_EQ(keys->pollKey(), 'y');
  EXPECT_EQ(keys->pollKey(), std::nullopt);
}

// A host's standard output is a text stream of the C runtime: each line end
// the library writes comes out as CR LF there, as the host's own lines do.
TEST(StdioConsoleTest, LineEndsComeOutAsTheHostsTextStreamWritesThem) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_NE(_setmode(_fileno(out), _O_TEXT), -1);
  StdioConsole console(out);
  console.write("a\nb");
  console.write("\b\b 1 ->\n");
  ASSERT_NE(_setmode(_fileno(out), _O_BINARY), -1);
  std::rewind(out);
  char text[32] = {};
  const size_t length = std::fread(text, 1, sizeof text, out);
  EXPECT_EQ(std::string(text, length), "a\r\nb\b\b 1 ->\r\n");
  std::fclose(out);
}
#endif

}  // namespace
}  // namespace bubblefinder
