#include "run/terminal_guard.h"

#if defined(_WIN32)

namespace bubblefinder::tools {

// The Windows console keeps no mode of ours once the process is gone.
TerminalGuard::TerminalGuard() = default;
TerminalGuard::~TerminalGuard() = default;

}  // namespace bubblefinder::tools

#else

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>

namespace bubblefinder::tools {
namespace {

constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};

// What the handler needs, set before it is installed and read only there.
termios gSavedModes;
volatile sig_atomic_t gHaveModes = 0;
std::array<struct sigaction, kEndingSignals.size()> gPrevious;
std::array<bool, kEndingSignals.size()> gInstalled = {};

// Async-signal-safe throughout. The signal is blocked while the handler
// runs and the handler is reset to the default on entry, so the signal
// raised here ends the process as soon as the handler returns.
void restoreAndEnd(int signal) {
  // A job in the background may not set the terminal's mode (it would be
  // stopped), and the terminal is not ours to restore then.
  if (gHaveModes != 0 && tcgetpgrp(STDIN_FILENO) == getpgrp()) {
    tcsetattr(STDIN_FILENO, TCSANOW, &gSavedModes);
  }
  raise(signal);
}

}  // namespace

TerminalGuard::TerminalGuard() {
  if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &gSavedModes) != 0) return;
  gHaveModes = 1;
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (sigaction(kEndingSignals[i], nullptr, &gPrevious[i]) != 0 ||
        gPrevious[i].sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction handler {};
    handler.sa_handler = restoreAndEnd;
    sigemptyset(&handler.sa_mask);
    for (int other : kEndingSignals) sigaddset(&handler.sa_mask, other);
    handler.sa_flags = static_cast<int>(SA_RESETHAND);
    gInstalled[i] = sigaction(kEndingSignals[i], &handler, nullptr) == 0;
  }
}

TerminalGuard::~TerminalGuard() {
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (gInstalled[i]) sigaction(kEndingSignals[i], &gPrevious[i], nullptr);
    gInstalled[i] = false;
  }
  gHaveModes = 0;
}

}  // namespace bubblefinder::tools

#endif
