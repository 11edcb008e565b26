#include "interface/program_run.h"

#include <array>
#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#include "base/messages.h"
#include "bubbles/bubble.h"
#include "interface/parallel_ranges.h"
#include "interface/parallel_search.h"
#include "search/bubble_search.h"

namespace bubblefinder {
namespace {

constexpr int kSpaceBar = 32;

// The console of one call: it passes everything on to the finder's own,
// learns from what reaches it how the search went, tells the caller's
// progress callback, and stops the search as the space bar does when the
// caller asks. The search polls the keys about once a millisecond, on the
// calling thread; that is where the caller is heard.
// REQUIRES: the console, the control and the settings outlive the watch.
class CallWatch final : public Console {
 public:
  CallWatch(Console& console, const Control& control, const SearchSettings& settings)
      : console_(console), control_(control), settings_(settings) {}

  void write(std::string_view text) override {
    if (searching_ && text == fullListMessage(settings_.maxBubbles)) full_ = true;
    console_.write(text);
  }
  std::unique_ptr<KeyWatch> watchKeys() override {
    searching_ = true;
    progress_.seeds = settings_.totalSectors;
    return std::make_unique<Keys>(console_.watchKeys(), *this);
  }
  void seedReached(uint32_t seed, uint32_t seeds, size_t bubblesFound) override {
    lastSeed_ = seed;
    progress_ = {seed - 1, seeds, bubblesFound};
    console_.seedReached(seed, seeds, bubblesFound);
  }

  bool full() const { return full_; }
  bool stopped() const { return stopped_; }
  uint32_t lastSeed() const { return lastSeed_; }
  const Progress& progress() const { return progress_; }
  // What the caller's callback threw, if anything.
  const std::exception_ptr& thrown() const { return thrown_; }

 private:
  class Keys final : public KeyWatch {
   public:
    Keys(std::unique_ptr<KeyWatch> keys, CallWatch& watch)
        : keys_(std::move(keys)), watch_(watch) {}
    std::optional<int> pollKey() override {
      if (watch_.stopAsked()) {
        asked_ = true;
        return kSpaceBar;
      }
      const std::optional<int> key = keys_->pollKey();
      if (key == kSpaceBar) watch_.stopped_ = true;
      return key;
    }
    // A stop the caller asked for leaves the keyboard's input alone.
    void flushInput() override {
      if (!asked_) keys_->flushInput();
    }

   private:
    std::unique_ptr<KeyWatch> keys_;
    CallWatch& watch_;
    bool asked_ = false;
  };

  // Whether the caller wants the search stopped, telling the callback of
  // the progress when that is due.
  bool stopAsked() {
    if (!stopped_ && control_.cancel != nullptr && control_.cancel->load()) stopped_ = true;
    if (!stopped_ && control_.progress) {
      const auto now = std::chrono::steady_clock::now();
      if (!told_ || now - toldAt_ >= std::chrono::milliseconds(control_.progressMilliseconds)) {
        told_ = true;
        toldAt_ = now;
        try {
          if (!control_.progress(progress_)) stopped_ = true;
        } catch (...) {
          // Threads may be searching: the exception waits for the run's end.
          thrown_ = std::current_exception();
          stopped_ = true;
        }
      }
    }
    return stopped_;
  }

