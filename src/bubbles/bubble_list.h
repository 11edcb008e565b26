// A list of bubbles with a capacity, held compactly, and the filter that
// removes the redundant ones.
#ifndef BUBBLEFINDER_BUBBLES_BUBBLE_LIST_H_
#define BUBBLEFINDER_BUBBLES_BUBBLE_LIST_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/range_runner.h"
#include "bubbles/bubble.h"

namespace bubblefinder {

// Owns its bubbles, in the order appended. Their sector numbers lie in one
// store of 16-bit numbers, in blocks that never move, and their entrances in
// another: no allocation per bubble. A bubble whose sectors begin with all
// those of the bubble appended just before it, as the next snapshot of one
// growth does, shares them and stores only the sectors it adds, unless the
// bubbles' arrays are preallocated: each then gets the full-size room of its
// limits. Grows as bubbles arrive: no room is reserved for the capacity up
// front, and the number of bubbles is not limited to 16 bits. A list made
// by join() keeps the stores of the lists it joined, where their bubbles lie.
class BubbleList {
 public:
  explicit BubbleList(uint32_t capacity) : capacity_(capacity) {}
  BubbleList(BubbleList&&) noexcept = default;
  BubbleList& operator=(BubbleList&&) noexcept = default;

  uint32_t capacity() const { return capacity_; }
  size_t size() const { return entries_.size(); }
  bool full() const { return entries_.size() >= capacity_; }
  // False, with the list unchanged, when it is full.
  // REQUIRES: fewer than 2^32 sectors and one-way exits, fewer than 2^16
  // entrances
  bool append(const BubbleLimits& limits, std::span<const uint16_t> sectors,
              std::span<const uint16_t> entrances, size_t oneWayExitCount, uint8_t outsideEntry);
  bool append(const Bubble& bubble);
  BubbleView operator[](size_t i) const {
    const Entry& e = entries_[i];
    return {
        {e.sectors, e.sectorCount}, {e.entrances, e.entranceCount}, e.oneWayExits, e.outsideEntry};
  }

  // A stretch of the bubbles of one of the lists joined: those from `begin`
  // to `end` of parts[part].
  struct Stretch {
    size_t part;
    size_t begin;
    size_t end;
  };
  // Appends the bubbles of the stretches, in their order, until the list is
  // full, and returns how many it took. It takes over the stores of the
  // parts, which are left empty: the bubbles stay where they lie and only
  // their records are copied, through `runner` when one is given. The list
  // then holds what appending those bubbles one by one would have left,
  // save for where their sectors lie.
  // REQUIRES: the list is empty; the parts were filled with the same
  // limits; the stretches lie within their parts
  size_t join(std::vector<BubbleList>& parts, std::span<const Stretch> stretches,
              const RangeRunner& runner = {});

  // Appends to `filtered` a copy of every bubble that no other bubble of this
  // list makes redundant: of equal bubbles only the last survives, and a
  // bubble covered by another, not equal one is dropped. Order is kept.
  // Every step over the whole list (the cut into growths, the work on each
  // growth's bubbles, the index of the sectors, the tests for covers by
  // bubbles of other growths and the copies) goes through `runner` when one
  // is given, by ranges; without, they run on the calling thread. The
  // result, and where the copies' sectors lie, is the same either way.
  // REQUIRES: filtered is empty
  void filterInto(BubbleList& filtered, const RangeRunner& runner = {}) const;

  // The result text: one space, then the text of every bubble in order.
  // Through `runner` when one is given, each range of bubbles is written
  // at its place in the text, once the ranges' lengths are known.
  std::string resultText(const RangeRunner& runner = {}) const;

 private:
  struct Entry {
    // Uninitialised, so that room for the records of a join is written only
    // once, by whoever copies them there.
    Entry() {}
    Entry(const uint16_t* sectorsAt, const uint16_t* entrancesAt, uint32_t sectorsHeld,
          uint32_t exits, uint16_t entrancesHeld, uint8_t entry)
        : sectors(sectorsAt),
          entrances(entrancesAt),
          sectorCount(sectorsHeld),
          oneWayExits(exits),
          entranceCount(entrancesHeld),
          outsideEntry(entry) {}

    const uint16_t* sectors;
    const uint16_t* entrances;
    uint32_t sectorCount;
    uint32_t oneWayExits;
    uint16_t entranceCount;
    uint8_t outsideEntry;
  };

  // Sector numbers in blocks that are never moved or given back before the
  // list goes.
  class Store {
   public:
    // Room for `count` numbers, after the last ones taken.
    uint16_t* take(size_t count);
    // Whether `count` more numbers fit right after the last ones taken.
    bool fits(size_t count) const { return count <= room_ - used_; }
    // Where the next numbers taken would go, if they fit.
    const uint16_t* next() const {
      return blocks_.empty() ? nullptr : blocks_.back().get() + used_;
    }

   private:
    std::vector<std::unique_ptr<uint16_t[]>> blocks_;
    size_t used_ = 0;
    size_t room_ = 0;
  };

  // Appends a copy with room for at least `sectorRoom` sectors and
  // `entranceRoom` entrances; 0 and 0 for no room beyond the contents.
  bool appendCopy(const BubbleView& bubble, size_t sectorRoom, size_t entranceRoom);
  // Appends, until the list is full, a copy of every bubble of `from` whose
  // mark is 0, in order, with the room that `from` gives its bubbles; each
  // copy shares the sectors of the copy before when it begins with all of
  // them and no room is given. The places of all copies are worked out
  // first, then the copies are made by ranges, through `runner` when one is
  // given. The marks of the bubbles copied become 0 or, for a copy that
  // shares, 2.
  // REQUIRES: the list is empty; marks are 0 or 1
  void appendUnmarked(const BubbleList& from, uint8_t* marks, const RangeRunner& runner);

  std::vector<Entry> entries_;
  Store sectors_;
  Store entrances_;
  // The stores of the lists joined into this one, which hold the sectors
  // and entrances of the bubbles taken from them.
  std::vector<Store> joined_;
  // The room of the preallocated bubbles of the list, which their copies
  // in the filtered list get too.
  size_t sectorRoom_ = 0;
  size_t entranceRoom_ = 0;
  uint32_t capacity_;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_BUBBLES_BUBBLE_LIST_H_
