#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "bubbles/bubble_list.h"

namespace bubblefinder {
namespace {

// The sectors of every bubble of a list, one after the other in one array.
// The filter walks them many times, and walks them here rather than in the
// bubbles' own blocks, which preallocated bubbles spread over several times
// the memory.
class SectorLists {
 public:
  explicit SectorLists(const std::vector<Bubble>& items) {
    size_t total = 0;
    for (const Bubble& bubble : items) total += bubble.sectorCount();
    sectors_.reserve(total);
    begin_.reserve(items.size() + 1);
    begin_.push_back(0);
    for (const Bubble& bubble : items) {
      sectors_.insert(sectors_.end(), bubble.sectors().begin(), bubble.sectors().end());
      begin_.push_back(sectors_.size());
    }
  }

  std::span<const uint16_t> of(size_t j) const {
    return {sectors_.data() + begin_[j], begin_[j + 1] - begin_[j]};
  }
  std::span<const uint16_t> all() const { return sectors_; }

 private:
  std::vector<uint16_t> sectors_;
  std::vector<size_t> begin_;
};

// Bubble::equals, on the sectors as the lists hold them.
bool equal(const std::vector<Bubble>& items, const SectorLists& lists, size_t a, size_t b) {
  return items[a].sameCountsAs(items[b]) && std::ranges::equal(lists.of(a), lists.of(b));
}

// One more than the largest sector number in any of the bubbles: the size of
// the per-sector scratch arrays, small for small maps.
size_t sectorValues(const SectorLists& lists) {
  uint16_t largest = 0;
  for (uint16_t s : lists.all()) largest = std::max(largest, s);
  return size_t{largest} + 1;
}

// A hash of everything that equals() compares.
uint64_t equalityHash(const Bubble& bubble, std::span<const uint16_t> sectors) {
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  };
  mix(bubble.sectorCount());
  mix(bubble.oneWayExitCount());
  mix(bubble.entranceCount());
  mix(bubble.outsideEntry());
  for (uint16_t s : sectors) mix(s);
  return h;
}

// For every bubble, whether an equal bubble comes later in the list.
std::vector<bool> equalLater(const std::vector<Bubble>& items, const SectorLists& lists) {
  std::vector<bool> dropped(items.size(), false);
  // Representatives of the classes of equal bubbles seen so far, walking
  // from the end, by hash.
  std::unordered_multimap<uint64_t, size_t> later;
  later.reserve(items.size());
  for (size_t i = items.size(); i-- > 0;) {
    const uint64_t hash = equalityHash(items[i], lists.of(i));
    const auto [begin, end] = later.equal_range(hash);
    for (auto it = begin; it != end; ++it) {
      if (equal(items, lists, i, it->second)) {
        dropped[i] = true;
        break;
      }
    }
    if (!dropped[i]) later.emplace(hash, i);
  }
  return dropped;
}

// Which bubbles hold each sector, each bubble listed once per sector, in
// list order.
class SectorIndex {
 public:
  SectorIndex(const SectorLists& lists, size_t count, size_t sectorValues)
      : begin_(sectorValues + 1, 0) {
    std::vector<uint32_t> lastSeen(sectorValues, UINT32_MAX);
    for (uint32_t j = 0; j < count; ++j) {
      for (uint16_t s : lists.of(j)) {
        if (lastSeen[s] != j) {
          lastSeen[s] = j;
          ++begin_[s + 1u];
        }
      }
    }
    for (size_t s = 0; s < sectorValues; ++s) begin_[s + 1] += begin_[s];
    holders_.resize(begin_[sectorValues]);
    std::vector<uint32_t> next(begin_.begin(), begin_.end() - 1);
    std::fill(lastSeen.begin(), lastSeen.end(), UINT32_MAX);
    for (uint32_t j = 0; j < count; ++j) {
      for (uint16_t s : lists.of(j)) {
        if (lastSeen[s] != j) {
          lastSeen[s] = j;
          holders_[next[s]++] = j;
        }
      }
    }
  }

  size_t holderCount(uint16_t s) const { return begin_[s + 1u] - begin_[s]; }
  const uint32_t* holdersBegin(uint16_t s) const { return holders_.data() + begin_[s]; }
  const uint32_t* holdersEnd(uint16_t s) const { return holders_.data() + begin_[s + 1u]; }

 private:
  std::vector<uint32_t> begin_;
  std::vector<uint32_t> holders_;
};

}  // namespace

void BubbleList::filterInto(BubbleList& filtered) const {
  const size_t n = items_.size();
  const SectorLists lists(items_);
  std::vector<bool> dropped = equalLater(items_, lists);
  const size_t values = sectorValues(lists);
  const SectorIndex index(lists, n, values);

  // Stamps: the sectors of the covered candidate, and the sectors of a
  // possible cover already counted.
  std::vector<uint32_t> inCovered(values, 0);
  std::vector<uint64_t> counted(values, 0);
  uint64_t countTag = 0;

  for (size_t i = 0; i < n; ++i) {
    if (dropped[i]) continue;
    const Bubble& bubble = items_[i];
    const auto tag = static_cast<uint32_t>(i + 1);
    size_t distinct = 0;
    uint16_t rarest = 0;
    size_t rarestCount = SIZE_MAX;
    for (uint16_t s : lists.of(i)) {
      if (inCovered[s] == tag) continue;
      inCovered[s] = tag;
      ++distinct;
      if (index.holderCount(s) < rarestCount) {
        rarestCount = index.holderCount(s);
        rarest = s;
      }
    }
    if (distinct == 0) {
      // An empty bubble is covered by every other bubble with no more
      // entrances that is not equal to it.
      for (size_t j = 0; j < n && !dropped[i]; ++j) {
        dropped[i] = j != i && !equal(items_, lists, i, j) &&
                     items_[j].entranceCount() <= bubble.entranceCount();
      }
      if (!dropped[i]) filtered.append(bubble);
      continue;
    }
    // A cover holds every sector of the bubble, so the holders of its rarest
    // sector are all the candidates.
    for (const uint32_t* it = index.holdersBegin(rarest); it != index.holdersEnd(rarest); ++it) {
      const Bubble& other = items_[*it];
      if (*it == i || other.sectorCount() < bubble.sectorCount() ||
          other.entranceCount() > bubble.entranceCount()) {
        continue;
      }
      ++countTag;
      size_t held = 0;
      for (uint16_t s : lists.of(*it)) {
        if (inCovered[s] == tag && counted[s] != countTag) {
          counted[s] = countTag;
          ++held;
        }
      }
      if (held == distinct && !equal(items_, lists, i, *it)) {
        dropped[i] = true;
        break;
      }
    }
    if (!dropped[i]) filtered.append(bubble);
  }
}

}  // namespace bubblefinder
