#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "bubbles/bubble_list.h"

namespace bubblefinder {
namespace {

// One more than the largest sector number in any of the bubbles: the size of
// the per-sector scratch arrays, small for small maps.
size_t sectorValues(const std::vector<Bubble>& items) {
  uint16_t largest = 0;
  for (const Bubble& bubble : items) {
    for (uint16_t s : bubble.sectors()) largest = std::max(largest, s);
  }
  return size_t{largest} + 1;
}

// A hash of everything that equals() compares.
uint64_t equalityHash(const Bubble& bubble) {
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  };
  mix(bubble.sectorCount());
  mix(bubble.oneWayExitCount());
  mix(bubble.entranceCount());
  mix(bubble.outsideEntry());
  for (uint16_t s : bubble.sectors()) mix(s);
  return h;
}

// For every bubble, whether an equal bubble comes later in the list.
std::vector<bool> equalLater(const std::vector<Bubble>& items) {
  std::vector<bool> dropped(items.size(), false);
  // Representatives of the classes of equal bubbles seen so far, walking
  // from the end, by hash.
  std::unordered_multimap<uint64_t, size_t> later;
  later.reserve(items.size());
  for (size_t i = items.size(); i-- > 0;) {
    const uint64_t hash = equalityHash(items[i]);
    const auto [begin, end] = later.equal_range(hash);
    for (auto it = begin; it != end; ++it) {
      if (items[i].equals(items[it->second])) {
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
  SectorIndex(const std::vector<Bubble>& items, size_t sectorValues)
      : begin_(sectorValues + 1, 0) {
    std::vector<uint32_t> lastSeen(sectorValues, UINT32_MAX);
    for (uint32_t j = 0; j < items.size(); ++j) {
      for (uint16_t s : items[j].sectors()) {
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
    for (uint32_t j = 0; j < items.size(); ++j) {
      for (uint16_t s : items[j].sectors()) {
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
  std::vector<bool> dropped = equalLater(items_);
  const size_t values = sectorValues(items_);
  const SectorIndex index(items_, values);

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
    for (uint16_t s : bubble.sectors()) {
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
        dropped[i] = j != i && !bubble.equals(items_[j]) &&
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
      for (uint16_t s : other.sectors()) {
        if (inCovered[s] == tag && counted[s] != countTag) {
          counted[s] = countTag;
          ++held;
        }
      }
      if (held == distinct && !bubble.equals(other)) {
        dropped[i] = true;
        break;
      }
    }
    if (!dropped[i]) filtered.append(bubble);
  }
}

}  // namespace bubblefinder
