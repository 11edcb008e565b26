// The console the library talks to while it runs: text out (progress
// counters, the course display, the full-list warning) and the keyboard check
// of the search.
#ifndef BUBBLEFINDER_PLATFORM_CONSOLE_H_
#define BUBBLEFINDER_PLATFORM_CONSOLE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bubblefinder {

// Keys waiting on the console while a search runs. Holding one may change the
// terminal's mode; destroying it restores the mode on every path.
class KeyWatch {
 public:
  virtual ~KeyWatch() = default;
  // The next waiting key, without waiting and without echo; none when no key
  // is waiting.
  virtual std::optional<int> pollKey() = 0;
  // Discards the input that is waiting.
  virtual void flushInput() = 0;
};

// A watch that sees no key: for input that is not a terminal.
class NoKeyWatch final : public KeyWatch {
 public:
  std::optional<int> pollKey() override { return std::nullopt; }
  void flushInput() override {}
};

// Watches standard input when it is the console, with no key otherwise. One
// implementation per platform.
std::unique_ptr<KeyWatch> watchStandardInput();

// Writes the text to a console stream and flushes it. A stream that nobody
// reads any more (closed, or a pipe whose reader is gone) loses the text and
// harms nothing else. One implementation per platform.
void writeToConsole(std::FILE* out, std::string_view text);

class Console {
 public:
  virtual ~Console() = default;
  // Writes the text and flushes it out at once.
  virtual void write(std::string_view text) = 0;
  // Starts watching the keyboard for the length of one search.
  virtual std::unique_ptr<KeyWatch> watchKeys() = 0;
  // Told once per seed of a search, after its key check and before its
  // candidates: the seed's number, the number of seeds and the bubbles found
  // so far, for the progress display of a program that owns the console.
  // Writes nothing unless a console of such a program does.
  virtual void seedReached(uint32_t /*seed*/, uint32_t /*seeds*/, size_t /*bubblesFound*/) {}
};

// A console that, while held, keeps what is written to it and passes it on,
// in order, once released (at the latest when it goes): for text that must
// not be written while the run holds a lock that other runs wait for, since
// a console nobody reads could keep the write, and so the lock, forever.
// Keys and progress go straight to the target.
// REQUIRES: the target outlives it.
class HeldConsole final : public Console {
 public:
  explicit HeldConsole(Console& target) : target_(&target) {}
  ~HeldConsole() override { release(); }
  HeldConsole(const HeldConsole&) = delete;
  HeldConsole& operator=(const HeldConsole&) = delete;

  void hold() { held_ = true; }
  // Writes what was kept and lets later text through at once.
  void release();

  void write(std::string_view text) override;
  std::unique_ptr<KeyWatch> watchKeys() override { return target_->watchKeys(); }
  void seedReached(uint32_t seed, uint32_t seeds, size_t bubblesFound) override {
    target_->seedReached(seed, seeds, bubblesFound);
  }

 private:
  Console* target_;
  std::string kept_;
  bool held_ = false;
};

// A console that discards what is written and never has a key waiting: for
// programs that run the library's units without showing their progress.
class SilentConsole final : public Console {
 public:
  void write(std::string_view) override {}
  std::unique_ptr<KeyWatch> watchKeys() override { return std::make_unique<NoKeyWatch>(); }
};

// The process's console: text goes to the given stream (standard output for
// a host), keys come from standard input, and only when standard input is a
// terminal: input from a file or a pipe is never read.
class StdioConsole final : public Console {
 public:
  explicit StdioConsole(std::FILE* out) : out_(out) {}
  void write(std::string_view text) override;
  std::unique_ptr<KeyWatch> watchKeys() override;

 private:
  std::FILE* out_;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_PLATFORM_CONSOLE_H_
