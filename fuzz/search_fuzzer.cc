// Fuzzes the bubble search against the plain search of testing/plain_search.h
// on road-like maps: chains, rings, ladders, grids, trees, hubs and stars
// hung on one another, as a road network's streets and junctions are, with
// a few one-way warps, sectors without data or unexplored, and warps of a
// sector to itself. Large size limits (the far-side walks start at 1,000
// sectors), several entrances and every mode flag come from the input,
// which is small: a few bytes make a map of a thousand sectors.
//
// The input: six bytes of settings, then three bytes for each piece of the
// map (see settingsOf() and MapBuilder below). The found lists must be equal
// bubble for bubble; the search in ranges of seeds must find the same; the
// filter must keep the same whether it runs in one piece or in ranges; each
// bubble built up sector by sector must equal the one recorded; the console
// must receive the full-list message when the list fills, and nothing else;
// and a space typed before the search must stop it before its first seed,
// the keys after it flushed. The console is the process's own
// (StdioConsole): its text goes to a temporary file, and standard input is a
// pseudo-terminal of the target's, into which it types the keys.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "base/settings.h"
#include "bubbles/bubble.h"
#include "bubbles/bubble_list.h"
#include "fuzz_support.h"
#include "platform/console.h"
#include "search/bubble_search.h"
#include "search/one_way_marks.h"
#include "sectors/sector_map.h"
#include "testing/fake_console.h"
#include "testing/plain_search.h"

namespace {

using bubblefinder::Bubble;
using bubblefinder::BubbleLimits;
using bubblefinder::BubbleList;
using bubblefinder::BubbleSearch;
using bubblefinder::BubbleView;
using bubblefinder::SearchSettings;
using bubblefinder::SectorMap;
using bubblefinder::StdioConsole;
using bubblefinder::fuzz::fail;
using bubblefinder::testing::FakeConsole;
using bubblefinder::testing::PlainBubble;

// The plain search grows every candidate to its end, so that its work grows
// with the map times the size limit: on maps of this many sectors, with the
// largest size limits, a search of growths that record nothing (the case the
// far-side walks are for) still takes about a second.
constexpr uint32_t kLargestMap = 1200;

// Beyond this many expansions the plain search is given up, and the search
// under test is only run, under the sanitizers, not compared: a map of long
// chains in oneWayEntryMode would otherwise take the plain search several
// seconds.
constexpr uint64_t kMostPlainExpansions = 1000000;

// Counts the plain search's expansions, throwing past the limit.
struct ExpansionBudget {
  struct Spent {};
  uint64_t left = kMostPlainExpansions;
  void candidateSeeded() {}
  void expansionBegun() {
    if (--left == 0) throw Spent{};
  }
  void snapshotTaken() {}
};

// The input bytes in turn; zeros once they run out.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
  uint8_t next() { return at_ < bytes_.size() ? static_cast<uint8_t>(bytes_[at_++]) : 0; }
  bool empty() const { return at_ >= bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// Standard input as a pseudo-terminal whose other end the target holds, so
// that the search watches real keys: set up once per process, in
// non-canonical mode without echo, so that typed keys can be waited for
// and nothing comes back. Without pseudo-terminals the keys are those of a
// FakeConsole instead.
class Keyboard {
 public:
  static Keyboard& get() {
    static Keyboard keyboard;
    return keyboard;
  }
  ~Keyboard() {
    if (typing_ >= 0) close(typing_);
  }
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  bool ready() const { return typing_ >= 0; }
  // Types the keys and waits until the terminal has them. REQUIRES: ready()
  void type(std::string_view keys) {
    if (write(typing_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()) ||
        !keysWaiting(1000)) {
      fail("the keyboard's terminal did not take the keys", keys);
    }
  }
  // Whether a key waits on standard input within `milliseconds`.
  static bool keysWaiting(int milliseconds) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, milliseconds) > 0 && (input.revents & POLLIN) != 0;
  }

