#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/unset_allocator.h"
#include "bubbles/bubble_list.h"

namespace bubblefinder {
namespace {

// An array of `count` values left uninitialised, as
// make_unique_for_overwrite would leave it.
template <typename T>
std::unique_ptr<T[]> uninitialised(size_t count) {
  return std::unique_ptr<T[]>(new T[count]);
}

// total * at / count, rounded down, without overflow where size_t has 32
// bits. REQUIRES: at <= count, count < 2^32
size_t shareOf(size_t total, size_t at, size_t count) {
  return total / count * at +
         static_cast<size_t>(uint64_t{total % count} * uint64_t{at} / uint64_t{count});
}

// Raises `value` to `candidate` if that is larger.
template <typename T>
void raiseTo(std::atomic<T>& value, T candidate) {
  T seen = value.load();
  while (candidate > seen && !value.compare_exchange_weak(seen, candidate)) {
  }
}

// A summary of a set of sectors in 256 bits, one for each sector by a hash
// of its number. A set that holds another has every bit of the other's, so
// a run whose summary lacks a bit of a bubble's holds not all of its
// sectors: a test on one record that spares a walk over the run's sectors.
// The empty set's is SectorSignature{}; the default leaves the bits unset,
// so that an array of them is first touched by whoever writes it.
struct SectorSignature {
  static constexpr uint32_t kBits = 256;

  void add(uint16_t sector) {
    const uint32_t bit = (uint32_t{sector} * 40503u >> 8) % kBits;
    words[bit / 64] |= uint64_t{1} << (bit % 64);
  }
  // Whether a set with this summary may hold every sector of `other`'s.
  bool mayHoldAll(const SectorSignature& other) const {
    uint64_t lacking = 0;
    for (size_t w = 0; w < words.size(); ++w) lacking |= other.words[w] & ~words[w];
    return lacking == 0;
  }

  std::array<uint64_t, kBits / 64> words;
};

// Whether the sectors of `later` begin with all those of `earlier`. Bubbles
// that share their sectors in a list do, and are told by where they lie.
bool beginsWithSectorsOf(const BubbleView& later, const BubbleView& earlier) {
  if (later.sectorCount() < earlier.sectorCount()) return false;
  return earlier.sectors().data() == later.sectors().data() ||
         std::equal(earlier.sectors().begin(), earlier.sectors().end(), later.sectors().begin());
}

// The key of the runs that begin with a bubble: its first sector, or
// kEmptyKey for an empty bubble.
constexpr uint32_t kEmptyKey = 1u << 16;

// The found list cut into runs: stretches of consecutive bubbles whose
// sectors each begin with all the sectors of the bubble before, as the
// snapshots of one growth and its completed candidate do. The sector counts
// of a run never fall, its last bubble holds the sectors of all of them, and
// which of its bubbles covers which follows from their counts alone: of two
// bubbles of one run the longer holds every sector of the shorter, and two
// of the same length hold the same sectors. Whether a bubble begins a run
// depends on it and the bubble before alone, so the list is cut by ranges,
// through the runner when one is given; the records of the runs are then
// written group by group, on the filter's threads.
class Runs {
 public:
  // The runs of the list; the records of each are written by describe().
  Runs(const BubbleList& items, const RangeRunner& runner)
      : items_(items),
        runOf_(uninitialised<uint32_t>(items.size())),
        sectorCount_(uninitialised<uint32_t>(items.size())),
        entranceCount_(uninitialised<uint16_t>(items.size())),
        fewestEntrances_(uninitialised<uint16_t>(items.size())) {
    cut(runner);
    records_ = uninitialised<Record>(count());
  }

  // Writes the records of the runs from firstRun to endRun-1 and of their
  // bubbles, and returns the largest sector number in them. Calls for
  // different runs may run at the same time.
  uint16_t describe(uint32_t firstRun, uint32_t endRun) {
    uint16_t largest = 0;
    for (uint32_t run = firstRun; run < endRun; ++run) {
      // The fewest entrances of each bubble and those after it in its run.
      uint16_t fewest = UINT16_MAX;
      for (uint32_t i = end(run); i-- > begin(run);) {
        const BubbleView bubble = items_[i];
        runOf_[i] = run;
        sectorCount_[i] = static_cast<uint32_t>(bubble.sectorCount());
        entranceCount_[i] = static_cast<uint16_t>(bubble.entranceCount());
        fewest = std::min(fewest, entranceCount_[i]);
        fewestEntrances_[i] = fewest;
      }
      const std::span<const uint16_t> sectors = items_[end(run) - 1].sectors();
      Record record{SectorSignature{}, sectors.data(), static_cast<uint32_t>(sectors.size()),
                    fewest};
      for (uint16_t s : sectors) {
        largest = std::max(largest, s);
        record.signature.add(s);
      }
      records_[run] = record;
    }
    return largest;
  }
  // REQUIRES: every run described, the largest sector number in all of them
  void setLargestSector(uint16_t largest) { sectorValues_ = size_t{largest} + 1; }

