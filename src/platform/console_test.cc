#include "platform/console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "entry/bubble_finder.h"
#include "testing/host_map.h"
#include "testing/search_fixtures.h"

#if defined(__unix__) || defined(__APPLE__)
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

#endif

}  // namespace
}  // namespace bubblefinder
