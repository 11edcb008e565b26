// The console the tool gives the library's run: it passes the library's own
// output on unchanged, and watches the run through what reaches it, to learn
// how the search ended and how long each phase took, and to show progress.
#ifndef BUBBLEFINDER_TOOL_RUN_WATCH_H_
#define BUBBLEFINDER_TOOL_RUN_WATCH_H_

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "platform/console.h"

namespace bubblefinder::tools {

enum class StopCause { kNone, kMaxBubbles, kKey };

// How a run went: whether it searched, and whether the search ran to its
// last seed or was stopped (a full found list or the space bar), with the
// time of each phase.
struct RunOutcome {
  using Seconds = std::chrono::duration<double>;

  bool searched = false;
  StopCause stoppedBy = StopCause::kNone;
  uint32_t lastSeed = 0;    // the last seed whose candidates were tried
  uint32_t seeds = 0;       // the seeds of the map
  size_t bubblesFound = 0;  // before the filter, when the last seed was reached
  Seconds loading{0};       // from the start to the search, the tool's own loading included
  Seconds search{0};
  Seconds filter{0};  // the filter and the result text

  bool complete() const { return stoppedBy == StopCause::kNone; }
};

// The console of the library's run: its text (the progress counters, the
// course display) reaches the stream only when shown, that is on a terminal
// and without --quiet, and nowhere else, so that no log or pipe gets the
// counters' backspaces; keys come from standard input either way.
// REQUIRES: the stream outlives the console.
class ToolConsole final : public Console {
 public:
  ToolConsole(std::FILE* stream, bool shown) : stream_(stream), shown_(shown) {}
  void write(std::string_view text) override {
    if (shown_) writeToConsole(stream_, text);
  }
  std::unique_ptr<KeyWatch> watchKeys() override { return watchStandardInput(); }

 private:
  std::FILE* stream_;
  bool shown_;
};

// One line on a terminal, rewritten in place: the tool's progress. Writes
// nothing when it is not enabled.
// REQUIRES: the stream outlives the line.
class ProgressLine {
 public:
  ProgressLine(std::FILE* stream, bool enabled) : stream_(stream), enabled_(enabled) {}
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { clear(); }

  bool enabled() const { return enabled_; }
  bool shown() const { return shown_; }
  // Shows the text at once, in place of what the line showed.
  void show(std::string_view text);
  // Whether the line may change again: at most ten times a second.
  bool due() const;
  // Removes the line from the terminal.
  void clear();

 private:
  std::FILE* stream_;
  bool enabled_;
  bool shown_ = false;
  size_t shownWidth_ = 0;  // the characters of the text shown
  std::chrono::steady_clock::time_point shownAt_{};
};

// Passes everything on to the console it wraps but the full-list message,
// which the tool's own line replaces in its own spelling of the switch;
// ends a line the library's progress counters leave open, and keeps the
// run's outcome. The progress
// line shows the phase; the library's counters and course display, which
// back over their own last characters, write into the blanks at the end of
// the loading line.
// REQUIRES: the wrapped console, the settings and the line outlive this one.
class RunWatch final : public Console {
 public:
  RunWatch(Console& console, const SearchSettings& settings, ProgressLine& progress);

  void write(std::string_view text) override;
  std::unique_ptr<KeyWatch> watchKeys() override;
  void seedReached(uint32_t seed, uint32_t seeds, size_t bubblesFound) override;

  // Call when the tool starts loading, and when the run has returned.
  void startLoading();
  void endRun();
  const RunOutcome& outcome() const { return outcome_; }

 private:
  class WatchedKeys;
  using Clock = std::chrono::steady_clock;

  void searchEnded();
  void closeLibraryLine();

  Console& console_;
  const SearchSettings& settings_;
  ProgressLine& progress_;
  RunOutcome outcome_;
  Clock::time_point phaseStart_ = Clock::now();
  bool lineOpen_ = false;        // the library's last text ended without a line end
  bool onProgressLine_ = false;  // ... and it stands on the loading line
};

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_RUN_WATCH_H_
