#include "search/far_side_growths.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace bubblefinder {

FarSideGrowths::FarSideGrowths(const SearchGraph& graph, const FarSideWalks& walks)
    : graph_(graph),
      walks_(walks),
      blocks_(walks.blocks()),
      list_(walks.sizeLimit() + SearchGraph::kSlots + 1),
      seenBy_(size_t{graph.sectorCount()} + 1, 0) {}

size_t FarSideGrowths::lastUsefulPosition(Place last, size_t count,
                                          const SearchGraph::Record* records, uint16_t member) {
  if (!walks_.mayCut(last)) return kNoLimit;
  const SearchGraph::Record& record = graph_.record(last);
  const auto slots = static_cast<size_t>(record.twoWayOutCount());
  // The sector that took `last` in is in the candidate and joined to it by a
  // two-way warp: its block is the candidate's side.
  uint32_t near = TwoWayBlocks::kNoBlock;
  for (size_t k = 0; k < slots && near == TwoWayBlocks::kNoBlock; ++k) {
    if (record.takenIn[k] != last && records[record.takenIn[k].index].stamp == member) {
      near = blocks_.blockOf(last, k);
    }
  }
  if (near == TwoWayBlocks::kNoBlock) return kNoLimit;
  // Every sector of that side next to `last` must be in already, or the
  // expansion of `last` would lead back into it.
  size_t nearSlot = slots;
  for (size_t k = 0; k < slots; ++k) {
    if (blocks_.blockOf(last, k) != near) continue;
    if (records[record.takenIn[k].index].stamp != member) return kNoLimit;
    nearSlot = std::min(nearSlot, k);
  }
  return lastUsefulPosition(walkBeyond(last, nearSlot), count - 1);
}

size_t FarSideGrowths::lastUsefulPositionOfSeed(Place seed, const SearchGraph::Record* records,
                                                uint16_t member) {
  if (!walks_.mayCut(seed)) return kNoLimit;
  const SearchGraph::Record& record = graph_.record(seed);
  // The walk's first expansion stands for the seeding, which makes no data
  // tests.
  if (record.failsDataTests()) return kNoLimit;
  // The seed's outside neighbours must be those of one block, and all its
  // other neighbours inside. A seed that is its own neighbour would stand in
  // its work list twice, the walk's list once.
  uint32_t near = TwoWayBlocks::kNoBlock;
  size_t nearSlot = 0;
  for (size_t k = 0; k < record.twoWayOutCount(); ++k) {
    if (record.takenIn[k] == seed) return kNoLimit;
    if (records[record.takenIn[k].index].stamp == member) continue;
    if (near == TwoWayBlocks::kNoBlock) {
      near = blocks_.blockOf(seed, k);
      nearSlot = k;
    }
    if (blocks_.blockOf(seed, k) != near) return kNoLimit;
  }
  if (near == TwoWayBlocks::kNoBlock) return kNoLimit;
  // The first slot of the near block is an outside one, as are all its
  // others.
  for (size_t k = 0; k < record.twoWayOutCount(); ++k) {
    if (blocks_.blockOf(seed, k) == near && records[record.takenIn[k].index].stamp == member) {
      return kNoLimit;
    }
  }
  return lastUsefulPosition(walkBeyond(seed, nearSlot), 0);
}

size_t FarSideGrowths::lastUsefulPosition(const Walk& walk, size_t before) const {
  if (!walk.usable) return kNoLimit;
  // After expansion t of the walk the work list holds before +
  // takenIn[t - 1] sectors, which the size limit bounds.
  const size_t sizeLimit = walks_.sizeLimit();
  if (walk.exhausted && before + walk.finalCount <= sizeLimit) return kNoLimit;
  const auto fits = static_cast<uint32_t>(std::min<size_t>(sizeLimit - before, UINT32_MAX));
  const auto after = std::upper_bound(
      walk.smallSteps.begin(), walk.smallSteps.end(), fits,
      [](uint32_t most, const FarSideWalks::SmallStep& small) { return most < small.takenIn; });
  const size_t lastSmall = after == walk.smallSteps.begin() ? 0 : std::prev(after)->step;
  // Expansion t is that of position before + t - 1; with none, the last
  // position is the one before the walk (or the seed's, for the walk of the
  // seed itself, whose first expansion is the seeding).
  return before + lastSmall == 0 ? 0 : before + lastSmall - 1;
}

const FarSideGrowths::Walk& FarSideGrowths::walkBeyond(Place sector, size_t nearSlot) {
  if (const Walk* kept = walks_.walk(sector, nearSlot)) return *kept;
  // Made apart and kept whole, so that a walk cut short by want of memory
  // is kept by none.
  return walks_.keep(sector, nearSlot, walkFrom(sector, blocks_.blockOf(sector, nearSlot)));
}

FarSideGrowths::Walk FarSideGrowths::walkFrom(Place sector, uint32_t nearBlock) {
  Walk walk;
  const SearchGraph::Record& start = graph_.record(sector);
  for (size_t k = 0; k < start.twoWayOutCount(); ++k) {
    const uint32_t block = blocks_.blockOf(sector, k);
    if (block != TwoWayBlocks::kNoBlock && block != nearBlock &&
        blocks_.mixedOnSide(sector, k) != 0) {
      return walk;
    }
  }
  walk.usable = true;
  const uint32_t stamp = ++walksMade_;
  // In locals, which the stores into the arrays cannot change.
  uint32_t* const seenBy = seenBy_.data();
  const size_t sizeLimit = walks_.sizeLimit();
  const size_t entrances = walks_.maxEntrances();
  const size_t room = walks_.smallStepRoom();
  // The list is written a record's slots ahead of the sectors in it, before
  // it is known which of them are new: it has room for them past the size
  // limit, at which the walk ends.
  Place* const list = list_.data();
  size_t count = 0;
  list[count++] = sector;
  seenBy[sector.index] = stamp;
  for (size_t k = 0; k < start.twoWayOutCount(); ++k) {
    const Place next = start.takenIn[k];
    if (blocks_.blockOf(sector, k) == nearBlock || seenBy[next.index] == stamp) continue;
    seenBy[next.index] = stamp;
    list[count++] = next;
  }
  for (uint32_t t = 1;; ++t) {
    if (t > 1) {
      if (t > count) {
        walk.exhausted = true;
        walk.finalCount = static_cast<uint32_t>(count);
        return walk;
      }
      const SearchGraph::Record& record = graph_.record(list[t - 1]);
      // A sector that fails the data tests ends every growth that comes to
      // it.
      if (record.failsDataTests()) return walk;
      for (size_t k = 0; k < record.twoWayOutCount(); ++k) {
        const Place next = record.takenIn[k];
        uint32_t& seen = seenBy[next.index];
        list[count] = next;
        count += seen != stamp ? 1 : 0;
        seen = stamp;
      }
    } else if (start.failsDataTests()) {
      return walk;
    }
    // No work list that holds this many sectors of the walk fits the size
    // limit.
    if (count > sizeLimit) return walk;
    if (count - t < entrances) {
      if (walk.smallSteps.size() == room) return Walk{};
      walk.smallSteps.push_back({t, static_cast<uint32_t>(count)});
    }
  }
}

}  // namespace bubblefinder