 private:
  Keyboard() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return;
    const char* name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    const int terminal = name == nullptr ? -1 : open(name, O_RDWR | O_NOCTTY);
    termios mode{};
    bool ready = terminal >= 0 && tcgetattr(terminal, &mode) == 0;
    mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    ready = ready && tcsetattr(terminal, TCSANOW, &mode) == 0 && dup2(terminal, STDIN_FILENO) >= 0;
    if (terminal >= 0) close(terminal);
    if (ready) {
      typing_ = master;
    } else {
      close(master);
    }
  }

  // The terminal's other end, or -1 without a terminal.
  int typing_ = -1;
};

// A temporary file as the console's stream, read back after the search.
class ConsoleFile {
 public:
  ConsoleFile() : file_(std::tmpfile()) {
    if (file_ == nullptr) fail("no temporary file for the console", "");
  }
  ~ConsoleFile() { std::fclose(file_); }
  ConsoleFile(const ConsoleFile&) = delete;
  ConsoleFile& operator=(const ConsoleFile&) = delete;

  std::FILE* stream() { return file_; }
  std::string text() {
    std::string all;
    std::rewind(file_);
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
      all.append(buffer, got);
    return all;
  }

 private:
  std::FILE* file_;
};

// The settings, from six bytes, always ones that pass the bubble check:
//   0: bit 0 "-t", 1 "-a", 2 "-f", 3 "-g"; bit 4 a large size limit; bit 5
//      few bubbles ("-r" from byte 5); bit 6 a space waiting on the console
//   1: maxEntrances, 0 to 7 (0 is left by a rejected "-e")
//   2: maxSectors: 997 to 1124 with a large size limit, else 2 to 101
//   3: minSectors, 2 to 17, or with a large size limit 2 to 1022 in steps
//      of four, so that short growths record nothing
//   4: entranceMultiplier, 2.0 to 5.75 in quarters, or 1000 from 240 up
//   5: maxBubbles with few bubbles, 1 to 64; else the default 1024
struct FuzzedSettings {
  SearchSettings settings;
  bool spaceWaiting = false;
};

FuzzedSettings settingsOf(Bytes& in) {
  FuzzedSettings fuzzed;
  SearchSettings& s = fuzzed.settings;
  const uint8_t flags = in.next();
  s.singleNeighbourMode = (flags & 1u) != 0 ? 1 : 0;
  s.exploredOnly = (flags & 2u) != 0 ? 1 : 0;
  s.oneWayEntryMode = (flags & 4u) != 0 ? 1 : 0;
  s.preallocationMode = (flags & 8u) != 0 ? 1 : 0;
  const bool large = (flags & 16u) != 0;
  const bool fewBubbles = (flags & 32u) != 0;
  fuzzed.spaceWaiting = (flags & 64u) != 0;
  s.maxEntrances = static_cast<uint8_t>(in.next() % 8);
  const uint8_t size = in.next();
  s.maxSectors = static_cast<uint16_t>(large ? 997 + size % 128 : 2 + size % 100);
  s.maxEntrances = static_cast<uint8_t>(std::min<int>(s.maxEntrances, s.maxSectors - 2));
  const uint8_t least = in.next();
  s.minSectors = static_cast<uint16_t>(large ? 2 + 4 * least : 2 + least % 16);
  s.minSectors = static_cast<uint16_t>(std::min<int>(s.minSectors, s.maxSectors - s.maxEntrances));
  const uint8_t multiplier = in.next();
  s.entranceMultiplier =
      multiplier >= 240 ? 1000.0f : 2.0f + 0.25f * static_cast<float>(multiplier % 16);
  const uint8_t bubbles = in.next();
  s.maxBubbles = fewBubbles ? 1u + bubbles % 64 : 1024u;
  return fuzzed;
}

// Builds the map piece by piece. Each piece hangs on a sector made before:
//   byte 0: bits 0-2 the kind: a chain from that sector; a ring back to it;
//           a ladder (two chains with rungs, a street of city blocks); a
//           grid eight sectors wide (a town); a tree of junctions; a chain
//           whose sectors each also have a one-way warp into it (a hub,
//           whose incoming warps no record holds); a star of short chains;
//           a chain whose last sector is not explored;
//           bit 3: four times as long; bit 4: the first link is one-way;
//           bit 5: the last sector has no data (no outgoing warps); bit 6:
//           the last sector is joined to another sector made before; bit 7:
//           the last sector has a warp to itself
//   byte 1: the length, 1 to 256 (times four)
//   byte 2: the sector it hangs on, as a fraction of those made so far; 255
//           the last one made, the end of the piece before
class MapBuilder {
 public:
  MapBuilder() : warps_(2) { explored_.push_back(1); }

