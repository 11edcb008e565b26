// The console on POSIX systems: text that never waits for a pipe nobody
// reads, and the key check, with standard input as a terminal switched to
// single keys without echo for the length of one search.
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"

namespace bubblefinder {
namespace {

// Whether standard input is the controlling terminal of a session in which
// this process is not in the foreground: the terminal stops a background job
// that changes its mode or reads from it. A terminal that is not the
// controlling one has no foreground to compare with.
bool inBackground() {
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground != -1 && foreground != getpgrp();
}

// Standard input as a terminal in non-canonical, no-echo mode, so that single
// key presses can be read as they come; the saved mode is put back on
// destruction. Should the host be moved to the background meanwhile, the
// terminal belongs to another job: keys are then neither read nor is the
// mode touched. A host that was stopped and brought back (^Z, then fg)
// finds the terminal as the shell left it, so every poll puts the key mode
// back first when it has gone.
class TerminalKeyWatch final : public KeyWatch {
 public:
  TerminalKeyWatch(const termios& saved, const termios& keys) : saved_(saved), keys_(keys) {}
  ~TerminalKeyWatch() override {
    if (!inBackground()) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  TerminalKeyWatch(const TerminalKeyWatch&) = delete;
  TerminalKeyWatch& operator=(const TerminalKeyWatch&) = delete;

  std::optional<int> pollKey() override {
    resumeKeyMode();
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0 || (input.revents & POLLIN) == 0) return std::nullopt;
    if (inBackground()) return std::nullopt;
    unsigned char key = 0;
    if (read(STDIN_FILENO, &key, 1) != 1) return std::nullopt;
    return key;
  }

  void flushInput() override { tcflush(STDIN_FILENO, TCIFLUSH); }

 private:
  void resumeKeyMode() {
    termios now{};
    if (tcgetattr(STDIN_FILENO, &now) != 0 || (now.c_lflag & (ICANON | ECHO)) == 0) return;
    if (!inBackground()) tcsetattr(STDIN_FILENO, TCSANOW, &keys_);
  }

  termios saved_;
  termios keys_;
};

// Holds SIGPIPE back from this thread while it writes to the console, so
// that a pipe whose reader is gone fails the write instead of ending the
// host; a signal the write raised is taken back before it is let through.
// One the host had pending already stays pending.
class BrokenPipeGuard {
 public:
  BrokenPipeGuard() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
    wasPending_ = isPending();
  }
  ~BrokenPipeGuard() {
    if (!wasPending_ && isPending()) {
      const timespec noWait{};
      sigtimedwait(&pipe_, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  BrokenPipeGuard(const BrokenPipeGuard&) = delete;
  BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

 private:
  bool isPending() const {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  }

  sigset_t pipe_;
  sigset_t saved_;
  bool wasPending_ = false;
};

// Text goes into a pipe in pieces no larger than the least that a pipe
// that reports room takes whole.
constexpr size_t kPipePiece = PIPE_BUF;

// Whether a write of one piece into the pipe or socket would not wait.
bool hasRoom(int fd) {
  pollfd output{fd, POLLOUT, 0};
  int ready;
  do {
    ready = poll(&output, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready == 1 && (output.revents & POLLOUT) != 0;
}

}  // namespace

void writeToConsole(std::FILE* out, std::string_view text) {
  const BrokenPipeGuard guard;
  const int fd = fileno(out);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
    return;
  }
  // A pipe or a socket that nobody reads fills up, and a write into it would
  // wait for ever. Its descriptor belongs to the host, so it is not switched
  // to non-blocking (that would change it for the host too): each piece is
  // written only when the pipe has room for a piece that size (writes of at
  // most kPipePiece bytes into a pipe are never split), and the rest of the
  // text is dropped once it has none. The host's own buffered output goes
  // first, under the same condition.
  if (!hasRoom(fd)) return;
  std::fflush(out);
  while (!text.empty()) {
    if (!hasRoom(fd)) return;
    const std::string_view piece = text.substr(0, kPipePiece);
    ssize_t written;
    do {
      written = ::write(fd, piece.data(), piece.size());
    } while (written < 0 && errno == EINTR);
    if (written <= 0) return;
    text.remove_prefix(static_cast<size_t>(written));
  }
}

std::unique_ptr<KeyWatch> watchStandardInput() {
  termios saved{};
  if (!isatty(STDIN_FILENO) || inBackground() || tcgetattr(STDIN_FILENO, &saved) != 0) {
    return std::make_unique<NoKeyWatch>();
  }
  termios keys = saved;
  keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  keys.c_cc[VMIN] = 0;
  keys.c_cc[VTIME] = 0;
  // Construct the guard first, so that the mode is restored even if setting
  // it fails half way.
  auto watch = std::make_unique<TerminalKeyWatch>(saved, keys);
  tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  return watch;
}

}  // namespace bubblefinder