  uint32_t count() const { return static_cast<uint32_t>(first_.size() - 1); }
  uint32_t begin(uint32_t run) const { return first_[run]; }
  uint32_t end(uint32_t run) const { return first_[run + 1]; }
  // The key of the run's first bubble.
  uint32_t key(uint32_t run) const { return keys_[run]; }
  // Whether a run begins with an empty bubble and goes on with others.
  bool anyEmptyThenNot() const { return emptyThenNot_; }
  uint32_t runOf(size_t i) const { return runOf_[i]; }
  // The sectors of every bubble of the run: those of its last one.
  // REQUIRES: the run described
  std::span<const uint16_t> sectors(uint32_t run) const {
    return {records_[run].sectors, records_[run].sectorCount};
  }
  // The summary of those sectors. REQUIRES: the run described
  const SectorSignature& signature(uint32_t run) const { return records_[run].signature; }
  // One more than the largest sector number in any of the runs: the size of
  // the per-sector scratch arrays, small for small maps.
  size_t sectorValues() const { return sectorValues_; }
  // Whether the run may hold a bubble with at least `sectors` sectors and at
  // most `entrances`: a test on one compact record per run.
  bool mayHold(uint32_t run, size_t sectors, size_t entrances) const {
    return records_[run].sectorCount >= sectors && records_[run].fewestEntrances <= entrances;
  }
  size_t sectorCount(size_t i) const { return sectorCount_[i]; }
  size_t entranceCount(size_t i) const { return entranceCount_[i]; }
  // The first bubble of the run with at least `sectors` sectors, or end().
  uint32_t firstWithAtLeast(uint32_t run, size_t sectors) const {
    const uint32_t* const counts = sectorCount_.get();
    const uint32_t* const at =
        std::partition_point(counts + begin(run), counts + end(run),
                             [sectors](uint32_t count) { return count < sectors; });
    return static_cast<uint32_t>(at - counts);
  }
  // The most sectors of a bubble of the run from `from` on with at most
  // `entrances`; 0 when there is none.
  size_t longestFewEnoughFrom(uint32_t run, uint32_t from, size_t entrances) const {
    if (!fewEnoughFrom(run, from, entrances)) return 0;
    // The last bubble with few enough entrances is the last whose fewest
    // from it on are few enough; those fewest never fall along the run.
    const uint16_t* const fewest = fewestEntrances_.get();
    const uint16_t* const after =
        std::partition_point(fewest + from, fewest + end(run),
                             [entrances](uint16_t count) { return count <= entrances; });
    return sectorCount_[static_cast<size_t>(after - fewest) - 1];
  }
  // Whether a bubble of the run from `from` on has at most `entrances`.
  bool fewEnoughFrom(uint32_t run, uint32_t from, size_t entrances) const {
    return from < end(run) && fewestEntrances_[from] <= entrances;
  }

 private:
  // The runs that begin in one range of bubbles.
  struct Cut {
    std::vector<uint32_t> firsts;
    std::vector<uint32_t> keys;
    bool emptyThenNot;
  };

  // Finds the first bubble and the key of every run, range by range, and
  // puts the ranges' findings together in order.
  void cut(const RangeRunner& runner) {
    const size_t n = items_.size();
    std::vector<Cut> cuts = madeByRanges<Cut>(runner, n, [&](size_t begin, size_t end) {
      Cut here{{}, {}, false};
      for (size_t i = begin; i < end; ++i) {
        const BubbleView bubble = items_[i];
        if (i != 0) {
          const BubbleView before = items_[i - 1];
          if (beginsWithSectorsOf(bubble, before)) {
            here.emptyThenNot |= before.sectorCount() == 0 && bubble.sectorCount() != 0;
            continue;
          }
        }
        here.firsts.push_back(static_cast<uint32_t>(i));
        here.keys.push_back(bubble.sectorCount() == 0 ? kEmptyKey : bubble.sectors().front());
      }
      return here;
    });
    if (cuts.size() == 1) {
      first_ = std::move(cuts.front().firsts);
      keys_ = std::move(cuts.front().keys);
      emptyThenNot_ = cuts.front().emptyThenNot;
    } else {
      size_t runs = 0;
      for (const Cut& piece : cuts) runs += piece.firsts.size();
      first_.reserve(runs + 1);
      keys_.reserve(runs);
      for (const Cut& piece : cuts) {
        first_.insert(first_.end(), piece.firsts.begin(), piece.firsts.end());
        keys_.insert(keys_.end(), piece.keys.begin(), piece.keys.end());
        emptyThenNot_ |= piece.emptyThenNot;
      }
    }
    first_.push_back(static_cast<uint32_t>(n));
  }