  void addPiece(uint8_t kind, uint8_t length, uint8_t at) {
    const uint32_t made = sectors();
    const uint32_t anchor = at == 255 ? made : 1 + at * made / 256;
    uint32_t n = (uint32_t{length} + 1) * ((kind & 8u) != 0 ? 4 : 1);
    n = std::min(n, kLargestMap - made);
    if (n == 0) return;
    const bool oneWayFirst = (kind & 16u) != 0;
    // The piece's sectors are made in order from first: piece k is first + k.
    const uint32_t first = made + 1;
    for (uint32_t k = 0; k < n; ++k) newSector();
    const uint32_t last = first + n - 1;
    join(anchor, first, oneWayFirst);
    switch (kind & 7u) {
      case 0:  // chain
      case 7:  // chain whose last sector is not explored
      case 1:  // ring
      case 5:  // hub
        for (uint32_t s = first + 1; s <= last; ++s) join(s - 1, s, false);
        if ((kind & 7u) == 1) join(last, anchor, false);
        if ((kind & 7u) == 5) {
          for (uint32_t s = first; s <= last; ++s) warp(s, anchor);
        }
        if ((kind & 7u) == 7) explored_[last - 1] = 0;
        break;
      case 2:  // ladder: even places on one side, odd ones on the other
        for (uint32_t k = 1; k < n; ++k) {
          if (k >= 2) join(first + k - 2, first + k, false);
          if (k % 2 == 1) join(first + k - 1, first + k, false);
        }
        break;
      case 3:  // grid
        for (uint32_t k = 1; k < n; ++k) {
          if (k % 8 != 0) join(first + k - 1, first + k, false);
          if (k >= 8) join(first + k - 8, first + k, false);
        }
        break;
      case 4:  // tree
        for (uint32_t k = 1; k < n; ++k) join(first + (k - 1) / 2, first + k, false);
        break;
      case 6:  // star of chains of three
        for (uint32_t k = 1; k < n; ++k) join(k % 3 == 0 ? first : first + k - 1, first + k, false);
        break;
    }
    if ((kind & 64u) != 0) join(last, 1 + (at ^ 0x5Au) * made / 256, false);
    if ((kind & 128u) != 0) warp(last, last);
    if ((kind & 32u) != 0) warps_[last].clear();
  }

  uint32_t sectors() const { return static_cast<uint32_t>(explored_.size()); }

  // Loads the map into `map`, of `total` sectors (at least sectors()).
  void load(SectorMap& map, uint16_t total) const {
    map.resize(total);
    for (uint32_t s = 1; s <= total; ++s) {
      map.sector(static_cast<uint16_t>(s)).explored = s <= sectors() ? explored_[s - 1] : 1;
    }
    for (uint32_t s = 1; s < warps_.size(); ++s) {
      // A seventh warp is refused, as the loaders refuse it.
      for (const uint32_t to : warps_[s]) {
        (void)map.addWarp(static_cast<uint16_t>(s), static_cast<uint16_t>(to));
      }
    }
  }

 private:
  void newSector() {
    explored_.push_back(1);
    warps_.emplace_back();
  }
  void warp(uint32_t from, uint32_t to) { warps_[from].push_back(to); }
  void join(uint32_t a, uint32_t b, bool oneWay) {
    warp(a, b);
    if (!oneWay) warp(b, a);
  }

  // By sector number, from 1.
  std::vector<std::vector<uint32_t>> warps_;
  std::vector<uint8_t> explored_;
};

std::string describe(const BubbleView& b) {
  return b.toText() + " exits " + std::to_string(b.oneWayExitCount()) + " outside entry " +
         std::to_string(b.outsideEntry());
}