  Console& console_;
  const Control& control_;
  // The run's, whose lists' capacity the full-list message names.
  const SearchSettings& settings_;
  bool searching_ = false;
  bool full_ = false;
  bool stopped_ = false;
  bool told_ = false;
  std::chrono::steady_clock::time_point toldAt_{};
  uint32_t lastSeed_ = 0;
  Progress progress_;
  std::exception_ptr thrown_;
};

FoundBubble bubbleOf(const BubbleView& view, bool withInterior) {
  FoundBubble bubble;
  bubble.sectors.assign(view.sectors().begin(), view.sectors().end());
  bubble.entrances.assign(view.entrances().begin(), view.entrances().end());
  if (!bubble.sectors.empty()) bubble.seed = bubble.sectors.front();
  bubble.oneWayEntry = view.outsideEntry() != 0;
  if (!withInterior) return bubble;
  bubble.interior.reserve(bubble.sectors.size() -
                          std::min(bubble.sectors.size(), bubble.entrances.size()));
  // A bit for each entrance's number modulo 1024 rules out most sectors
  // without a look at the entrances, of which there may be fifty.
  std::array<uint64_t, 16> maybeEntrance{};
  for (const Sector e : bubble.entrances) maybeEntrance[(e >> 6) & 15] |= uint64_t{1} << (e & 63);
  for (const Sector s : bubble.sectors) {
    bool entrance = false;
    if (((maybeEntrance[(s >> 6) & 15] >> (s & 63)) & 1) != 0) {
      for (const Sector e : bubble.entrances) entrance = entrance || e == s;
    }
    if (!entrance) bubble.interior.push_back(s);
  }
  return bubble;
}

Error errorOf(const std::string& message) { return Error{codeOfMessage(message), message, {}}; }

// Gives the finder another console for as long as it lives.
class ConsoleSwap {
 public:
  ConsoleSwap(BubbleFinder& finder, Console& console) : finder_(finder), old_(finder.console()) {
    finder.setConsole(console);
  }
  ~ConsoleSwap() { finder_.setConsole(old_); }
  ConsoleSwap(const ConsoleSwap&) = delete;
  ConsoleSwap& operator=(const ConsoleSwap&) = delete;

 private:
  BubbleFinder& finder_;
  Console& old_;
};

// The threads of one call's work besides the search, started with the call
// and kept for it: the load of the map, the join of the threads' lists, the
// filter, and the result's bubbles. The finder's load and filter run on them
// for as long as they live; then the load runs on the caller's thread, and
// the filter on threads started for each filter, as a finder left to itself
// after such a call does.
// REQUIRES: the finder outlives them
class CallThreads {
 public:
  CallThreads(BubbleFinder& finder, unsigned threads)
      : finder_(finder), threads_(threads), kept_(threads) {
    finder.setFilterRunner(kept_.runner());
    finder.setLoadRunner(kept_.runner());
  }
  ~CallThreads() {
    finder_.setLoadRunner({});
    finder_.setFilterRunner(rangesInParallel(threads_));
  }
  CallThreads(const CallThreads&) = delete;
  CallThreads& operator=(const CallThreads&) = delete;

  void run(size_t count, const std::function<void(size_t, size_t)>& work) {
    kept_.run(count, work);
  }
  RangeRunner runner() { return kept_.runner(); }

 private:
  BubbleFinder& finder_;
  const unsigned threads_;
  RangeThreads kept_;
};

// The run read back as a Result; a long list's bubbles are made by ranges on
// the call's threads, when it has some.
Result resultOf(const BubbleFinder::Outcome& run, const CallWatch& watch, uint16_t sectorCount,
                CallThreads* threads, ResultParts parts) {
  Result result;
  result.searched = run.searched;
  result.sectorCount = sectorCount;
  if (parts.text) {
    result.text = !run.searched ? " "
                                : run.bubbles.resultText(threads != nullptr ? threads->runner()
                                                                            : RangeRunner{});
  }
  if (run.searched) {
    result.stoppedBy = watch.full()      ? StopReason::kFullList
                       : watch.stopped() ? StopReason::kCancel
                                         : StopReason::kNone;
    result.lastSeed = watch.lastSeed();
  }
  result.complete = result.stoppedBy == StopReason::kNone;
  result.bubbles.resize(run.bubbles.size());
  const auto make = [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      result.bubbles[i] = bubbleOf(run.bubbles[i], parts.interiors);
    }
  };
  if (threads != nullptr) {
    threads->run(run.bubbles.size(), make);
  } else {
    make(0, run.bubbles.size());
  }
  return result;
}

}  // namespace

void appendResultText(std::string& out, const FoundBubble& bubble) {
  BubbleView(bubble.sectors, bubble.entrances, 0, 0).appendText(out);
}

