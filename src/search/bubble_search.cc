#include "search/bubble_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <span>
#include <utility>

#include "base/inlining.h"
#include "search/key_check.h"

namespace bubblefinder {
namespace {

// The number of targets in each mask of targets, counted by std::popcount
// when the library is compiled. At run time a table is one load, where
// std::popcount is a call into the compiler's runtime on processors
// without a population count instruction, the baseline the library is built
// for: 2 % of all instructions of a whole call on a large map.
constexpr std::array<uint8_t, 1u << kMaxOutWarps> kTargetsIn = [] {
  std::array<uint8_t, 1u << kMaxOutWarps> counts{};
  for (uint32_t mask = 0; mask < counts.size(); ++mask) {
    counts[mask] = static_cast<uint8_t>(std::popcount(mask));
  }
  return counts;
}();

// REQUIRES: mask < 1 << kMaxOutWarps
size_t targetsIn(uint32_t mask) { return kTargetsIn[mask]; }

// Asks the processor to fetch what will be read here soon. Changes nothing.
void prefetch([[maybe_unused]] const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#endif
}

}  // namespace

BubbleLimits bubbleLimits(const SearchSettings& settings) {
  BubbleLimits limits;
  limits.maxSectorCount = settings.sizeLimit();
  limits.maxEntranceCount = settings.maxEntrances;
  limits.preallocate = settings.preallocationMode != 0;
  return limits;
}

std::string fullListMessage(uint32_t maxBubbles) {
  return "\n\nMaximum bubbles (" + std::to_string(maxBubbles) +
         ") exceeded, terminating search.\n\n"
         "Either adjust parameters to find less bubbles, or use the\n"
         "/R switch to reserve more storage.\n";
}

BubbleSearch::BubbleSearch(const SectorMap& map, const SearchSettings& settings,
                           const BubbleLimits& limits, Console& console)
    : BubbleSearch(SearchGraph(map, settings), settings, limits, console) {}

BubbleSearch::BubbleSearch(SearchGraph graph, const SearchSettings& settings,
                           const BubbleLimits& limits, Console& console, SharedAids* shared)
    : graph_(std::move(graph)),
      settings_(settings),
      console_(console),
      limits_(limits),
      sizeLimit_(limits.maxSectorCount),
      minSectors_(settings.minSectors),
      maxEntrances_(settings.maxEntrances),
      oneWayEntryMode_(settings.oneWayEntryMode != 0),
      snapshotFrom_(snapshotPositions()),
      leaveAt_(leaveLengths()),
      // An expansion writes every slot of a record past the sectors in use
      // before it knows which are new.
      places_(limits.maxSectorCount + SearchGraph::kSlots + 1, kNoPlace) {
  entrances_.reserve(size_t{settings.maxEntrances} + 1);
  recordedSectors_.reserve(sizeLimit_);
  if (shared == nullptr) ownAids_ = std::make_unique<SharedAids>();
  aids_ = shared != nullptr ? shared : ownAids_.get();
  if (maxEntrances_ <= 1) {
    // The first search builds them; the others start without them.
    aids_->blocks.buildUnlessTaken(
        [this] { return std::optional<TwoWayBlocks>(std::in_place, graph_); });
    blocks_ = aids_->blocks.get();
  }
  if (maxEntrances_ > 1 && sizeLimit_ >= kFarSidesFrom) {
    farSidesWanted_ = true;
    aids_->farSides.buildUnlessTaken([this] {
      std::optional<FarSideWalks> walks(std::in_place, graph_, sizeLimit_, maxEntrances_);
      if (!walks->anyFarSide()) walks.reset();
      return walks;
    });
    takeUpFarSides();
  }
  coreWanted_ = (maxEntrances_ == 2 || maxEntrances_ == 3) && sizeLimit_ >= kFarSidesFrom &&
                graph_.sectorCount() > sizeLimit_ && anyWarpNotTwoWay();
}

// On a map of two-way warps only, every far side qualifies for a walk, and
// the walks leave the growths that the core would.
bool BubbleSearch::anyWarpNotTwoWay() const {
  for (uint32_t place = 1; place <= graph_.sectorCount(); ++place) {
    if (!TwoWayBlocks::hasOnlyTwoWayWarps(graph_.record(Place{static_cast<uint16_t>(place)}))) {
      return true;
    }
  }
  return false;
}

void BubbleSearch::buildCoreWhenDue() {
  if (!coreWanted_) return;
  if (!aids_->core.settled() && longExpansions_ >= kCoreAfterExpansions * graph_.sectorCount()) {
    aids_->core.buildUnlessTaken([this] {
      std::optional<TwoWayCore> core(std::in_place, graph_, sizeLimit_);
      if (!core->decidesAny()) core.reset();
      return core;
    });
  }
  if (!aids_->core.settled()) return;
  coreWanted_ = false;
  core_ = aids_->core.get();
}

void BubbleSearch::takeUpFarSides() {
  if (!aids_->farSides.settled()) return;
  farSidesWanted_ = false;
  if (const FarSideWalks* walks = aids_->farSides.get()) farSides_.emplace(graph_, *walks);
}

void BubbleSearch::searchBubbles(BubbleList& found) {
  const std::unique_ptr<KeyWatch> keys = console_.watchKeys();
  KeyCheck keyCheck(*keys);
  const uint32_t n = graph_.sectorCount();
  for (uint32_t seed = 1; seed <= n; ++seed) {
    if (keyCheck.spacePressed()) return;
    console_.seedReached(seed, n, found.size());
    if (!searchSeed(static_cast<uint16_t>(seed), found)) return;
  }
}

BubbleSearch::SeedsSearched BubbleSearch::searchSeeds(uint32_t first, uint32_t end,
                                                      BubbleList& found,
                                                      const std::atomic<bool>& stop) {
  end = std::min(end, graph_.sectorCount() + 1);
  for (uint32_t seed = first; seed < end; ++seed) {
    if (stop.load(std::memory_order_relaxed)) return {seed, false};
    if (!searchSeed(static_cast<uint16_t>(seed), found)) return {seed, true};
  }
  return {end, false};
}

bool BubbleSearch::searchSeed(uint16_t seedNumber, BubbleList& found) {
  const bool singleNeighbourMode = settings_.singleNeighbourMode != 0;
  const uint32_t warps = graph_.record(graph_.placeOf(seedNumber)).outCount();
  // A seed that gives no candidates needs no plan.
  if (warps < (singleNeighbourMode ? 1u : 2u)) return true;
  const uint32_t allBits = (1u << warps) - 1;
  buildCoreWhenDue();
  if (farSidesWanted_) takeUpFarSides();
  if (maxEntrances_ <= 1 && blocks_ == nullptr) blocks_ = aids_->blocks.get();
  if (blocks_) {
    classes_ = blockClasses(seedNumber);
    if (!anyCandidateMayComplete(allBits, singleNeighbourMode)) return true;
  }
  planSeed(seedNumber);
  // The seeding's width is the seed's, the same for all its candidates.
  const bool narrow = plan_.targetCount <= kNarrow && plan_.mostEntered <= kNarrow;
  if (plan_.coreDecides) {
    return narrow ? seedCandidates<true, kNarrow>(allBits, found)
                  : seedCandidates<true, kMaxOutWarps>(allBits, found);
  }
  return narrow ? seedCandidates<false, kNarrow>(allBits, found)
                : seedCandidates<false, kMaxOutWarps>(allBits, found);
}

template <bool kCoreDecides, size_t kWidth>
bool BubbleSearch::seedCandidates(uint32_t allBits, BubbleList& found) {
  if (settings_.singleNeighbourMode != 0) {
    for (uint32_t inside = 1; inside <= allBits; inside <<= 1) {
      if (!seedCandidate<kCoreDecides, kWidth>(allBits & ~inside, found)) return false;
    }
  } else {
    for (uint32_t subsetMask = 1; subsetMask < allBits; ++subsetMask) {
      if (!seedCandidate<kCoreDecides, kWidth>(subsetMask, found)) return false;
    }
  }
  return true;
}

BubbleSearch::BlockClasses BubbleSearch::blockClasses(uint16_t seedNumber) const {
  const Place seed = graph_.placeOf(seedNumber);
  const SearchGraph::Record& record = graph_.record(seed);
  const auto& targets = graph_.outTargets(seedNumber);
  // The block of each target joined to the seed by a two-way warp.
  std::array<uint32_t, kMaxOutWarps> blockOfTarget;
  std::array<uint32_t, kMaxOutWarps> sideOfTarget{};
  blockOfTarget.fill(TwoWayBlocks::kNoBlock);
  for (size_t j = 0; j < record.outCount(); ++j) {
    for (size_t k = 0; k < record.twoWayOutCount(); ++k) {
      if (record.takenIn[k] != targets[j] || blocks_->blockOf(seed, k) == TwoWayBlocks::kNoBlock) {
        continue;
      }
      blockOfTarget[j] = blocks_->blockOf(seed, k);
      sideOfTarget[j] = blocks_->sideSize(seed, k);
    }
  }
  BlockClasses classes;
  uint32_t grouped = 0;
  for (size_t j = 0; j < record.outCount(); ++j) {
    if (blockOfTarget[j] == TwoWayBlocks::kNoBlock || ((grouped >> j) & 1u) != 0) continue;
    uint32_t mask = 0;
    for (size_t i = j; i < record.outCount(); ++i) {
      if (blockOfTarget[i] == blockOfTarget[j]) mask |= 1u << i;
    }
    grouped |= mask;
    classes.masks[classes.count] = static_cast<uint8_t>(mask);
    classes.sides[classes.count] = sideOfTarget[j];
    ++classes.count;
  }
  return classes;
}

bool BubbleSearch::anyCandidateMayComplete(uint32_t allBits, bool singleNeighbourMode) const {
  if (singleNeighbourMode) {
    for (uint32_t inside = 1; inside <= allBits; inside <<= 1) {
      if (!classes_.neverCompletes(allBits & ~inside, sizeLimit_)) return true;
    }
    return false;
  }
  for (uint32_t subsetMask = 1; subsetMask < allBits; ++subsetMask) {
    if (!classes_.neverCompletes(subsetMask, sizeLimit_)) return true;
  }
  return false;
}

void BubbleSearch::planSeed(uint16_t seedNumber) {
  const Place seed = graph_.placeOf(seedNumber);
  seedPlace_ = seed;
  SeedPlan& plan = plan_;
  plan.targetCount = static_cast<uint8_t>(graph_.record(seed).outCount());
  plan.targets = graph_.outTargets(seedNumber);
  // Bit i of enters[j]: target j has a two-way warp into target i.
  std::array<uint8_t, kMaxOutWarps> enters{};
  uint8_t failingData = 0;
  plan.targetIsSeed = 0;
  plan.mostEntered = 0;
  const auto targets = std::span(plan.targets).first(plan.targetCount);
  for (size_t i = 0; i < targets.size(); ++i) {
    if (!graph_.dataOk(targets[i])) failingData |= static_cast<uint8_t>(1u << i);
    if (targets[i] == seed) plan.targetIsSeed |= static_cast<uint8_t>(1u << i);
  }
  // Of each target's warps, only the two-way ones are looked at, in the
  // record that the growth reads as well. A sector entered by a one-way warp
  // from an outside target fails too, but unmarked it only leaves the growth
  // to find that out for itself.
  for (size_t j = 0; j < targets.size(); ++j) {
    const SearchGraph::Record& target = graph_.record(targets[j]);
    size_t enteredCount = 0;
    plan.entered[j].fill(kNoPlace);
    for (const Place entered : std::span(target.takenIn).first(target.twoWayOutCount())) {
      // Unused targets are place 0, which is never a warp's target.
      uint32_t matches = 0;
      for (size_t i = 0; i < kMaxOutWarps; ++i) {
        matches |= (plan.targets[i] == entered ? 1u : 0u) << i;
      }
      if (matches != 0) {
        enters[j] |= static_cast<uint8_t>(matches);
        continue;
      }
      // The seed is never expanded, unless it is its own inside neighbour,
      // which makes it a target.
      if (entered == seed) continue;
      plan.entered[j][enteredCount++] = entered;
    }
    plan.mostEntered = std::max(plan.mostEntered, static_cast<uint8_t>(enteredCount));
  }
  plan.coreDecides = core_ && core_->decides(seed);
  if (plan.coreDecides) {
    plan.seedInCore = core_->inCore(seed);
    plan.intoCore = 0;
    plan.targetsInCore = 0;
    const SearchGraph::Record& record = graph_.record(seed);
    const uint32_t slots = core_->slotsIntoCore(seed);
    for (size_t j = 0; j < targets.size(); ++j) {
      if (core_->inCore(targets[j])) plan.targetsInCore |= static_cast<uint8_t>(1u << j);
      for (size_t k = 0; k < record.twoWayOutCount(); ++k) {
        if (record.takenIn[k] == targets[j] && ((slots >> k) & 1u) != 0) {
          plan.intoCore |= static_cast<uint8_t>(1u << j);
        }
      }
    }
  }
  plan.failingWhenOutside[0] = failingData;
  for (uint32_t mask = 1; mask < (1u << targets.size()); ++mask) {
    plan.failingWhenOutside[mask] = plan.failingWhenOutside[mask & (mask - 1)] |
                                    enters[static_cast<size_t>(std::countr_zero(mask))];
  }
  // Where the core decides, an inside target in the core is as good as one
  // that must fail (TwoWayCore).
  if (plan.coreDecides) {
    for (uint32_t mask = 0; mask < (1u << targets.size()); ++mask) {
      if ((mask & plan.intoCore) == 0) plan.failingWhenOutside[mask] |= plan.targetsInCore;
    }
  }
}

void BubbleSearch::startGeneration() {
  if (nextGeneration(base_)) {
    for (SearchGraph::Record& record : graph_.records()) record.stamp = 0;
  }
}

template <bool kCoreDecides, size_t kWidth>
bool BubbleSearch::seedCandidate(uint32_t outsideBits, BubbleList& found) {
  if (blocks_ && classes_.neverCompletes(outsideBits, sizeLimit_)) return true;
  ++candidatesSeeded_;
  const SeedPlan& plan = plan_;
  const uint32_t inside = ((1u << plan.targetCount) - 1) & ~outsideBits;
  // The seed stays a member even when it is its own outside neighbour.
  const uint32_t trulyOutside = outsideBits & ~uint32_t{plan.targetIsSeed};
  // Whether every inside target finds room; only then are failures marked
  // (without the marks the growth only takes longer).
  const bool roomForAll = size_t{1} + targetsIn(inside) <= sizeLimit_;
  // With every two-way neighbour towards the core inside, nothing can be
  // recorded once a sector of the core is expanded (TwoWayCore): the seed's
  // own (unless it is its own inside target, and so expanded later), or an
  // inside target's, which the plan then counts as one that must fail.
  const bool coreDecides = kCoreDecides && (trulyOutside & plan.intoCore) == 0;
  if (coreDecides && plan.seedInCore && (inside & plan.targetIsSeed) == 0) {
    ++candidatesSkippedAtCore_;
    return true;
  }
  const uint32_t failing = roomForAll ? inside & plan.failingWhenOutside[trulyOutside] : 0;
  // The position of the first failing inside target; with none, one past
  // them all, and not looked at.
  const size_t firstFailing = size_t{1} + targetsIn(inside & ((failing & (0u - failing)) - 1));
  const size_t leaveAt = failing != 0 ? leaveAt_[firstFailing] : kNeverLeft;
  // Nothing to record before that inside target fails: no need to seed.
  if (size_t{1} + targetsIn(inside) >= leaveAt) {
    if (coreDecides && (inside & plan.targetsInCore) != 0) ++candidatesSkippedAtCore_;
    return true;
  }
  startGeneration();
  const uint16_t member = stampOf(kMember);
  stamp(kNoPlace) = member;
  stamp(seedPlace_) = member;
  places_[0] = seedPlace_;
  size_t count = 1;
  // Over the first kWidth slots of the targets (unused ones are place 0,
  // always a member), without a branch on the bits of the mask, which
  // follow no pattern.
  for (size_t j = 0; j < kWidth; ++j) {
    const Place target = plan.targets[j];
    const uint32_t isInside = (inside >> j) & 1u;
    // Refused for want of room, it is neither inside nor outside; the first
    // size test of the growth then abandons the candidate.
    if (count >= sizeLimit_ && isInside != 0) continue;
    const uint32_t isOutside = (trulyOutside >> j) & 1u;
    stamp(target) = static_cast<uint16_t>(member + (kOutside - kMember) * isOutside);
    places_[count] = target;
    count += isInside;
  }
  sectorCount_ = count;
  if (roomForAll) {
    const uint16_t entered = stampOf(kEntered);
    SearchGraph::Record* const records = graph_.records().data();
    for (uint32_t outside = trulyOutside; outside != 0; outside &= outside - 1) {
      const auto j = static_cast<size_t>(std::countr_zero(outside));
      for (const Place place : std::span(plan.entered[j]).template first<kWidth>()) {
        records[place.index].stamp = entered;
      }
    }
    // The padding marked place 0 as well.
    records[kNoPlace.index].stamp = member;
  }
  if constexpr (kCoreDecides) {
    if (coreDecides) {
      const size_t stopAt = failing != 0 ? firstFailing : kNeverLeft;
      return growWith<CoreUse::decides>(leaveAt, stopAt, found);
    }
  }
  if (coreWanted_) return growWith<CoreUse::waitedFor>(leaveAt, kNeverLeft, found);
  return growWith<CoreUse::none>(leaveAt, kNeverLeft, found);
}

template <BubbleSearch::CoreUse kCore>
bool BubbleSearch::growWith(size_t leaveAt, size_t stopAt, BubbleList& found) {
  if (farSides_) {
    return oneWayEntryMode_ ? growCandidate<true, true, kCore>(leaveAt, stopAt, found)
                            : growCandidate<false, true, kCore>(leaveAt, stopAt, found);
  }
  return oneWayEntryMode_ ? growCandidate<true, false, kCore>(leaveAt, stopAt, found)
                          : growCandidate<false, false, kCore>(leaveAt, stopAt, found);
}

namespace {

// The one-way outgoing warps of a sector, by the two fields of its info
// that count its warps, which come first: one load where the two fields
// took five instructions, once per expansion.
static_assert(SearchGraph::kOutCount.shift == 0 &&
              SearchGraph::kTwoWayOutCount.shift == SearchGraph::kOutCount.end());
constexpr uint32_t kWarpCountBits = (1u << SearchGraph::kTwoWayOutCount.end()) - 1;
constexpr std::array<uint8_t, kWarpCountBits + 1> kOneWayOut = [] {
  std::array<uint8_t, kWarpCountBits + 1> counts{};
  for (uint32_t info = 0; info < counts.size(); ++info) {
    const uint32_t out = SearchGraph::kOutCount.of(info);
    const uint32_t twoWay = SearchGraph::kTwoWayOutCount.of(info);
    counts[info] = static_cast<uint8_t>(out >= twoWay ? out - twoWay : 0);
  }
  return counts;
}();

uint32_t oneWayOutCount(const SearchGraph::Record& s) {
  return kOneWayOut[s.info & kWarpCountBits];
}

// Whether the sector has at most four slots in use and passes the data
// tests, as does every sector in them: the fields above the slots' count
// are those tests, so one comparison tells.
bool plainInFourSlots(const SearchGraph::Record& s) {
  static_assert(SearchGraph::kTakenInCount.end() == SearchGraph::kFailsDataTests.shift &&
                SearchGraph::kFailsDataTests.end() == SearchGraph::kSlotsFailingData.shift &&
                SearchGraph::kSlotsFailingData.end() == 16);
  return (uint32_t{s.info} >> SearchGraph::kTakenInCount.shift) <= 4;
}

}  // namespace

// One pass over all slots of the record, used or not (unused ones hold place
// 0, always a member), takes in the targets of the two-way warps and then
// the other sources, in order. Its only branches are for the rare cases of
// an outside or entered sector, or one that fails the data tests. Away from
// the size limit both size tests of the expansion are known to pass. Near
// it the pass takes in the sources before the size test that should come
// between; it notes where the targets end and makes that test afterwards,
// which abandons the candidate all the same.
template <bool kSlotsFailingData, bool kNearSizeLimit, size_t kSlotsRead, bool kOneWayEntry>
BUBBLEFINDER_ALWAYS_INLINE bool BubbleSearch::takeInSlots(const SearchGraph::Record& s,
                                                          WorkList& list) {
  // A one-way warp only counts; what abandons the candidate is the same in
  // whatever order the warps are met.
  list.oneWayExits += oneWayOutCount(s);
  const uint16_t member = static_cast<uint16_t>(list.base + kMember);
  SearchGraph::Record* const records = list.records;
  // In oneWayEntryMode the other sources are never taken in, so whether
  // they have data does not matter.
  const uint32_t slotsFailingData =
      kOneWayEntry ? s.slotsFailingData() & ((1u << s.twoWayOutCount()) - 1) : s.slotsFailingData();
  Place* const places = list.places;
  size_t count = list.count;
  size_t afterTargets = count;
  for (size_t k = 0; k < kSlotsRead; ++k) {
    if constexpr (kNearSizeLimit) {
      if (k == s.twoWayOutCount()) afterTargets = count;
    }
    const Place taken = s.takenIn[k];
    // Written before it is known to be new, and before the stamp is read,
    // which the compiler must then read after it (it cannot tell the two
    // arrays apart): so it needs no copy of the place across the test.
    places[count] = taken;
    uint16_t& stamp = records[taken.index].stamp;
    const uint16_t m = static_cast<uint16_t>(stamp - list.base);
    // Whether the slot's sector is taken in: always, but for the other
    // sources in oneWayEntryMode, which only mark the candidate.
    const bool takes = !kOneWayEntry || k < s.twoWayOutCount();
    if (static_cast<uint16_t>(m - kEntered) <= kOutside - kEntered) {
      if (m == kOutside) return false;
      if (takes) list.failsAt(count);
    }
    if constexpr (kSlotsFailingData) {
      if (((slotsFailingData >> k) & 1u) != 0 && m != kMember) list.failsAt(count);
    }
    // Counted without a branch: whether a slot is new follows no pattern.
    if constexpr (kOneWayEntry) {
      list.outsideEntry |= static_cast<uint8_t>(!takes && m != kMember);
      count += takes && m != kMember ? 1 : 0;
      stamp = takes ? member : stamp;
    } else {
      count += m != kMember ? 1 : 0;
      stamp = member;
    }
  }
  if constexpr (kNearSizeLimit) {
    if (s.twoWayOutCount() == kSlotsRead) afterTargets = count;
    if (afterTargets + s.takenInCount() > sizeLimit_) return false;
  }
  list.count = count;
  return true;
}

template <bool kOneWayEntry>
BUBBLEFINDER_ALWAYS_INLINE bool BubbleSearch::expandSector(Place place, WorkList& list) {
  const SearchGraph::Record& s = list.records[place.index];
  if (list.count + s.onePassRoom() <= sizeLimit_) {
    if constexpr (kOneWayEntry) return takeInSlots<true, false, SearchGraph::kSlots, true>(s, list);
    // Most sectors have at most four neighbours, whose last slots are
    // empty, and all of them with data. One branch tells them from the rest,
    // which all take the general form: each such branch follows no pattern.
    return plainInFourSlots(s) ? takeInSlots<false, false, 4, false>(s, list)
                               : takeInSlots<true, false, SearchGraph::kSlots, false>(s, list);
  }
  if (s.failsDataTests()) return false;
  if (list.count + s.outCount() > sizeLimit_) return false;
  if (s.spilled()) {
    // On a copy, so that the list itself can stay in registers.
    WorkList inSteps = list;
    const bool expanded = expandSectorInSteps(place, inSteps);
    list = inSteps;
    return expanded;
  }
  return takeInSlots<true, true, SearchGraph::kSlots, kOneWayEntry>(s, list);
}

bool BubbleSearch::expandSectorInSteps(Place place, WorkList& list) {
  const SearchGraph::Record& s = graph_.record(place);
  // Read first, so that the wait for the shared arrays of incoming warps,
  // which lie anywhere in memory, overlaps the targets' intake.
  const size_t inCount = s.spilled() ? graph_.inCount(place) : s.takenInCount();
  // The sources that are targets of two-way warps are taken in first.
  const std::span<const Place> sources =
      s.spilled()
          ? graph_.otherInSources(place)
          : std::span(s.takenIn).subspan(s.twoWayOutCount(), s.takenInCount() - s.twoWayOutCount());
  prefetch(sources.data());
  list.oneWayExits += s.outCount() - s.twoWayOutCount();
  for (size_t k = 0; k < s.twoWayOutCount(); ++k) {
    if (!list.takeIn(s.takenIn[k], ((s.slotsFailingData() >> k) & 1u) != 0)) return false;
  }
  if (list.count + inCount > sizeLimit_) return false;
  if (!oneWayEntryMode_) {
    for (const Place source : sources) {
      if (!list.takeIn(source, !graph_.dataOk(source))) return false;
    }
    return true;
  }
  bool entered = false;
  for (const Place source : sources) {
    const uint16_t m = list.mark(source);
    if (m == kOutside) return false;
    entered = entered || m != kMember;
  }
  if (entered) list.outsideEntry = 1;
  return true;
}

std::vector<uint32_t> BubbleSearch::snapshotPositions() const {
  std::vector<uint32_t> from(std::max(sizeLimit_, size_t{maxEntrances_}) + 2, kNoSnapshot);
  if (maxEntrances_ <= 1) return from;
  auto passes = [this](size_t entrances, size_t p) {
    const double weighted =
        static_cast<double>(entrances) * static_cast<double>(settings_.entranceMultiplier);
    return p + 1 > minSectors_ && weighted < static_cast<double>(p + 1);
  };
  for (size_t entrances = 1; entrances <= maxEntrances_; ++entrances) {
    // A later position only passes more easily: the first that passes, if
    // any, lies where the two halves of the search meet.
    size_t failing = 0;  // below the first position, or one that fails
    size_t passing = sizeLimit_;
    if (!passes(entrances, passing)) continue;
    while (passing - failing > 1) {
      const size_t middle = failing + (passing - failing) / 2;
      (passes(entrances, middle) ? passing : failing) = middle;
    }
    from[entrances] = static_cast<uint32_t>(passes(entrances, 0) ? 0 : passing);
  }
  return from;
}

// The derivation, with an example: docs/design.md, "The two tables".
// Looking ahead: the sector at position q must fail its expansion, so the
// growth cannot complete, and a snapshot can only follow an expansion at a
// position p' below q. Such a snapshot has at least n - p' entrances, n the
// length of the work list (which only grows), so it is likeliest for the
// last p', q - 1, with the fewest entrances, n - q + 1: a later position and
// fewer entrances only make the snapshot test easier to pass. Once even that
// snapshot cannot pass, the rest of the growth records nothing and is
// skipped. A longer list only makes it harder, so that holds from one length
// on, the one given here for each q: never beyond q plus maxEntrances, and
// never longer for an earlier q, so that the earliest failing sector decides.
std::vector<uint32_t> BubbleSearch::leaveLengths() const {
  // Positions up to the longest work list, which an expansion may pass by
  // a record's slots before its size test; and at least those of the seed
  // and its neighbours.
  const size_t positions = std::max(sizeLimit_, kMaxOutWarps + 1) + SearchGraph::kSlots + 1;
  std::vector<uint32_t> leaveAt(positions, 0);
  for (size_t q = 1; q < positions; ++q) {
    size_t entrances = 2;  // n = q + 1, the shortest list that holds q
    while (entrances < snapshotFrom_.size() && q > snapshotFrom_[entrances]) ++entrances;
    leaveAt[q] = static_cast<uint32_t>(q + entrances - 1);
  }
  return leaveAt;
}

// The growth keeps the candidate in a WorkList and hands it back to the
// members only where a bubble may be recorded.
template <bool kOneWayEntry, bool kFarSides, BubbleSearch::CoreUse kCore>
bool BubbleSearch::growCandidate(size_t leaveAt, size_t stopAt, BubbleList& found) {
  // A candidate that no inside neighbour could join has nothing to expand
  // and is never complete.
  if (sectorCount_ < 2) return true;
  WorkList list{
      graph_.records().data(), places_.data(), sectorCount_, base_, leaveAt_.data(), leaveAt, 0, 0};
  const uint32_t* const snapshotFrom = snapshotFrom_.data();
  // The last position whose expansion may be followed by a recorded bubble.
  size_t lastUseful = FarSideGrowths::kNoLimit;
  // After the expansion at `position` (0: the seeding), with one sector left
  // to expand, the rest of the growth may be a walk of the far side of it.
  auto askFarSides = [&](size_t position) {
    const Place last = list.places[position + 1];
    if (list.count == position + 2 && lastUseful == FarSideGrowths::kNoLimit &&
        farSides_->mayCut(last) && last != seedPlace_) {
      lastUseful = farSides_->lastUsefulPosition(last, list.count, list.records,
                                                 static_cast<uint16_t>(list.base + kMember));
    }
  };
  if constexpr (kFarSides) {
    if (farSides_->mayCut(seedPlace_)) {
      lastUseful = farSides_->lastUsefulPositionOfSeed(seedPlace_, list.records,
                                                       static_cast<uint16_t>(list.base + kMember));
    }
    askFarSides(0);
  }
  // Whether a sector of the core has been taken in, for the count of the
  // growths it leaves.
  constexpr bool kDecides = kCore == CoreUse::decides;
  bool coreTaken = kDecides && stopAt != kNeverLeft;
  for (size_t position = 1; position < list.count; ++position) {
    if (list.count >= list.leaveAt || (kDecides && position >= stopAt)) {
      if (coreTaken) ++candidatesLeftAtCore_;
      return true;
    }
    if constexpr (kFarSides) {
      if (position > lastUseful) {
        ++candidatesLeftAtFarSides_;
        return true;
      }
    }
    const size_t before = list.count;
    if (!expandSector<kOneWayEntry>(list.places[position], list)) {
      if constexpr (kCore == CoreUse::waitedFor) spentOnGrowth(list.count);
      return true;
    }
    if constexpr (kDecides) {
      // A sector of the core that the expansion took in: the growth can
      // record nothing from its expansion on, as if it had to fail there.
      for (size_t k = before; k < list.count; ++k) {
        if (core_->inCore(list.places[k])) {
          stopAt = std::min(stopAt, k);
          list.failsAt(k);
          coreTaken = true;
        }
      }
    }
    // The snapshot test, with the unexpanded sectors and the seed as the
    // entrances.
    if (position >= snapshotFrom[list.count - position]) {
      sectorCount_ = list.count;
      oneWayExits_ = list.oneWayExits;
      outsideEntry_ = list.outsideEntry;
      if (!accept(position + 1, found)) return false;
    }
    if constexpr (kFarSides) askFarSides(position);
  }
  sectorCount_ = list.count;
  oneWayExits_ = list.oneWayExits;
  outsideEntry_ = list.outsideEntry;
  if (sectorCount_ > minSectors_) return accept(sectorCount_, found);
  return true;
}

bool BubbleSearch::hasOneWayEntry(size_t firstUnexpanded) const {
  if (outsideEntry_ == 0) return false;
  const std::span<const Place> places = candidatePlaces();
  const auto unexpanded = places.subspan(firstUnexpanded);
  auto isEntrance = [this, unexpanded](Place place) {
    return place == seedPlace_ ||
           std::find(unexpanded.begin(), unexpanded.end(), place) != unexpanded.end();
  };
  for (size_t i = 1; i < places.size(); ++i) {
    const Place place = places[i];
    if (isEntrance(place)) continue;
    const std::span<const Place> sources = graph_.inSources(place);
    const std::span<const uint8_t> oneWay = graph_.inOneWay(place);
    for (size_t k = 0; k < sources.size(); ++k) {
      if (oneWay[k] != 0 && !contains(sources[k])) return true;
    }
  }
  return false;
}

bool BubbleSearch::accept(size_t firstUnexpanded, BubbleList& found) {
  if (oneWayEntryMode_ && !hasOneWayEntry(firstUnexpanded)) return true;
  if (found.full()) {
    console_.write(fullListMessage(settings_.maxBubbles));
    return false;
  }
  // The work list only grows: of a candidate recorded before, only the
  // sectors taken in since are new.
  if (recordedCandidate_ != candidatesSeeded_) recordedSectors_.clear();
  recordedCandidate_ = candidatesSeeded_;
  for (const Place place : candidatePlaces().subspan(recordedSectors_.size())) {
    recordedSectors_.push_back(graph_.sectorAt(place));
  }
  entrances_.assign(1, recordedSectors_.front());
  for (size_t i = firstUnexpanded; i < sectorCount_; ++i) {
    if (entrances_.size() == limits_.maxEntranceCount) break;
    entrances_.push_back(recordedSectors_[i]);
  }
  found.append(limits_, recordedSectors_, entrances_, oneWayExits_, outsideEntry_);
  return true;
}

}  // namespace bubblefinder
