#include "platform/console.h"

namespace bubblefinder {

void StdioConsole::write(std::string_view text) { writeToConsole(out_, text); }

std::unique_ptr<KeyWatch> StdioConsole::watchKeys() { return watchStandardInput(); }

}  // namespace bubblefinder
