// The key check on Windows: standard input as a console input buffer, from
// which waiting input events are taken one at a time. Reading input events
// neither echoes nor waits for a whole line, so the console's mode is never
// changed and nothing needs restoring.
#include <windows.h>

#include "platform/console.h"

namespace bubblefinder {
namespace {

// The keys waiting in a console input buffer. Events that are no typed
// character (key releases, shift and arrow keys, the mouse, focus and size
// changes) are taken and passed over. Does not own the handle, which belongs
// to the process's standard input.
class ConsoleKeyWatch final : public KeyWatch {
 public:
  explicit ConsoleKeyWatch(HANDLE input) : input_(input) {}

  std::optional<int> pollKey() override {
    for (;;) {
      DWORD waiting = 0;
      if (!GetNumberOfConsoleInputEvents(input_, &waiting) || waiting == 0) return std::nullopt;
      INPUT_RECORD event{};
      DWORD taken = 0;
      if (!ReadConsoleInputA(input_, &event, 1, &taken) || taken != 1) return std::nullopt;
      if (event.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
      if (key.bKeyDown && key.uChar.AsciiChar != 0) {
        return static_cast<unsigned char>(key.uChar.AsciiChar);
      }
    }
  }

  void flushInput() override { FlushConsoleInputBuffer(input_); }

 private:
  HANDLE input_;
};

}  // namespace

// The C runtime's stream as it is: in a host's text-mode standard output,
// each line end comes out as CR LF, as the host's own lines do.
void writeToConsole(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

// Standard input is a console exactly when its console mode can be read: a
// file or a pipe has none and is never read. A console without a window of
// its own (a hidden one, or a pseudo console behind a terminal program) still
// takes keys, so it is watched the same way.
std::unique_ptr<KeyWatch> watchStandardInput() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) {
    return std::make_unique<NoKeyWatch>();
  }
  return std::make_unique<ConsoleKeyWatch>(input);
}

}  // namespace bubblefinder
