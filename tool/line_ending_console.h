// A console that remembers whether the library left a line open, so that the
// tool can end it before the shell prompt or its own output follows.
#ifndef BUBBLEFINDER_TOOL_LINE_ENDING_CONSOLE_H_
#define BUBBLEFINDER_TOOL_LINE_ENDING_CONSOLE_H_

#include <memory>
#include <string_view>

#include "platform/console.h"

namespace bubblefinder::tools {

// Passes everything on to the console it wraps. The progress counters end
// without a line end; endLine() writes one when the last text did.
// REQUIRES: the wrapped console outlives this one.
class LineEndingConsole final : public Console {
 public:
  explicit LineEndingConsole(Console& console) : console_(console) {}

  void write(std::string_view text) override {
    if (text.empty()) return;
    console_.write(text);
    lineOpen_ = text.back() != '\n';
  }
  std::unique_ptr<KeyWatch> watchKeys() override { return console_.watchKeys(); }

  void endLine() {
    if (lineOpen_) write("\n");
  }

 private:
  Console& console_;
  bool lineOpen_ = false;
};

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_LINE_ENDING_CONSOLE_H_
