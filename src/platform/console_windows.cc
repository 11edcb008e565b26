// The key check on Windows: not built yet, so no key is ever seen.
#include "platform/console.h"

namespace bubblefinder {

void writeToConsole(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

std::unique_ptr<KeyWatch> watchStandardInput() { return std::make_unique<NoKeyWatch>(); }

}  // namespace bubblefinder
