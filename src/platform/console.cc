/*
 * Keeps or forwards console text, and hands stream output and keys to the platform's functions.
 */
#include "platform/console.h"

namespace bubblefinder {

void HeldConsole::write(std::string_view text) {
  if (held_) {
    kept_.append(text);
  } else {
    target_->write(text);
  }
}

void HeldConsole::release() {
  held_ = false;
  // A repeated release, as from the destructor, writes nothing more.
  if (kept_.empty()) return;
  target_->write(kept_);
  kept_.clear();
}

void StdioConsole::write(std::string_view text) { writeToConsole(out_, text); }

std::unique_ptr<KeyWatch> StdioConsole::watchKeys() { return watchStandardInput(); }

}  // namespace bubblefinder
