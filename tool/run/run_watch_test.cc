#include "run/run_watch.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "entry/bubble_finder.h"
#include "testing/fake_console.h"
#include "testing/host_map.h"

namespace bubblefinder::tools {
namespace {

using bubblefinder::testing::FakeConsole;
using bubblefinder::testing::HostMap;

// A pocket 2..6 behind sector 1 of a ring 1, 7..40: one bubble with -m3
// -x10.
HostMap pocketMap() {
  HostMap host(40);
  host.link(1, 2).link(2, 3).link(3, 4).link(4, 5).link(5, 6);
  host.link(1, 7);
  for (uint32_t s = 7; s < 40; ++s) host.link(s, s + 1);
  host.link(40, 1);
  return host;
}

// What a progress line writes, read back from a temporary file.
class CapturedStream {
 public:
  CapturedStream() : stream_(std::tmpfile()) {}
  ~CapturedStream() { std::fclose(stream_); }
  std::FILE* get() { return stream_; }
  std::string text() {
    std::fflush(stream_);
    std::rewind(stream_);
    std::string text;
    for (int c; (c = std::fgetc(stream_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  std::FILE* stream_;
};

// What a terminal line shows after the text: a carriage return goes back to
// its start, a backspace one character back; trailing blanks dropped.
std::string visibleLine(const std::string& text) {
  std::string line;
  size_t column = 0;
  for (char c : text) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\b') {
      column -= column > 0 ? 1 : 0;
    } else {
      if (column >= line.size()) line.resize(column + 1, ' ');
      line[column++] = c;
    }
  }
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

RunOutcome runWatched(const std::vector<const char*>& switches, FakeConsole& console,
                      ProgressLine& progress, std::string* result = nullptr) {
  BubbleFinder finder(console);
  RunWatch watch(console, finder.settings(), progress);
  finder.setConsole(watch);
  watch.startLoading();
  std::vector<const char*> argv = {"bubble-finder"};
  argv.insert(argv.end(), switches.begin(), switches.end());
  const std::string text =
      finder.run(static_cast<int>(argv.size()), argv.data(), pocketMap().data());
  watch.endRun();
  if (result != nullptr) *result = text;
  return watch.outcome();
}

TEST(RunWatchTest, ACompleteSearchReachesItsLastSeed) {
  FakeConsole console;
  ProgressLine off(stderr, false);
  std::string text;
  const RunOutcome outcome = runWatched({"-m3", "-x10", "-n40"}, console, off, &text);
  EXPECT_EQ(text, " 5:1:1:2:3:4:5:6;");
  EXPECT_TRUE(outcome.searched);
  EXPECT_TRUE(outcome.complete());
  EXPECT_EQ(outcome.lastSeed, 40u);
  EXPECT_EQ(outcome.seeds, 40u);
  EXPECT_EQ(console.output, "");
}

TEST(RunWatchTest, AFullListAndTheSpaceBarAreCaughtWithTheLastSeed) {
  FakeConsole full;
  ProgressLine off(stderr, false);
  // -m2: seed 1 gives the pocket and seed 2 a second bubble, which finds
  // the list of -r1 full.
  const RunOutcome filled = runWatched({"-m2", "-x10", "-n40", "-r1"}, full, off);
  EXPECT_EQ(filled.stoppedBy, StopCause::kMaxBubbles);
  EXPECT_EQ(filled.lastSeed, 2u);
  // The tool says so in its own words, with its own spelling of -r.
  EXPECT_EQ(full.output.find("Maximum bubbles (1) exceeded"), std::string::npos) << full.output;

  FakeConsole pressed;
  pressed.keys = {'x', ' '};
  const RunOutcome stopped = runWatched({"-m3", "-x10", "-n40"}, pressed, off);
  EXPECT_EQ(stopped.stoppedBy, StopCause::kKey);
  EXPECT_EQ(stopped.lastSeed, 0u);

  const RunOutcome none = runWatched({"-m3", "-x10", "-n40", "-u"}, pressed, off);
  EXPECT_FALSE(none.searched);
  EXPECT_TRUE(none.complete());
}

TEST(RunWatchTest, ProgressShowsEachPhaseInPlaceAndIsClearedAtTheEnd) {
  FakeConsole console;
  CapturedStream stream;
  {
    ProgressLine progress(stream.get(), true);
    runWatched({"-m3", "-x10", "-n40"}, console, progress);
  }
  const std::string text = stream.text();
  // Each phase in place of the one before, blanks covering a longer one.
  EXPECT_TRUE(
      text.starts_with("\rloading the map:              \rsearching: seed 0 of 40       "
                       "\rsearching: seed 0 of 40"))
      << text;
  EXPECT_NE(text.find("\rfiltering the found bubbles"), std::string::npos);
  EXPECT_EQ(visibleLine(text), "");
  EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(RunWatchTest, TheLibrarysOutputPassesUnchangedAndItsOpenLineIsEnded) {
  FakeConsole console;
  ProgressLine off(stderr, false);
  BubbleFinder finder(console);
  RunWatch watch(console, finder.settings(), off);
  watch.write("\b\b\b\b\b   50");
  watch.endRun();
  EXPECT_EQ(console.output, "\b\b\b\b\b   50\n");

  // On a terminal the counter writes into the blanks of the loading line,
  // which the end clears: no line is left behind.
  FakeConsole shown;
  CapturedStream stream;
  ProgressLine progress(stream.get(), true);
  RunWatch onLine(shown, finder.settings(), progress);
  onLine.startLoading();
  onLine.write("\b\b\b\b\b   50");
  EXPECT_EQ(visibleLine(stream.text() + shown.output), "loading the map:            50");
  onLine.endRun();
  EXPECT_EQ(shown.output, "\b\b\b\b\b   50");
  EXPECT_EQ(visibleLine(stream.text()), "");
}

}  // namespace
}  // namespace bubblefinder::tools