std::string describe(const PlainBubble& b) {
  std::string text;
  for (const uint16_t s : b.sectors) text += std::to_string(s) + ",";
  text += " entrances ";
  for (const uint16_t s : b.entrances) text += std::to_string(s) + ",";
  return text + " exits " + std::to_string(b.oneWayExits) + " outside entry " +
         std::to_string(b.outsideEntry);
}

bool same(const BubbleView& fast, const PlainBubble& plain) {
  return std::ranges::equal(fast.sectors(), plain.sectors) &&
         std::ranges::equal(fast.entrances(), plain.entrances) &&
         fast.oneWayExitCount() == plain.oneWayExits && fast.outsideEntry() == plain.outsideEntry;
}

void checkSameBubbles(const BubbleList& found, const std::vector<PlainBubble>& plain) {
  if (found.size() != plain.size()) {
    fail("the search found " + std::to_string(found.size()) + " bubbles, the plain search " +
             std::to_string(plain.size()),
         "");
  }
  for (size_t i = 0; i < plain.size(); ++i) {
    if (!same(found[i], plain[i])) {
      fail("bubble " + std::to_string(i) + " differs from the plain search's " + describe(plain[i]),
           describe(found[i]));
    }
  }
}

// The first bubbles, each built up sector by sector, entrance by entrance,
// and copied, equal the ones recorded; the small ones also read the same as
// text and cover them. Only a few, and the scans only on small ones: on a
// large size limit, checking every bubble so would take longer than both
// searches.
void checkBubblesBuiltUp(const BubbleList& found, const std::vector<PlainBubble>& plain,
                         const BubbleLimits& limits) {
  constexpr size_t kMostBuiltUp = 32;
  constexpr size_t kMostScanned = 64;
  // The seed is every bubble's first entrance, also with a maxEntrances of 0
  // left by a rejected "-e".
  BubbleLimits building = limits;
  building.maxEntranceCount = std::max<size_t>(building.maxEntranceCount, 1);
  for (size_t i = 0; i < std::min(plain.size(), kMostBuiltUp); ++i) {
    const PlainBubble& p = plain[i];
    Bubble built(building);
    for (const uint16_t s : p.sectors) {
      if (!built.addSector(s)) fail("a recorded bubble's sectors do not fit its limits", "");
    }
    for (const uint16_t s : p.entrances) {
      if (!built.addEntrance(s)) fail("a recorded bubble's entrances do not fit its limits", "");
    }
    for (size_t k = 0; k < p.oneWayExits; ++k) built.addOneWayExit(p.sectors.front());
    if (p.outsideEntry != 0) built.markOutsideEntry();
    const Bubble copy(built);
    const BubbleView recorded = found[i];
    if (!copy.equals(built) || !built.view().equals(recorded) || !copy.sameCountsAs(built)) {
      fail("a bubble built up differs from the one recorded", describe(recorded));
    }
    if (p.sectors.size() > kMostScanned) continue;
    if (copy.toText() != recorded.toText() || !built.covers(copy) ||
        !recorded.covers(copy.view())) {
      fail("a bubble built up does not cover the one recorded", describe(recorded));
    }
    for (const uint16_t s : p.sectors) {
      if (!copy.contains(s)) fail("a bubble built up lacks one of its sectors", describe(recorded));
    }
    for (const uint16_t s : p.entrances) {
      if (!copy.isEntrance(s)) {
        fail("a bubble built up lacks one of its entrances", describe(recorded));
      }
    }
  }
}

// The filter in three ranges, the last first, as threads may run it.
void backwardsInThree(size_t count, const std::function<void(size_t, size_t)>& work) {
  const size_t a = count / 3;
  const size_t b = 2 * count / 3;
  work(b, count);
  work(a, b);
  work(0, a);
}