ErrorCode codeOfMessage(const std::string& message) {
  if (message == kOutOfMemoryText) return ErrorCode::kOutOfMemory;
  // A message with a parameter begins with its text up to the parameter.
  const auto matches = [&message](const std::string& text, bool parameter) {
    return parameter ? message.starts_with(text) : message == text;
  };
  for (const OptionCode code :
       {kHelpShown, kInvalidMinSectors, kInvalidMaxSectors, kBadSectorDataFilename,
        kInvalidSectorCount, kInvalidParameter, kInvalidMaxEntrances, kInvalidEntranceMultiplier,
        kPlotDataUnopenable, kDuplicateOption, kInvalidMaxBubbles}) {
    const bool parameter = code != kHelpShown && code != kPlotDataUnopenable;
    if (matches(OptionError("", code), parameter)) return static_cast<ErrorCode>(code);
  }
  const std::string exceeds = BadSectorError(kExceedsSectorCount, 0);
  if (matches(exceeds.substr(0, exceeds.find('(') + 1), true)) {
    return ErrorCode::kExceedsSectorCount;
  }
  for (const BadSectorCode code : {kNotValidInteger, kMalformedPlotData}) {
    if (matches(BadSectorError(code, 0), false)) return static_cast<ErrorCode>(code);
  }
  // The interface names the sectors behind the run's text of too many warps.
  for (const FileCode code :
       {kErrorReadingSectorFile, kErrorWritingBinaryFile, kBinaryFileNotValid, kTooManyWarps}) {
    if (matches(FileError(code), code == kTooManyWarps)) return static_cast<ErrorCode>(code);
  }
  // No other message ends a run; the run's unknown error stands for any.
  return ErrorCode::kPlotDataUnopenable;
}

Expected<Result> runSwitches(BubbleFinder& finder, const std::vector<std::string>& switches,
                             BubbleFinder::Sources sources, unsigned threads,
                             const Control& control, ResultParts parts) {
  const unsigned searchThreads =
      threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
  CallWatch watch(finder.console(), control, finder.settings());
  // Started now, they wait while the map loads and the search runs.
  std::optional<CallThreads> callThreads;
  if (searchThreads > 1) callThreads.emplace(finder, searchThreads);
  finder.setSearchRunner(
      [searchThreads, &watch, &callThreads](const SectorMap& map, const SearchSettings& settings,
                                            const BubbleLimits& limits, Console& searchConsole,
                                            BubbleList& found) {
        if (searchThreads > 1) {
          searchInParallel(map, settings, limits, searchConsole, found, searchThreads,
                           kSeedsPerChunk, callThreads->runner());
        } else {
          BubbleSearch(map, settings, limits, searchConsole).searchBubbles(found);
        }
        // The caller's callback failed (a Ctrl-C in Python, say): its exception
        // ends the call here, before the filter goes through what was found.
        if (watch.thrown()) std::rethrow_exception(watch.thrown());
      });
  std::vector<const char*> argv = {""};
  for (const std::string& entry : switches) argv.push_back(entry.c_str());
  std::optional<Expected<Result>> outcome;
  try {
    const ConsoleSwap swap(finder, watch);
    const BubbleFinder::Outcome run =
        finder.runWith(static_cast<int>(argv.size()), argv.data(), std::move(sources));
    if (run.failure) {
      outcome.emplace(errorOf(*run.failure));
    } else {
      outcome.emplace(resultOf(run, watch, finder.settings().totalSectors,
                               callThreads ? &*callThreads : nullptr, parts));
    }
  } catch (const std::bad_alloc&) {
    outcome.emplace(errorOf(OutOfMemory()));
  } catch (const std::length_error&) {
    outcome.emplace(errorOf(OutOfMemory()));
  }
  if (watch.thrown()) std::rethrow_exception(watch.thrown());
  if (outcome->ok() && outcome->value().searched && control.progress) {
    const Result& result = outcome->value();
    Progress last = watch.progress();
    last.seedsDone =
        result.stoppedBy == StopReason::kFullList ? result.lastSeed - 1 : result.lastSeed;
    control.progress(last);
  }
  return std::move(*outcome);
}

}  // namespace bubblefinder
