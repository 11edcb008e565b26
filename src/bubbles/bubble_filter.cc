#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bubbles/bubble_list.h"

namespace bubblefinder {
namespace {

// The found list cut into runs: stretches of consecutive bubbles whose
// sectors each begin with all the sectors of the bubble before, as the
// snapshots of one growth and its completed candidate do. The sector counts
// of a run never fall, its last bubble holds the sectors of all of them, and
// which of its bubbles covers which follows from their counts alone: of two
// bubbles of one run the longer holds every sector of the shorter, and two
// of the same length hold the same sectors.
class Runs {
 public:
  explicit Runs(const BubbleList& items)
      : items_(items),
        runOf_(items.size()),
        sectorCount_(items.size()),
        entranceCount_(items.size()),
        fewestEntrances_(items.size()) {
    for (uint32_t i = 0; i < items.size(); ++i) {
      if (i == 0 || !extends(items[i - 1], items[i])) first_.push_back(i);
      runOf_[i] = static_cast<uint32_t>(first_.size() - 1);
      sectorCount_[i] = static_cast<uint32_t>(items[i].sectorCount());
      entranceCount_[i] = static_cast<uint32_t>(items[i].entranceCount());
    }
    first_.push_back(static_cast<uint32_t>(items.size()));
    // The fewest entrances of each bubble and those after it in its run.
    summaries_.resize(count());
    for (uint32_t run = 0; run < count(); ++run) {
      uint32_t fewest = UINT32_MAX;
      for (uint32_t i = end(run); i-- > begin(run);) {
        fewest = std::min(fewest, entranceCount_[i]);
        fewestEntrances_[i] = fewest;
      }
      summaries_[run] = {sectorCount_[end(run) - 1], fewest};
    }
  }

  uint32_t count() const { return static_cast<uint32_t>(first_.size() - 1); }
  uint32_t begin(uint32_t run) const { return first_[run]; }
  uint32_t end(uint32_t run) const { return first_[run + 1]; }
  uint32_t runOf(size_t i) const { return runOf_[i]; }
  // The sectors of every bubble of the run: those of its last one.
  std::span<const uint16_t> sectors(uint32_t run) const { return items_[end(run) - 1].sectors(); }
  // Whether the run may hold a bubble with at least `sectors` sectors and at
  // most `entrances`: a test on one compact record per run.
  bool mayHold(uint32_t run, size_t sectors, size_t entrances) const {
    return summaries_[run].longest >= sectors && summaries_[run].fewestEntrances <= entrances;
  }
  size_t sectorCount(size_t i) const { return sectorCount_[i]; }
  size_t entranceCount(size_t i) const { return entranceCount_[i]; }
  // The first bubble of the run with at least `sectors` sectors, or end().
  uint32_t firstWithAtLeast(uint32_t run, size_t sectors) const {
    const auto at =
        std::partition_point(sectorCount_.begin() + static_cast<std::ptrdiff_t>(begin(run)),
                             sectorCount_.begin() + static_cast<std::ptrdiff_t>(end(run)),
                             [sectors](uint32_t count) { return count < sectors; });
    return static_cast<uint32_t>(at - sectorCount_.begin());
  }
  // The most sectors of a bubble of the run from `from` on with at most
  // `entrances`; 0 when there is none.
  size_t longestFewEnoughFrom(uint32_t run, uint32_t from, size_t entrances) const {
    if (!fewEnoughFrom(run, from, entrances)) return 0;
    uint32_t j = end(run) - 1;
    while (entranceCount_[j] > entrances) --j;
    return sectorCount_[j];
  }
  // Whether a bubble of the run from `from` on has at most `entrances`.
  bool fewEnoughFrom(uint32_t run, uint32_t from, size_t entrances) const {
    return from < end(run) && fewestEntrances_[from] <= entrances;
  }

 private:
  // Bubbles that share their sectors in the list begin with the same ones.
  static bool extends(const BubbleView& earlier, const BubbleView& later) {
    if (later.sectorCount() < earlier.sectorCount()) return false;
    return earlier.sectors().data() == later.sectors().data() ||
           std::equal(earlier.sectors().begin(), earlier.sectors().end(), later.sectors().begin());
  }

