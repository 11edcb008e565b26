// The terminal after the tool is ended by a signal in the middle of a search
// that holds it in single-key mode: the user's shell gets it back as it was.
#include "run/terminal_guard.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace bubblefinder::tools {
namespace {

namespace fs = std::filesystem;

bool inKeyMode(int terminal) {
  termios modes{};
  return tcgetattr(terminal, &modes) == 0 && (modes.c_lflag & (ICANON | ECHO)) == 0;
}

// A chain of two-way warps: with a large size limit every seed grows for a
// long time, so the search is still running when the signal comes.
fs::path writeLongChain(const fs::path& dir) {
  const fs::path path = dir / "chain.edges";
  std::ofstream out(path);
  for (int s = 1; s < 20000; ++s) out << s << ' ' << s + 1 << '\n' << s + 1 << ' ' << s << '\n';
  return path;
}

class TerminalGuardTest : public ::testing::TestWithParam<int> {};

TEST_P(TerminalGuardTest, ASignalDuringTheSearchGivesTheTerminalBack) {
  const int signal = GetParam();
  const fs::path dir =
      fs::path(::testing::TempDir()) /
      ("terminal-guard-" + std::to_string(getpid()) + "-" + std::to_string(signal));
  fs::create_directories(dir);
  const std::string edges = writeLongChain(dir).string();

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();
    const int terminal = open(slave.c_str(), O_RDWR);
#ifdef TIOCSCTTY
    ioctl(terminal, TIOCSCTTY, 0);
#endif
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(terminal, STDIN_FILENO);
    dup2(nowhere, STDOUT_FILENO);
    dup2(nowhere, STDERR_FILENO);
    execl(BUBBLE_FINDER_PROGRAM, "bubble-finder", "--edges", edges.c_str(), "-e1", "-x15000", "-m2",
          "-r1000000", static_cast<char*>(nullptr));
    _exit(127);
  }
  const int observer = open(slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(observer, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!inKeyMode(observer) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const bool searching = inKeyMode(observer);
  kill(child, searching ? signal : SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(searching) << "the search never took the terminal";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
  termios after{};
  ASSERT_EQ(tcgetattr(observer, &after), 0);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), tcflag_t{ICANON | ECHO});
  close(observer);
  close(master);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, TerminalGuardTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& test) {
                           return std::string(sigabbrev_np(test.param));
                         });

}  // namespace
}  // namespace bubblefinder::tools
#endif
