#include "platform/console.h"

namespace bubblefinder {

void StdioConsole::write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
}

std::unique_ptr<KeyWatch> StdioConsole::watchKeys() { return watchStandardInput(); }

}  // namespace bubblefinder