// The search over the seeds in three ranges, each with its own found list,
// gives the same bubbles in the same order as one search over all of them,
// when the list does not fill up. Only with small size limits, where it costs
// little: the ranges change nothing in how a candidate grows.
void checkSearchInRanges(const SectorMap& map, const SearchSettings& settings,
                         const BubbleLimits& limits, const BubbleList& found) {
  constexpr size_t kLargestLimitInRanges = 200;
  if (found.full() || limits.maxSectorCount > kLargestLimitInRanges) return;
  const uint32_t n = settings.totalSectors;
  const uint32_t cuts[] = {1, 1 + n / 3, 1 + 2 * n / 3, n + 1};
  FakeConsole console;
  BubbleSearch search(map, settings, limits, console);
  const std::atomic<bool> stop{false};
  size_t at = 0;
  for (size_t r = 0; r + 1 < std::size(cuts); ++r) {
    BubbleList part(settings.maxBubbles);
    const BubbleSearch::SeedsSearched searched =
        search.searchSeeds(cuts[r], cuts[r + 1], part, stop);
    if (searched.full || searched.next != cuts[r + 1]) {
      fail("a search of a range of seeds ended early", "");
    }
    for (size_t i = 0; i < part.size(); ++i, ++at) {
      if (at >= found.size() || !part[i].equals(found[at])) {
        fail("the search in ranges of seeds found another bubble", describe(part[i]));
      }
    }
  }
  if (at != found.size()) fail("the search in ranges of seeds found fewer bubbles", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(std::string_view(reinterpret_cast<const char*>(data), size));
  const FuzzedSettings fuzzed = settingsOf(in);
  MapBuilder builder;
  while (!in.empty() && builder.sectors() < kLargestMap) {
    const uint8_t kind = in.next();
    const uint8_t length = in.next();
    builder.addPiece(kind, length, in.next());
  }
  SearchSettings settings = fuzzed.settings;
  settings.totalSectors =
      static_cast<uint16_t>(std::max<uint32_t>(builder.sectors(), settings.maxSectors));
  SectorMap map;
  builder.load(map, settings.totalSectors);
  bubblefinder::markOneWayWarps(map, settings.totalSectors);
  const BubbleLimits limits = bubblefinder::bubbleLimits(settings);

  BubbleList found(settings.maxBubbles);
  if (fuzzed.spaceWaiting) {
    // Keys before the space are read and dropped, those after it flushed.
    Keyboard& keyboard = Keyboard::get();
    if (keyboard.ready()) {
      keyboard.type("x y");
      StdioConsole console(stdout);
      BubbleSearch(map, settings, limits, console).searchBubbles(found);
      if (Keyboard::keysWaiting(0)) fail("the keys after the space were not flushed", "");
    } else {
      FakeConsole console;
      console.keys = {'x', ' ', 'y'};
      BubbleSearch(map, settings, limits, console).searchBubbles(found);
    }
    if (found.size() != 0)
      fail("a space waiting before the first seed did not stop the search", "");
    return 0;
  }
  ConsoleFile output;
  StdioConsole console(output.stream());
  BubbleSearch(map, settings, limits, console).searchBubbles(found);
  std::vector<PlainBubble> plain;
  try {
    ExpansionBudget budget;
    plain = bubblefinder::testing::PlainSearch<ExpansionBudget>(map, settings, budget).run();
  } catch (const ExpansionBudget::Spent&) {
    return 0;
  }
  checkSameBubbles(found, plain);
  const std::string written = output.text();
  if (!written.empty() &&
      (written != bubblefinder::fullListMessage(settings.maxBubbles) || !found.full())) {
    fail("the search wrote something other than the full-list message", written);
  }
  checkBubblesBuiltUp(found, plain, limits);
  checkSearchInRanges(map, settings, limits, found);

  // The filter compares every pair of bubbles: in ranges only on short lists,
  // where its cost stays below that of the searches.
  constexpr size_t kMostFilteredTwice = 128;
  BubbleList filtered(settings.maxBubbles);
  found.filterInto(filtered);
  const std::string text = filtered.resultText();
  if (found.size() <= kMostFilteredTwice) {
    BubbleList byRanges(settings.maxBubbles);
    found.filterInto(byRanges, backwardsInThree);
    if (text != byRanges.resultText()) {
      fail("the filter in ranges keeps other bubbles", byRanges.resultText());
    }
  }
  return 0;
}