  // What the walks over many runs read of a run, in one cache line: the
  // summary of its sectors, where they lie and how many there are (its
  // longest bubble's), and the fewest entrances of its bubbles.
  struct alignas(64) Record {
    SectorSignature signature;
    const uint16_t* sectors;
    uint32_t sectorCount;
    uint32_t fewestEntrances;
  };

  const BubbleList& items_;
  std::vector<uint32_t> first_;
  std::vector<uint32_t> keys_;
  bool emptyThenNot_ = false;
  // By bubble, apart from the bubbles and as small as the list's own
  // records allow, for the walks over many runs. Left uninitialised until
  // describe() writes them, so that the threads describing the runs are the
  // first to touch their pages.
  std::unique_ptr<uint32_t[]> runOf_;
  std::unique_ptr<uint32_t[]> sectorCount_;
  std::unique_ptr<uint16_t[]> entranceCount_;
  std::unique_ptr<uint16_t[]> fewestEntrances_;
  // By run, apart from the list's records.
  std::unique_ptr<Record[]> records_;
  size_t sectorValues_ = 1;
};

// The runs cut into groups of consecutive runs such that equal bubbles
// always lie in one group: the first run of each group, then the count of
// runs. Equal bubbles begin with the same sector, and so do all the bubbles
// of a run that begins with a sector; when the runs of each first sector
// lie together, as the seeds of a search's list do, and the empty bubbles
// have runs of their own, those runs together are a group. Otherwise all
// the runs are one group.
std::vector<uint32_t> groupsOf(const Runs& runs) {
  if (runs.anyEmptyThenNot()) return {0, runs.count()};
  std::vector<uint32_t> firsts;
  std::vector<bool> seen(kEmptyKey + 1, false);
  uint32_t last = UINT32_MAX;
  for (uint32_t run = 0; run < runs.count(); ++run) {
    const uint32_t key = runs.key(run);
    if (key == last) continue;
    if (seen[key]) return {0, runs.count()};
    seen[key] = true;
    last = key;
    firsts.push_back(run);
  }
  firsts.push_back(runs.count());
  return firsts;
}

uint64_t mixed(uint64_t h, uint64_t v) {
  return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

// Marks, in a group of runs, every bubble that an equal bubble after it
// makes redundant and every one that another bubble of its own run covers.
// Its tables are kept from group to group.
class GroupFilter {
 public:
  GroupFilter(const BubbleList& items, Runs& runs, uint8_t* dropped)
      : items_(items), runs_(runs), dropped_(dropped) {}

  // Describes the runs too, and returns the largest sector number in them.
  // REQUIRES: every bubble equal to one of these runs' lies in them
  uint16_t filter(uint32_t firstRun, uint32_t endRun) {
    const uint16_t largest = runs_.describe(firstRun, endRun);
    std::fill(dropped_ + runs_.begin(firstRun), dropped_ + runs_.begin(endRun), uint8_t{0});
    dropEqualLater(firstRun, endRun);
    for (uint32_t run = firstRun; run < endRun; ++run) dropCoveredInRun(run);
    return largest;
  }

 private:
  // For every bubble, a hash of everything that equals() compares. The
  // sectors of a run are hashed once, as prefixes of its last bubble's.
  void hash(uint32_t firstRun, uint32_t endRun) {
    const uint32_t from = runs_.begin(firstRun);
    hashes_.resize(runs_.begin(endRun) - from);
    for (uint32_t run = firstRun; run < endRun; ++run) {
      const std::span<const uint16_t> sectors = runs_.sectors(run);
      uint64_t h = 0xcbf29ce484222325ull;
      size_t hashed = 0;
      for (uint32_t i = runs_.begin(run); i < runs_.end(run); ++i) {
        const BubbleView bubble = items_[i];
        for (; hashed < bubble.sectorCount(); ++hashed) h = mixed(h, sectors[hashed]);
        uint64_t whole = mixed(h, bubble.sectorCount());
        whole = mixed(whole, bubble.oneWayExitCount());
        whole = mixed(whole, bubble.entranceCount());
        hashes_[i - from] = mixed(whole, bubble.outsideEntry());
      }
    }
  }

  // Whether an equal bubble comes later: the representatives of the classes
  // of equal bubbles seen so far, walking from the end, in a flat table
  // with open addressing by their hashes.
  void dropEqualLater(uint32_t firstRun, uint32_t endRun) {
    const uint32_t from = runs_.begin(firstRun);
    const uint32_t count = runs_.begin(endRun) - from;
    if (count < 2) return;
    hash(firstRun, endRun);
    const size_t capacity = std::bit_ceil(size_t{2} * count);
    table_.assign(capacity, 0);  // a bubble's place plus one; 0: empty
    for (uint32_t k = count; k-- > 0;) {
      const uint64_t h = hashes_[k];
      size_t slot = static_cast<size_t>(h >> 7) & (capacity - 1);
      bool equalLater = false;
      for (; table_[slot] != 0; slot = (slot + 1) & (capacity - 1)) {
        const uint32_t j = table_[slot] - 1;
        if (hashes_[j] == h && items_[from + k].equals(items_[from + j])) {
          equalLater = true;
          break;
        }
      }
      if (equalLater) {
        dropped_[from + k] = 1;
      } else {
        table_[slot] = k + 1;
      }
    }
  }

  void dropCoveredInRun(uint32_t run) {
    for (uint32_t group = runs_.begin(run); group < runs_.end(run);) {
      // The bubbles of one length: the same sectors.
      const size_t sectors = items_[group].sectorCount();
      uint32_t longer = group;
      while (longer < runs_.end(run) && items_[longer].sectorCount() == sectors) ++longer;
      for (uint32_t a = group; a < longer; ++a) {
        const size_t entrances = items_[a].entranceCount();
        bool covered = runs_.fewEnoughFrom(run, longer, entrances);
        for (uint32_t b = group; b < longer && !covered; ++b) {
          covered = b != a && items_[b].entranceCount() <= entrances &&
                    !items_[a].sameCountsAs(items_[b]);
        }
        if (covered) dropped_[a] = 1;
      }
      group = longer;
    }
  }

  const BubbleList& items_;
  Runs& runs_;
  uint8_t* const dropped_;
  std::vector<uint64_t> hashes_;
  std::vector<uint32_t> table_;
};

// Describes the runs and marks every bubble that an equal one after it or
// another of its own run makes redundant, group by group: by ranges of
// bubbles, each taking the groups that begin in it, through the runner when
// one is given. Every bubble's mark is written.
void describeAndDropInRuns(const BubbleList& items, Runs& runs, const RangeRunner& runner,
                           uint8_t* dropped) {
  const std::vector<uint32_t> groups = groupsOf(runs);
  std::vector<uint32_t> groupStart(groups.size());
  for (size_t g = 0; g < groups.size(); ++g) groupStart[g] = runs.begin(groups[g]);
  std::atomic<uint16_t> largest{0};
  runByRanges(runner, items.size(), [&](size_t begin, size_t end) {
    GroupFilter filter(items, runs, dropped);
    uint16_t most = 0;
    size_t g = static_cast<size_t>(
        std::lower_bound(groupStart.begin(), groupStart.end() - 1, begin) - groupStart.begin());
    for (; g + 1 < groups.size() && groupStart[g] < end; ++g) {
      most = std::max(most, filter.filter(groups[g], groups[g + 1]));
    }
    raiseTo(largest, most);
  });
  runs.setLargestSector(largest.load());
}

// Which runs hold each sector, in order: a run is listed once for each time
// its sectors name the sector, which for a bubble of distinct sectors is
// once. Built on the calling thread without a runner. With one, the runs'
// sectors are first placed by ranges of runs into buckets of consecutive
// sector numbers, then each bucket is sorted by sector on its own: the same
// lists come out.
class SectorIndex {
 public:
  SectorIndex(const Runs& runs, size_t sectorValues, const RangeRunner& runner)
      : sectorValues_(sectorValues), begin_(uninitialised<size_t>(sectorValues + 2)) {
    if (runner) {
      buildByBuckets(runs, runner);
    } else {
      build(runs);
    }
  }

  size_t holderCount(uint16_t s) const { return begin_[s + 1u] - begin_[s]; }
  std::span<const uint32_t> holders(uint16_t s) const {
    return {holders_.get() + begin_[s], holderCount(s)};
  }
  // The most runs listed for one sector.
  size_t mostHolders() const { return mostHolders_; }

 private:
  static constexpr unsigned kBucketBits = 8;
  static constexpr size_t kBucketValues = size_t{1} << kBucketBits;

  void build(const Runs& runs) {
    std::fill(begin_.get(), begin_.get() + sectorValues_ + 2, size_t{0});
    for (uint32_t run = 0; run < runs.count(); ++run) {
      for (uint16_t s : runs.sectors(run)) ++begin_[s + 2u];
    }
    for (size_t k = 2; k < sectorValues_ + 2; ++k) {
      mostHolders_ = std::max(mostHolders_, begin_[k]);
      begin_[k] += begin_[k - 1];
    }
    // begin_[s + 1] is the beginning of sector s, and then, as its holders
    // are placed, its end: the beginning of s + 1.
    holders_ = uninitialised<uint32_t>(begin_[sectorValues_ + 1]);
    for (uint32_t run = 0; run < runs.count(); ++run) {
      for (uint16_t s : runs.sectors(run)) holders_[begin_[s + 1u]++] = run;
    }
  }

  // The runs from `begin` to `end`, and how many of their sectors fall in
  // each bucket; then where the next of them goes in each bucket.
  struct Slice {
    size_t begin;
    size_t end;
    std::vector<size_t> next;
  };

  void buildByBuckets(const Runs& runs, const RangeRunner& runner) {
    const size_t buckets = (sectorValues_ + kBucketValues - 1) >> kBucketBits;
    size_t total = 0;
    for (uint32_t run = 0; run < runs.count(); ++run) total += runs.sectors(run).size();
    holders_ = uninitialised<uint32_t>(total);
    // The low bits of the sector of each holder, while it lies in its bucket.
    const std::unique_ptr<uint8_t[]> low = uninitialised<uint8_t>(total);
    std::vector<Slice> slices =
        madeByRanges<Slice>(runner, runs.count(), [&](size_t begin, size_t end) {
          if (begin == end) return std::optional<Slice>();
          // The holders are placed all over the arrays, by every range at once:
          // each range first touches a share of their pages, so that no page is
          // first touched by several threads at the same time.
          const size_t from = shareOf(total, begin, runs.count());
          const size_t to = shareOf(total, end, runs.count());
          touchPages(holders_.get(), from, to);
          touchPages(low.get(), from, to);
          Slice slice{begin, end, std::vector<size_t>(buckets, 0)};
          for (size_t run = begin; run < end; ++run) {
            for (uint16_t s : runs.sectors(static_cast<uint32_t>(run)))
              ++slice.next[s >> kBucketBits];
          }
          return std::optional<Slice>(std::move(slice));
        });
    // Each bucket holds the sectors of the slices in their order.
    std::vector<size_t> bucketBegin(buckets + 1, 0);
    for (size_t b = 0; b < buckets; ++b) {
      size_t at = bucketBegin[b];
      for (Slice& slice : slices) at += std::exchange(slice.next[b], at);
      bucketBegin[b + 1] = at;
    }
    runByRanges(runner, runs.count(), [&](size_t begin, size_t end) {
      // The slices that begin in this range.
      auto slice = std::lower_bound(slices.begin(), slices.end(), begin,
                                    [](const Slice& a, size_t at) { return a.begin < at; });
      for (; slice != slices.end() && slice->begin < end; ++slice) {
        for (size_t run = slice->begin; run < slice->end; ++run) {
          for (uint16_t s : runs.sectors(static_cast<uint32_t>(run))) {
            const size_t at = slice->next[s >> kBucketBits]++;
            holders_[at] = static_cast<uint32_t>(run);
            low[at] = static_cast<uint8_t>(s & (kBucketValues - 1));
          }
        }
      }
    });
    std::atomic<size_t> most{0};
    runByRanges(runner, sectorValues_, [&](size_t begin, size_t end) {
      std::vector<uint32_t> held;
      size_t mostHere = 0;
      // The buckets that begin in this range of sector numbers.
      for (size_t b = (begin + kBucketValues - 1) >> kBucketBits; b << kBucketBits < end; ++b) {
        mostHere =
            std::max(mostHere, sortBucket(b, bucketBegin[b], bucketBegin[b + 1], low.get(), held));
      }
      raiseTo(most, mostHere);
    });
    mostHolders_ = most.load();
    begin_[sectorValues_] = total;
    begin_[sectorValues_ + 1] = total;
  }

  // Sorts the holders of bucket b, which lie from `from` to `to` in the
  // order of their runs, by sector, keeping that order within each sector,
  // and writes where each of its sectors begins; returns the most holders
  // of one of them. `held` is room for a copy.
  size_t sortBucket(size_t b, size_t from, size_t to, const uint8_t* low,
                    std::vector<uint32_t>& held) {
    size_t next[kBucketValues] = {};
    for (size_t k = from; k < to; ++k) ++next[low[k]];
    const size_t first = b << kBucketBits;
    const size_t values = std::min(kBucketValues, sectorValues_ - first);
    size_t most = 0;
    size_t at = from;
    for (size_t v = 0; v < kBucketValues; ++v) {
      most = std::max(most, next[v]);
      if (v < values) begin_[first + v] = at;
      at += std::exchange(next[v], at);
    }
    held.assign(holders_.get() + from, holders_.get() + to);
    for (size_t k = from; k < to; ++k) holders_[next[low[k]]++] = held[k - from];
    return most;
  }

  const size_t sectorValues_;
  std::unique_ptr<size_t[]> begin_;
  std::unique_ptr<uint32_t[]> holders_;
  size_t mostHolders_ = 0;
};

// Whether a bubble of another run than its own covers bubble i without being
// equal to it. A cover holds every sector of i, so the runs that hold i's
// rarest sector are all the candidates, and only those whose signature has
// every bit of i's are walked; in each, the bubbles that hold all of i's
// sectors are those longer than the position of the last of them to appear
// in the run. The tests only read the list, the runs and the index; what
// each test marks lies in a Scratch of its caller's, so that tests with
// scratches of their own may run at the same time.
class CrossRunCovers {
 public:
  // The stamps of the tests of one caller, by sector: at least the stamp of
  // the tests of the current bubble's run for the sectors of the bubbles
  // tested so far, and that of the pass over a run once counted in it. The
  // bubbles of a run are tested in order, and each holds the sectors of the
  // one before: what was found of those sectors, which of them is the
  // rarest and their signature, is kept for the next bubble of the run.
  class Scratch {
   public:
    explicit Scratch(const CrossRunCovers& covers)
        : mark_(covers.sectorValues_, 0), mostPasses_(covers.index_.mostHolders()) {}

   private:
    friend class CrossRunCovers;

    // Readies the tests for bubble i of `run`: anew, with a stamp above
    // every stamp given before, unless the last test was of a bubble before
    // it in the same run, and always when there is no longer room for a
    // pass over every run listed for one sector, when the stamps start
    // afresh.
    void startTest(size_t i, uint32_t run) {
      if (tag_ > UINT32_MAX - mostPasses_ - 1) {
        std::fill(mark_.begin(), mark_.end(), 0);
        tag_ = 0;
        run_ = kNoRun;
      }
      const bool goesOn = run == run_ && i > tested_;
      tested_ = i;
      if (goesOn) return;
      run_ = run;
      query_ = ++tag_;
      stamped_ = 0;
      distinct_ = 0;
      rarest_ = 0;
      signature_ = SectorSignature{};
    }
    // The stamp of a pass over one run of the current test.
    uint32_t startPass() { return ++tag_; }

    static constexpr uint32_t kNoRun = UINT32_MAX;
    std::vector<uint32_t> mark_;
    const size_t mostPasses_;
    uint32_t tag_ = 0;
    // The run of the bubbles tested since the tests' stamp was given, the
    // last of them, and what was found of their sectors: how many lead the
    // run's bubbles' sectors, how many of those differ, the rarest and
    // their signature.
    uint32_t run_ = kNoRun;
    size_t tested_ = 0;
    uint32_t query_ = 0;
    size_t stamped_ = 0;
    size_t distinct_ = 0;
    uint16_t rarest_ = 0;
    SectorSignature signature_{};
  };

  // Builds the index through the runner when one is given.
  CrossRunCovers(const BubbleList& items, const Runs& runs, const RangeRunner& runner)
      : items_(items),
        runs_(runs),
        index_(runs, runs.sectorValues(), runner),
        sectorValues_(runs.sectorValues()) {}

  // Marks dropped every bubble i from begin to end-1 that is neither
  // dropped already nor empty and that a bubble of another run covers, with
  // the scratch given.
  void testRange(size_t begin, size_t end, Scratch& scratch, uint8_t* dropped) const {
    for (size_t i = begin; i < end; ++i) {
      if (dropped[i] == 0 && items_[i].sectorCount() != 0 && coveredElsewhere(i, scratch)) {
        dropped[i] = 1;
      }
    }
  }

 private:
  // REQUIRES: the bubble has at least one sector
  bool coveredElsewhere(size_t i, Scratch& scratch) const {
    const BubbleView bubble = items_[i];
    scratch.startTest(i, runs_.runOf(i));
    const uint32_t query = scratch.query_;
    // Held apart from the scratch, so that a stamp written is never taken
    // to change where the stamps lie.
    uint32_t* const mark = scratch.mark_.data();
    // The sectors this bubble adds to those of its run's bubbles tested
    // before it, and of them all the one held by the fewest runs.
    size_t distinct = scratch.distinct_;
    uint16_t rarest = scratch.rarest_;
    SectorSignature signature = scratch.signature_;
    for (const uint16_t s : bubble.sectors().subspan(scratch.stamped_)) {
      if (mark[s] >= query) continue;
      signature.add(s);
      mark[s] = query;
      ++distinct;
      if (distinct == 1 || index_.holderCount(s) < index_.holderCount(rarest)) rarest = s;
    }
    scratch.stamped_ = bubble.sectorCount();
    scratch.distinct_ = distinct;
    scratch.rarest_ = rarest;
    scratch.signature_ = signature;
    const size_t sectors = bubble.sectorCount();
    const size_t entrances = bubble.entranceCount();
    for (const uint32_t run : index_.holders(rarest)) {
      if (run == runs_.runOf(i) || !runs_.mayHold(run, sectors, entrances) ||
          !runs_.signature(run).mayHoldAll(signature)) {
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

// Marks dropped every bubble from begin to end-1 that is empty and not
// dropped already and that another bubble covers: any with no more entrances
// that is not equal to it.
void dropCoveredEmpty(const BubbleList& items, size_t begin, size_t end, uint8_t* dropped) {
  for (size_t i = begin; i < end; ++i) {
    if (dropped[i] != 0) continue;
    const BubbleView bubble = items[i];
    if (bubble.sectorCount() != 0) continue;
    for (size_t j = 0; j < items.size() && dropped[i] == 0; ++j) {
      dropped[i] =
          j != i && !bubble.equals(items[j]) && items[j].entranceCount() <= bubble.entranceCount();
    }
  }
}

// Whether a copy of `later` appended right after one of `earlier` shares its
// sectors: when it begins with all of them, and there are some.
bool sharesSectors(const BubbleView& earlier, const BubbleView& later) {
  return earlier.sectorCount() != 0 && beginsWithSectorsOf(later, earlier);
}

}  // namespace

void BubbleList::appendUnmarked(const BubbleList& from, uint8_t* marks, const RangeRunner& runner) {
  constexpr uint8_t kShares = 2;
  const size_t sectorRoom = from.sectorRoom_;
  const size_t entranceRoom = from.entranceRoom_;
  // The bubbles copied from one range of `from`: how many, the first and the
  // last, and the numbers their copies take in the stores, the first one's
  // sectors counted whole; then where the copies go.
  struct Piece {
    size_t begin;
    size_t end;
    size_t copies = 0;
    size_t first = 0;
    size_t last = 0;
    size_t sectors = 0;
    size_t entrances = 0;
    size_t entryAt = 0;
    size_t sectorAt = 0;
    size_t entranceAt = 0;
    // The sector count of the copy before the first, when the first shares.
    size_t sharedBefore = 0;
  };
  std::vector<Piece> pieces =
      madeByRanges<Piece>(runner, from.size(), [&](size_t begin, size_t end) {
        Piece piece{begin, end};
        for (size_t i = begin; i < end; ++i) {
          if (marks[i] != 0) continue;
          const BubbleView bubble = from[i];
          size_t sectors = std::max(sectorRoom, bubble.sectorCount());
          if (piece.copies == 0) {
            piece.first = i;
          } else if (sectorRoom == 0 && sharesSectors(from[piece.last], bubble)) {
            marks[i] = kShares;
            sectors -= from[piece.last].sectorCount();
          }
          piece.sectors += sectors;
          piece.entrances += std::max(entranceRoom, bubble.entranceCount());
          piece.last = i;
          ++piece.copies;
        }
        if (piece.copies == 0) return std::optional<Piece>();
        return std::optional<Piece>(piece);
      });
  size_t copies = 0;
  size_t sectors = 0;
  size_t entrances = 0;
  size_t taken = 0;
  for (Piece& piece : pieces) {
    if (entries_.size() + copies >= capacity_) break;
    if (taken > 0 && sectorRoom == 0) {
      const BubbleView before = from[pieces[taken - 1].last];
      if (sharesSectors(before, from[piece.first])) {
        marks[piece.first] = kShares;
        piece.sharedBefore = before.sectorCount();
        piece.sectors -= piece.sharedBefore;
      }
    }
    piece.entryAt = entries_.size() + copies;
    piece.sectorAt = sectors;
    piece.entranceAt = entrances;
    // The last piece taken may fill the list before its end.
    piece.copies = std::min<size_t>(piece.copies, capacity_ - piece.entryAt);
    copies += piece.copies;
    sectors += piece.sectors;
    entrances += piece.entrances;
    ++taken;
  }
  pieces.resize(taken);
  const size_t entryBegin = entries_.size();
  entries_.resize(entryBegin + copies);
  uint16_t* const sectorBlock = sectors_.take(sectors);
  uint16_t* const entranceBlock = entrances_.take(entrances);
  runByRanges(runner, from.size(), [&](size_t begin, size_t end) {
    // The pieces that begin in this range.
    auto piece = std::lower_bound(pieces.begin(), pieces.end(), begin,
                                  [](const Piece& a, size_t at) { return a.begin < at; });
    for (; piece != pieces.end() && piece->begin < end; ++piece) {
      size_t sectorAt = piece->sectorAt;
      size_t entranceAt = piece->entranceAt;
      size_t before = piece->sharedBefore;
      size_t i = piece->first;
      for (size_t k = piece->entryAt; k < piece->entryAt + piece->copies; ++i) {
        if (marks[i] == 1) continue;
        const BubbleView bubble = from[i];
        const std::span<const uint16_t> own = bubble.sectors();
        const uint16_t* sectorsAt = nullptr;
        if (marks[i] == kShares) {
          std::copy(own.begin() + static_cast<std::ptrdiff_t>(before), own.end(),
                    sectorBlock + sectorAt);
          sectorsAt = sectorBlock + (sectorAt - before);
          sectorAt += own.size() - before;
        } else if (const size_t room = std::max(sectorRoom, own.size()); room != 0) {
          std::copy(own.begin(), own.end(), sectorBlock + sectorAt);
          sectorsAt = sectorBlock + sectorAt;
          sectorAt += room;
        }
        const std::span<const uint16_t> gates = bubble.entrances();
        const uint16_t* entrancesAt = nullptr;
        if (const size_t room = std::max(entranceRoom, gates.size()); room != 0) {
          std::copy(gates.begin(), gates.end(), entranceBlock + entranceAt);
          entrancesAt = entranceBlock + entranceAt;
          entranceAt += room;
        }
        entries_[k++] = Entry(sectorsAt, entrancesAt, static_cast<uint32_t>(own.size()),
                              static_cast<uint32_t>(bubble.oneWayExitCount()),
                              static_cast<uint16_t>(gates.size()), bubble.outsideEntry());
        before = own.size();
      }
    }
  });
}

void BubbleList::filterInto(BubbleList& filtered, const RangeRunner& runner) const {
  const size_t n = size();
  Runs runs(*this, runner);
  // One byte per bubble, so that ranges marked at the same time never share
  // a word.
  const std::unique_ptr<uint8_t[]> dropped = uninitialised<uint8_t>(n);
  describeAndDropInRuns(*this, runs, runner, dropped.get());
  const CrossRunCovers covers(*this, runs, runner);
  // The scratches of the ranges tested at the same time, each kept for the
  // ranges after.
  std::mutex lock;
  std::vector<std::unique_ptr<CrossRunCovers::Scratch>> scratches;
  runByRanges(runner, n, [&](size_t begin, size_t end) {
    std::unique_ptr<CrossRunCovers::Scratch> scratch;
    {
      const std::lock_guard<std::mutex> guard(lock);
      if (!scratches.empty()) {
        scratch = std::move(scratches.back());
        scratches.pop_back();
      }
    }
    if (!scratch) scratch = std::make_unique<CrossRunCovers::Scratch>(covers);
    covers.testRange(begin, end, *scratch, dropped.get());
    dropCoveredEmpty(*this, begin, end, dropped.get());
    const std::lock_guard<std::mutex> guard(lock);
    scratches.push_back(std::move(scratch));
  });
  filtered.appendUnmarked(*this, dropped.get(), runner);
}

}  // namespace bubblefinder
