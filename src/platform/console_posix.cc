// The key check on POSIX systems: standard input as a terminal, switched to
// single keys without echo for the length of one search.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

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

}  // namespace

void writeToConsole(std::FILE* out, std::string_view text) {
  const BrokenPipeGuard guard;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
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
