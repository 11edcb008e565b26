#include "run/run_watch.h"

#include <optional>

#include "common/separators.h"
#include "search/bubble_search.h"

namespace bubblefinder::tools {
namespace {

using namespace std::chrono_literals;

constexpr int kSpaceBar = 32;
constexpr auto kRedrawEvery = 100ms;
// The label, then blanks for the library's course display, the widest text
// that backs over the end of its line (14 characters).
constexpr std::string_view kLoadingLine = "loading the map:              ";

}  // namespace

// The line is rewritten from its start, and blanks cover what is left of a
// longer text before it: this needs no escape sequences, which not every
// terminal (an older Windows console) takes.
void ProgressLine::show(std::string_view text) {
  if (!enabled_) return;
  std::string line = "\r" + std::string(text);
  if (shownWidth_ > text.size()) {
    line += std::string(shownWidth_ - text.size(), ' ') + "\r" + std::string(text);
  }
  std::fwrite(line.data(), 1, line.size(), stream_);
  std::fflush(stream_);
  shown_ = true;
  shownWidth_ = text.size();
  shownAt_ = std::chrono::steady_clock::now();
}

bool ProgressLine::due() const {
  return enabled_ && (!shown_ || std::chrono::steady_clock::now() - shownAt_ >= kRedrawEvery);
}

void ProgressLine::clear() {
  if (!shown_) return;
  const std::string blank = "\r" + std::string(shownWidth_, ' ') + "\r";
  std::fwrite(blank.data(), 1, blank.size(), stream_);
  std::fflush(stream_);
  shown_ = false;
  shownWidth_ = 0;
}

// The keyboard of the wrapped console, watched for the space bar that stops
// the search; its end is the end of the search.
class RunWatch::WatchedKeys final : public KeyWatch {
 public:
  WatchedKeys(std::unique_ptr<KeyWatch> keys, RunWatch& watch)
      : keys_(std::move(keys)), watch_(watch) {}
  ~WatchedKeys() override { watch_.searchEnded(); }

  std::optional<int> pollKey() override {
    const std::optional<int> key = keys_->pollKey();
    if (key == kSpaceBar) watch_.outcome_.stoppedBy = StopCause::kKey;
    return key;
  }
  void flushInput() override { keys_->flushInput(); }

 private:
  std::unique_ptr<KeyWatch> keys_;
  RunWatch& watch_;
};

RunWatch::RunWatch(Console& console, const SearchSettings& settings, ProgressLine& progress)
    : console_(console), settings_(settings), progress_(progress) {}

void RunWatch::write(std::string_view text) {
  if (text.empty()) return;
  if (text == fullListMessage(settings_.maxBubbles)) {
    outcome_.stoppedBy = StopCause::kMaxBubbles;
    return;
  }
  const bool backsOver = text.front() == '\b';
  if (!(backsOver && progress_.shown() && !outcome_.searched)) {
    progress_.clear();
    onProgressLine_ = false;
  } else {
    onProgressLine_ = true;
  }
  console_.write(text);
  lineOpen_ = text.back() != '\n';
}

void RunWatch::closeLibraryLine() {
  if (lineOpen_ && !onProgressLine_) console_.write("\n");
  lineOpen_ = false;
  onProgressLine_ = false;
}

std::unique_ptr<KeyWatch> RunWatch::watchKeys() {
  const Clock::time_point now = Clock::now();
  outcome_.loading += now - phaseStart_;
  phaseStart_ = now;
  outcome_.searched = true;
  outcome_.seeds = settings_.totalSectors;
  if (progress_.enabled()) {
    closeLibraryLine();
    progress_.show("searching: seed 0 of " + withSeparators(outcome_.seeds));
  }
  return std::make_unique<WatchedKeys>(console_.watchKeys(), *this);
}

void RunWatch::seedReached(uint32_t seed, uint32_t seeds, size_t bubblesFound) {
  outcome_.lastSeed = seed;
  outcome_.seeds = seeds;
  outcome_.bubblesFound = bubblesFound;
  if (!progress_.due()) return;
  progress_.show("searching: seed " + withSeparators(seed) + " of " + withSeparators(seeds) + ", " +
                 withSeparators(bubblesFound) +
                 (bubblesFound == 1 ? " bubble found" : " bubbles found"));
}

void RunWatch::searchEnded() {
  const Clock::time_point now = Clock::now();
  outcome_.search = now - phaseStart_;
  phaseStart_ = now;
  if (progress_.enabled()) {
    closeLibraryLine();
    progress_.show("filtering the found bubbles");
  }
}

void RunWatch::startLoading() {
  phaseStart_ = Clock::now();
  progress_.show(kLoadingLine);
}

void RunWatch::endRun() {
  const Clock::time_point now = Clock::now();
  (outcome_.searched ? outcome_.filter : outcome_.loading) += now - phaseStart_;
  phaseStart_ = now;
  progress_.clear();
  closeLibraryLine();
}

}  // namespace bubblefinder::tools
