// TerminalGuard: puts standard input's terminal back as the tool found it
// when SIGINT, SIGTERM or SIGHUP ends the tool, so that a search stopped by
// ^C or a closed window does not leave the user's shell without echo or line
// editing. The library, which lives in other programs too, handles no
// signal itself; the tool owns its process and may.
#ifndef BUBBLEFINDER_TOOL_TERMINAL_GUARD_H_
#define BUBBLEFINDER_TOOL_TERMINAL_GUARD_H_

namespace bubblefinder::tools {

// While one exists, the three signals restore the terminal mode saved when
// it was made and then end the process as the signal itself would (the
// shell sees the signal, not an exit status). A signal that was ignored when
// the tool started (nohup) stays ignored. The previous handlers come back
// when it goes.
// REQUIRES: at most one at a time.
class TerminalGuard {
 public:
  TerminalGuard();
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;
};

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_TERMINAL_GUARD_H_
