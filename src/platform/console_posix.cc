// The key check on POSIX systems: standard input as a terminal, switched to
// single keys without echo for the length of one search.
#include <poll.h>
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
// mode touched.
class TerminalKeyWatch final : public KeyWatch {
 public:
  explicit TerminalKeyWatch(const termios& saved) : saved_(saved) {}
  ~TerminalKeyWatch() override {
    if (!inBackground()) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  TerminalKeyWatch(const TerminalKeyWatch&) = delete;
  TerminalKeyWatch& operator=(const TerminalKeyWatch&) = delete;

  std::optional<int> pollKey() override {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0 || (input.revents & POLLIN) == 0) return std::nullopt;
    if (inBackground()) return std::nullopt;
    unsigned char key = 0;
    if (read(STDIN_FILENO, &key, 1) != 1) return std::nullopt;
    return key;
  }

  void flushInput() override { tcflush(STDIN_FILENO, TCIFLUSH); }

 private:
  termios saved_;
};

}  // namespace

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
  auto watch = std::make_unique<TerminalKeyWatch>(saved);
  tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  return watch;
}

}  // namespace bubblefinder