  const BubbleList& items_;
  std::vector<uint32_t> runOf_;
  std::vector<uint32_t> first_;
  // By bubble, apart from the bubbles and as small as the list's own
  // records allow, for the walks over many runs.
  std::vector<uint32_t> sectorCount_;
  std::vector<uint32_t> entranceCount_;
  std::vector<uint32_t> fewestEntrances_;
  struct Summary {
    uint32_t longest;
    uint32_t fewestEntrances;
  };
  std::vector<Summary> summaries_;
};

uint64_t mixed(uint64_t h, uint64_t v) {
  return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

// For every bubble, a hash of everything that equals() compares. The sectors
// of a run are hashed once, as prefixes of its last bubble's.
std::vector<uint64_t> equalityHashes(const BubbleList& items, const Runs& runs) {
  std::vector<uint64_t> hashes(items.size());
  for (uint32_t run = 0; run < runs.count(); ++run) {
    const std::span<const uint16_t> sectors = runs.sectors(run);
    uint64_t h = 0xcbf29ce484222325ull;
    size_t hashed = 0;
    for (uint32_t i = runs.begin(run); i < runs.end(run); ++i) {
      const BubbleView bubble = items[i];
      for (; hashed < bubble.sectorCount(); ++hashed) h = mixed(h, sectors[hashed]);
      uint64_t whole = mixed(h, bubble.sectorCount());
      whole = mixed(whole, bubble.oneWayExitCount());
      whole = mixed(whole, bubble.entranceCount());
      hashes[i] = mixed(whole, bubble.outsideEntry());
    }
  }
  return hashes;
}

// For every bubble, whether an equal bubble comes later in the list: the
// representatives of the classes of equal bubbles seen so far, walking from
// the end, in a flat table with open addressing by their hashes.
std::vector<bool> equalLater(const BubbleList& items, const Runs& runs) {
  const std::vector<uint64_t> hashes = equalityHashes(items, runs);
  std::vector<bool> dropped(items.size(), false);
  const size_t capacity = std::bit_ceil(std::max<size_t>(2 * items.size(), 2));
  std::vector<uint32_t> table(capacity, 0);  // a bubble's index plus one; 0: empty
  for (size_t i = items.size(); i-- > 0;) {
    size_t slot = static_cast<size_t>(hashes[i] >> 7) & (capacity - 1);
    for (; table[slot] != 0; slot = (slot + 1) & (capacity - 1)) {
      const uint32_t j = table[slot] - 1;
      if (hashes[j] == hashes[i] && items[i].equals(items[j])) {
        dropped[i] = true;
        break;
      }
    }
    if (!dropped[i]) table[slot] = static_cast<uint32_t>(i + 1);
  }
  return dropped;
}

// Drops every bubble that another bubble of its own run covers.
void dropCoveredInRuns(const BubbleList& items, const Runs& runs, std::vector<bool>& dropped) {
  for (uint32_t run = 0; run < runs.count(); ++run) {
    for (uint32_t group = runs.begin(run); group < runs.end(run);) {
      // The bubbles of one length: the same sectors.
      const size_t sectors = items[group].sectorCount();
      uint32_t longer = group;
      while (longer < runs.end(run) && items[longer].sectorCount() == sectors) ++longer;
      for (uint32_t a = group; a < longer; ++a) {
        const size_t entrances = items[a].entranceCount();
        bool covered = runs.fewEnoughFrom(run, longer, entrances);
        for (uint32_t b = group; b < longer && !covered; ++b) {
          covered =
              b != a && items[b].entranceCount() <= entrances && !items[a].sameCountsAs(items[b]);
        }
        if (covered) dropped[a] = true;
      }
      group = longer;
    }
  }
}

// Which runs hold each sector, each run listed once per sector, in order.
class SectorIndex {
 public:
  SectorIndex(const Runs& runs, size_t sectorValues) : begin_(sectorValues + 1, 0) {
    std::vector<uint32_t> lastSeen(sectorValues, UINT32_MAX);
    for (uint32_t run = 0; run < runs.count(); ++run) {
      for (uint16_t s : runs.sectors(run)) {
        if (lastSeen[s] != run) {
          lastSeen[s] = run;
          ++begin_[s + 1u];
        }
      }
    }
    for (size_t s = 0; s < sectorValues; ++s) begin_[s + 1] += begin_[s];
    holders_.resize(begin_[sectorValues]);
    std::vector<size_t> next(begin_.begin(), begin_.end() - 1);
    std::fill(lastSeen.begin(), lastSeen.end(), UINT32_MAX);
    for (uint32_t run = 0; run < runs.count(); ++run) {
      for (uint16_t s : runs.sectors(run)) {
        if (lastSeen[s] != run) {
          lastSeen[s] = run;
          holders_[next[s]++] = run;
        }
      }
    }
  }

  size_t holderCount(uint16_t s) const { return begin_[s + 1u] - begin_[s]; }
  std::span<const uint32_t> holders(uint16_t s) const {
    return {holders_.data() + begin_[s], holderCount(s)};
  }

 private:
  std::vector<size_t> begin_;
  std::vector<uint32_t> holders_;
};

// One more than the largest sector number in any of the runs: the size of
// the per-sector scratch arrays, small for small maps.
size_t sectorValues(const Runs& runs) {
  uint16_t largest = 0;
  for (uint32_t run = 0; run < runs.count(); ++run) {
    for (uint16_t s : runs.sectors(run)) largest = std::max(largest, s);
  }
  return size_t{largest} + 1;
}

// Whether a bubble of another run than its own covers bubble i without being
// equal to it. A cover holds every sector of i, so the runs that hold i's
// rarest sector are all the candidates; in each, the bubbles that hold all of
// i's sectors are those longer than the position of the last of them to
// appear in the run. The tests only read the list, the runs and the index;
// what each test marks lies in a Scratch of its caller's, so that tests with
// scratches of their own may run at the same time.
class CrossRunCovers {
 public:
  // The stamps of the tests of one caller. By sector: at least the stamp of
  // the current test for its bubble's sectors, and that of the pass over a
  // run once counted in it. By run: the stamp of the current test when the
  // run holds its second rarest sector.
  class Scratch {
   public:
    explicit Scratch(const CrossRunCovers& covers)
        : mark_(covers.sectorValues_, 0), runMark_(covers.runs_.count(), 0) {}

   private:
    friend class CrossRunCovers;

    // The stamp of a new test, above every stamp given before; the stamps
    // start afresh while there is no longer room for one pass over every run.
    uint32_t startTest() {
      if (tag_ > UINT32_MAX - runMark_.size() - 1) {
        std::fill(mark_.begin(), mark_.end(), 0);
        std::fill(runMark_.begin(), runMark_.end(), 0);
        tag_ = 0;
      }
      return ++tag_;
    }
    // The stamp of a pass over one run of the current test.
    uint32_t startPass() { return ++tag_; }

    std::vector<uint32_t> mark_;
    std::vector<uint32_t> runMark_;
    uint32_t tag_ = 0;
  };

  CrossRunCovers(const BubbleList& items, const Runs& runs, size_t sectorValues)
      : items_(items), runs_(runs), index_(runs, sectorValues), sectorValues_(sectorValues) {}

  // Sets covered[i] for every bubble i from begin to end-1 that is neither
  // dropped already nor empty, with a scratch of its own.
  void testRange(size_t begin, size_t end, const std::vector<bool>& dropped,
                 std::vector<uint8_t>& covered) const {
    Scratch scratch(*this);
    for (size_t i = begin; i < end; ++i) {
      if (!dropped[i] && items_[i].sectorCount() != 0) covered[i] = coveredElsewhere(i, scratch);
    }
  }

 private:
  // REQUIRES: the bubble has at least one sector
  bool coveredElsewhere(size_t i, Scratch& scratch) const {
    const BubbleView bubble = items_[i];
    const uint32_t query = scratch.startTest();
    // Held apart from the scratch, so that a stamp written is never taken
    // to change where the stamps lie.
    uint32_t* const mark = scratch.mark_.data();
    uint32_t* const runMark = scratch.runMark_.data();
    size_t distinct = 0;
    // The two sectors of the bubble held by the fewest runs.
    uint16_t rarest = 0;
    uint16_t second = 0;
    for (uint16_t s : bubble.sectors()) {
      if (mark[s] == query) continue;
      mark[s] = query;
      ++distinct;
      if (distinct == 1 || index_.holderCount(s) < index_.holderCount(rarest)) {
        second = rarest;
        rarest = s;
      } else if (distinct == 2 || index_.holderCount(s) < index_.holderCount(second)) {
        second = s;
      }
    }
    // Runs that hold the second as well.
    if (distinct > 1) {
      for (const uint32_t run : index_.holders(second)) runMark[run] = query;
    }
    const size_t sectors = bubble.sectorCount();
    const size_t entrances = bubble.entranceCount();
    for (const uint32_t run : index_.holders(rarest)) {
      if (run == runs_.runOf(i) || (distinct > 1 && runMark[run] != query) ||
          !runs_.mayHold(run, sectors, entrances)) {
        continue;
      }
      // Only a bubble of the run with enough sectors and few enough
      // entrances can cover i; it must hold i's sectors among its first.
      const size_t longest =
          runs_.longestFewEnoughFrom(run, runs_.firstWithAtLeast(run, sectors), entrances);
      if (longest == 0) continue;
      // The position in the run after which it holds all of i's sectors.
      const uint32_t pass = scratch.startPass();
      size_t held = 0;
      size_t holdsAllFrom = 0;
      const std::span<const uint16_t> runSectors = runs_.sectors(run).first(longest);
      for (; holdsAllFrom < longest && distinct - held <= longest - holdsAllFrom;) {
        const uint16_t s = runSectors[holdsAllFrom++];
        if (mark[s] >= query && mark[s] != pass) {
          mark[s] = pass;
          if (++held == distinct) break;
        }
      }
      if (held != distinct) continue;
      if (coveredInRun(i, run, std::max(sectors, holdsAllFrom))) return true;
    }
    return false;
  }

  // Whether a bubble of the run with at least `least` sectors, all of i's
  // among them, covers i without being equal to it.
  bool coveredInRun(size_t i, uint32_t run, size_t least) const {
    const BubbleView bubble = items_[i];
    const size_t entrances = bubble.entranceCount();
    const uint32_t from = runs_.firstWithAtLeast(run, least);
    if (least > bubble.sectorCount()) return runs_.fewEnoughFrom(run, from, entrances);
    // Those of i's own length may be equal to it; the longer ones cannot.
    const uint32_t longer = runs_.firstWithAtLeast(run, least + 1);
    if (runs_.fewEnoughFrom(run, longer, entrances)) return true;
    for (uint32_t j = from; j < longer; ++j) {
      if (runs_.entranceCount(j) <= entrances && !bubble.equals(items_[j])) return true;
    }
    return false;
  }

  const BubbleList& items_;
  const Runs& runs_;
  const SectorIndex index_;
  const size_t sectorValues_;
};

}  // namespace

void BubbleList::filterInto(BubbleList& filtered, const RangeRunner& runner) const {
  const size_t n = size();
  const Runs runs(*this);
  std::vector<bool> dropped = equalLater(*this, runs);
  dropCoveredInRuns(*this, runs, dropped);
  const CrossRunCovers covers(*this, runs, sectorValues(runs));
  // Written by range, one byte per bubble, so that ranges tested at the
  // same time never share a word.
  std::vector<uint8_t> covered(n, 0);
  const auto testRange = [&](size_t begin, size_t end) {
    covers.testRange(begin, end, dropped, covered);
  };
  if (runner) {
    runner(n, testRange);
  } else {
    testRange(0, n);
  }
  for (size_t i = 0; i < n; ++i) {
    if (dropped[i]) continue;
    const BubbleView bubble = (*this)[i];
    if (bubble.sectorCount() == 0) {
      // An empty bubble is covered by every other bubble with no more
      // entrances that is not equal to it.
      for (size_t j = 0; j < n && !dropped[i]; ++j) {
        dropped[i] = j != i && !bubble.equals((*this)[j]) &&
                     (*this)[j].entranceCount() <= bubble.entranceCount();
      }
    } else {
      dropped[i] = covered[i] != 0;
    }
    if (!dropped[i]) filtered.appendCopy(bubble, sectorRoom_, entranceRoom_);
  }
}

}  // namespace bubblefinder
